/*
 * Asks for a column delimiter and an output folder, then has the catalog manager write a
 * description of each given catalog there. The number of the checked radio button is the link
 * between the parts: it picks the delimiter character and is kept in a static member, so the next
 * form in the same run starts with it. Conversion runs inside the button's click handler, gathers
 * the failures into one message and then closes the form.
 */
#include "app/TCatalogConvertForm.h"

#include "app/TFolderTree.h"
#include "dispersion/TCatalogManager.h"
#include "platform/EventPump.h"
#include "platform/Prompter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

int TCatalogConvertForm::RememberedDelimiter = 0;

namespace {

const std::string ProgramCaption = "Vortisan";
// Same order as the captions in the constructor: button 1 is "Tab" and must find '\t' at index 1.
// A new delimiter needs both lists and the checks against 3 changed together.
constexpr char Delimiters[3] = {' ', '\t', ','};

} // namespace

// The list holds pointers, not copies, so the catalogs must stay alive until the form is done with
// them.
TCatalogConvertForm::TCatalogConvertForm(QWidget* parent, TCatalogManager& manager,
                                         std::vector<const TCatalogSpecifier*> catalogs, const std::string& startFolder)
    : QDialog(parent), Manager(manager), Catalogs(std::move(catalogs))
{
    setObjectName(QStringLiteral("CatalogConvertForm"));
    setWindowTitle(QStringLiteral("Convert catalogs to ASCII"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);

    DelimeterRG = new QGroupBox(QStringLiteral("Column delimeter"), this);
    DelimeterRG->setObjectName(QStringLiteral("DelimeterRG"));
    auto* radios = new QHBoxLayout(DelimeterRG);
    DelimeterButtons = new QButtonGroup(this);
    int id = 0;
    for (const char* caption : {"Space", "Tab", "Comma"}) {
        auto* radio = new QRadioButton(QString::fromLatin1(caption), DelimeterRG);
        radio->setObjectName(QString::fromLatin1(caption) + QStringLiteral("RB"));
        DelimeterButtons->addButton(radio, id++);
        radios->addWidget(radio);
    }
    // A value outside 0 to 2, such as the -1 that checkedId() gives when nothing is checked, falls
    // back to Space; button() would return null for it.
    const int remembered = RememberedDelimiter >= 0 && RememberedDelimiter < 3 ? RememberedDelimiter : 0;
    DelimeterButtons->button(remembered)->setChecked(true);
    layout->addWidget(DelimeterRG);

    auto* output = new QGroupBox(QStringLiteral("Output directory"), this);
    output->setObjectName(QStringLiteral("OutputGB"));
    auto* outputLayout = new QVBoxLayout(output);
    DirectoryListBox = new TFolderTree(output);
    DirectoryListBox->setObjectName(QStringLiteral("DirectoryListBox"));
    DirectoryListBox->setMinimumSize(280, 180);
    outputLayout->addWidget(DirectoryListBox);
    layout->addWidget(output, 1);

    auto* buttons = new QHBoxLayout;
    ConvertButton = new QPushButton(QStringLiteral("C&onvert"), this);
    ConvertButton->setObjectName(QStringLiteral("ConvertButton"));
    ConvertButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addStretch();
    buttons->addWidget(ConvertButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(ConvertButton, &QPushButton::clicked, this, &TCatalogConvertForm::ConvertButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    SetOutputFolder(startFolder);
    // 224 is only a lower bound: the size hint is taken once the layout is filled and wins when it
    // is wider.
    resize(std::max(224, sizeHint().width()), 316);
}

TCatalogConvertForm::~TCatalogConvertForm() = default;

std::string TCatalogConvertForm::OutputFolder() const
{
    return DirectoryListBox->Folder();
}

void TCatalogConvertForm::SetOutputFolder(const std::string& folder)
{
    DirectoryListBox->SetFolder(folder);
}

char TCatalogConvertForm::Delimiter() const
{
    const int id = DelimeterButtons->checkedId();
    return Delimiters[id >= 0 && id < 3 ? id : 0];
}

void TCatalogConvertForm::ConvertButtonClick()
{
    // Disabled before pending events are handled, so that a second click among them cannot start
    // another conversion.
    ConvertButton->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CurrentEventPump().ProcessMessages();
    if (Catalogs.empty()) {
        // Qt stacks override cursors, so each way out restores exactly once, and does so before a
        // message box appears.
        QApplication::restoreOverrideCursor();
        CurrentPrompter().MessageBox("No catalogs are selected for conversion", ProgramCaption, Prompter::Buttons::OK,
                                     Prompter::Icon::Information);
        // With nothing to convert the form stays open and can be used again.
        ConvertButton->setEnabled(true);
        return;
    }
    const std::string folder = OutputFolder();
    std::string failures;
    for (const TCatalogSpecifier* catalog : Catalogs) {
        std::string why;
        // Null entries are skipped, and a failure does not end the loop: if the second of three
        // fails, the third is still tried and the message names one catalog with its reason.
        if (catalog != nullptr && !Manager.DescribeCatalog(folder, *catalog, Delimiter(), &why))
            failures += catalog->FileName + ": " + why + "\n";
    }
    QApplication::restoreOverrideCursor();
    if (!failures.empty())
        CurrentPrompter().MessageBox("These catalogs were not converted:\n" + failures, ProgramCaption,
                                     Prompter::Buttons::OK, Prompter::Icon::Warning);
    // The form is accepted even after failures, so its result does not tell the caller whether
    // every catalog was converted.
    accept();
}

void TCatalogConvertForm::done(int result)
{
    // Both accept() and reject() end here, so the delimiter is remembered after a cancel as well.
    RememberedDelimiter = DelimeterButtons->checkedId();
    QDialog::done(result);
}
