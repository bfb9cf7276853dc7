/*
 * Lets the user walk the folders of a drive and hands the chosen one to a file device. Each move,
 * whether by drive, by list entry or after a folder is made, goes through OpenFolder, the one
 * place that writes Folder and refills the list, so path label, list and Folder agree. The device
 * is touched only in done, on acceptance.
 */
#include "app/TOutputFolderForm.h"

#include "devices/TFileDataDevice.h"
#include "mapobjects/Strings.h"
#include "platform/Prompter.h"
#include "project/TConfiguration.h"
#include "project/TSession.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The folder new image files go to when the device has none.
QString DefaultImageFolder()
{
    // A remembered folder of nothing but blanks counts as unset. The trimmed copy serves the test
    // alone; the text is returned as stored.
    const std::string& remembered = Session().Program.Folders.ImageOutputFolder;
    if (!QString::fromStdString(remembered).trimmed().isEmpty())
        return QString::fromStdString(remembered);
    const TConfiguration* configuration = Session().Program.Configuration;
    return configuration != nullptr ? QString::fromStdString(configuration->OutputFolder) : QDir::homePath();
}

} // namespace

TOutputFolderForm::TOutputFolderForm(QWidget* owner, TFileDataDevice* device) : QDialog(owner), Device(device)
{
    setObjectName(QStringLiteral("OutputFolderForm"));
    setWindowTitle(QStringLiteral("Image Output Folder"));
    resize(320, 300);
    DriveCB = new QComboBox;
    DriveCB->setObjectName(QStringLiteral("DriveCB"));
    for (const QFileInfo& drive : QDir::drives())
        DriveCB->addItem(QDir::toNativeSeparators(drive.absoluteFilePath()));
    DirLB = new QListWidget;
    DirLB->setObjectName(QStringLiteral("DirLB"));
    DirLabel = new QLabel;
    DirLabel->setObjectName(QStringLiteral("DirLabel"));
    auto* newFolder = new QToolButton;
    newFolder->setObjectName(QStringLiteral("NewFolderSB"));
    newFolder->setText(QStringLiteral("New"));
    newFolder->setToolTip(QStringLiteral("Create new directory"));
    auto* ok = new QPushButton(QStringLiteral("&OK"));
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"));
    cancel->setObjectName(QStringLiteral("CancelButton"));

    auto* top = new QHBoxLayout;
    top->addWidget(DirLabel, 1);
    top->addWidget(newFolder);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DirLB, 1);
    layout->addWidget(DriveCB);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(newFolder, &QToolButton::clicked, this, &TOutputFolderForm::NewFolderSBClick);
    connect(DirLB, &QListWidget::itemClicked, this, &TOutputFolderForm::DirLBClick);
    // textActivated comes only from a choice by the user, also when the drive already shown is
    // picked again, which leads back to its root.
    connect(DriveCB, &QComboBox::textActivated, this, [this](const QString& drive) { OpenFolder(drive); });

    const QString own = Device != nullptr ? QString::fromStdString(Device->Folder).trimmed() : QString();
    OpenFolder(!own.isEmpty() && QFileInfo(own).isDir() ? own : DefaultImageFolder());
}

void TOutputFolderForm::OpenFolder(const QString& folder)
{
    const QDir dir(folder);
    // A folder that does not exist, such as a drive without a medium, leaves Folder, label and
    // list as they were.
    if (!dir.exists())
        return;
    // cleanPath resolves the ".." that a click on the parent entry brings in: "/data/maps/.."
    // becomes "/data".
    Folder = QDir::cleanPath(dir.absolutePath());
    DirLabel->setText(QDir::toNativeSeparators(Folder));
    DirLB->clear();
    // A root has no parent, so it gets no ".." entry.
    if (!dir.isRoot())
        DirLB->addItem(QStringLiteral(".."));
    DirLB->addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
}

void TOutputFolderForm::DirLBClick(QListWidgetItem* item)
{
    if (item != nullptr)
        OpenFolder(QDir(Folder).filePath(item->text()));
}

void TOutputFolderForm::NewFolderSBClick()
{
    const QDir dir(Folder);
    QString name = QStringLiteral("New Folder");
    // number is what the next candidate gets: with "New Folder" and "New Folder (2)" taken, the
    // third test is for "New Folder (3)". When "(199)" is taken too, number is 200 and nothing is
    // created.
    for (int number = 2; dir.exists(name); ++number) {
        if (number > 199)
            return;
        name = QStringLiteral("New Folder (%1)").arg(number);
    }
    if (!dir.mkdir(name)) {
        CurrentPrompter().MessageBox("The folder \"" + dir.filePath(name).toStdString() + "\" could not be created.",
                                     ErrorCaption, Prompter::Buttons::OK, Prompter::Icon::Error);
        return;
    }
    // Opening the same folder again rereads it, so the new entry appears in the list.
    OpenFolder(Folder);
}

void TOutputFolderForm::done(int result)
{
    // Accept and reject both end here, but only acceptance changes the device. The folder is
    // passed with one closing slash: "/data" becomes "/data/", while the root "/" stays as it is.
    if (result == QDialog::Accepted && Device != nullptr)
        Device->SetFolder((Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/')).toStdString());
    QDialog::done(result);
}
