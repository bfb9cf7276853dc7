/*
 * Lets the user edit a camera's device settings, image storage and image options. The constructor
 * lays out three groups, loads them from the camera and then connects the handlers, calling
 * FTRGClick and AddFileDataCBClick directly so that dependent controls start out consistent. Most
 * edits stay in the controls until WriteBack copies them to the camera. The enabled switch and the
 * folder dialog act on the camera at once, so their opening values are saved in the constructor
 * and UndoLiveEdits puts them back.
 */
#include "dialogs/TCameraDataForm.h"

#include "devices/TCamera.h"
#include "devices/TInputDataFile.h"
#include "dialogs/DialogControls.h"
#include "dialogs/TRadioGroup.h"
#include "mapobjects/Strings.h"
#include "platform/DialogService.h"
#include "platform/Prompter.h"
#include "platform/ResultWindowService.h"
#include "project/TSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An edit that shows its whole text as its hint, so that a long name or folder can be read.
QLineEdit* MakeHintedEdit(QWidget* parent, const char* name, const std::string& text)
{
    auto* edit = new QLineEdit(QString::fromStdString(text), parent);
    edit->setObjectName(QString::fromLatin1(name));
    // textChanged reports later changes only, so the hint for the initial text is set by hand.
    edit->setToolTip(edit->text());
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& now) { edit->setToolTip(now); });
    new TEnterSwallower(edit);
    return edit;
}

// The button does nothing until the constructor connects it. As a QToolButton it never becomes the
// dialog's default button, so Enter cannot trigger it that way.
QToolButton* MakeBrowseButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QStringLiteral("..."));
    button->setToolTip(QStringLiteral("Browse..."));
    return button;
}

} // namespace

// The enabled state and the folder are copied in the initializer list, before any control can
// change the camera; UndoLiveEdits depends on these copies.
TCameraDataForm::TCameraDataForm(QWidget* parent, TCamera* camera)
    : TPropertyDialog(parent, "TCameraDataForm", "IDH_CAMERA"), Camera(camera), EnabledAtOpening(camera->Enabled),
      FolderAtOpening(camera->Folder)
{
    Watch(camera);
    setWindowTitle(QStringLiteral("Camera"));
    auto* outer = new QVBoxLayout(this);

    // Device.
    auto* device = new QGroupBox(QStringLiteral("Device"), this);
    device->setObjectName(QStringLiteral("GB1"));
    auto* deviceRows = new QGridLayout(device);
    deviceRows->addWidget(MakeLabel(device, "NL", QStringLiteral("Name:"), QStringLiteral("Sensor name (unique)")), 0, 0);
    NE = new QLineEdit(QString::fromStdString(camera->GetDisplayName()), device);
    NE->setObjectName(QStringLiteral("NE"));
    new TEnterSwallower(NE);
    deviceRows->addWidget(NE, 0, 1);
    deviceRows->addWidget(MakeLabel(device, "L8", QStringLiteral("Enabled:"), QStringLiteral("Enable/disable sensor")), 0, 2);
    // Index 0 means off and any other index on, both in the live handler and in WriteBack.
    EnabledCB = MakeSwitchCombo(device, "EnabledCB", camera->Enabled);
    deviceRows->addWidget(EnabledCB, 0, 3);
    HCB = new QCheckBox(QStringLiteral("Hide during simulation run"), device);
    HCB->setObjectName(QStringLiteral("HCB"));
    deviceRows->addWidget(HCB, 1, 0, 1, 4);
    deviceRows->setColumnStretch(1, 1);
    outer->addWidget(device);

    // Data storage.
    auto* storage = new QGroupBox(QStringLiteral("Data storage"), this);
    storage->setObjectName(QStringLiteral("FGB"));
    auto* storageRows = new QGridLayout(storage);
    storageRows->addWidget(MakeLabel(storage, "Label1", QStringLiteral("Base name:")), 0, 0);
    BNE = MakeHintedEdit(storage, "BNE", camera->ImageBaseName);
    storageRows->addWidget(BNE, 0, 1, 1, 2);
    BrowseSB = MakeBrowseButton(storage, "BrowseSB");
    storageRows->addWidget(BrowseSB, 0, 3);
    storageRows->addWidget(MakeLabel(storage, "Label3", QStringLiteral("Location:")), 1, 0);
    DE = MakeHintedEdit(storage, "DE", camera->Folder);
    DE->setMinimumWidth(260);
    // The folder and the base name make the images' file names.
    MarkAsPath(DE);
    MarkAsPath(BNE);
    storageRows->addWidget(DE, 1, 1, 1, 2);
    OLSB = MakeBrowseButton(storage, "OLSB");
    storageRows->addWidget(OLSB, 1, 3);
    storageRows->addWidget(MakeLabel(storage, "Label2", QStringLiteral("Index start:")), 2, 0);
    INE = MakeNumberEdit(storage, TNumberRow{.Name = "INE", .HasMaxDigits = false});
    INE->SetValue(camera->StartIndex);
    storageRows->addWidget(INE, 2, 1);
    VIB = MakeButton(storage, "VIB", QStringLiteral("View Images..."));
    storageRows->addWidget(VIB, 2, 2, 1, 2);
    storageRows->addWidget(MakeLabel(storage, "Label4", QStringLiteral("File type:")), 3, 0);
    // Index 1 means BMP. FTRGClick and WriteBack test for exactly that index, so the order of the
    // captions must stay as it is.
    FTRG = new TRadioGroup(storage, "FTRG", QString(), {QStringLiteral("JPEG"), QStringLiteral("BMP")}, 2);
    storageRows->addWidget(FTRG, 3, 1, 1, 3);
    storageRows->setColumnStretch(1, 1);
    outer->addWidget(storage);

    // Image options.
    auto* options = new QGroupBox(QStringLiteral("Image options"), this);
    options->setObjectName(QStringLiteral("GroupBox1"));
    auto* optionRows = new QGridLayout(options);
    QL = MakeLabel(options, "QL", QStringLiteral("Quality:"));
    L1 = MakeLabel(options, "L1", QStringLiteral("1"));
    L100 = MakeLabel(options, "L100", QStringLiteral("100"));
    CompressionTrackBar = new QSlider(Qt::Horizontal, options);
    CompressionTrackBar->setObjectName(QStringLiteral("CompressionTrackBar"));
    // The slider clamps what it is given: a stored quality of 0 would show as 1, and OK would then
    // store 1.
    CompressionTrackBar->setRange(1, 100);
    CompressionTrackBar->setTickInterval(5);
    CompressionTrackBar->setTickPosition(QSlider::TicksBelow);
    auto* quality = new QHBoxLayout;
    quality->addWidget(QL);
    quality->addWidget(L1);
    quality->addWidget(CompressionTrackBar, 1);
    quality->addWidget(L100);
    optionRows->addLayout(quality, 0, 0, 1, 2);
    PCB = new QCheckBox(QStringLiteral("Progressive"), options);
    PCB->setObjectName(QStringLiteral("PCB"));
    optionRows->addWidget(PCB, 1, 0);
    auto* coverage = new QHBoxLayout;
    CL = MakeLabel(options, "CL", QStringLiteral("Coverage:"));
    // The coverage buttons are exclusive because they share the parent "options". The Top and
    // Bottom buttons have StampGB as parent and so form a pair of their own.
    VARB = new QRadioButton(QStringLiteral("Visible area"), options);
    VARB->setObjectName(QStringLiteral("VARB"));
    EMRB = new QRadioButton(QStringLiteral("Entire map"), options);
    EMRB->setObjectName(QStringLiteral("EMRB"));
    coverage->addWidget(CL);
    coverage->addWidget(VARB);
    coverage->addWidget(EMRB);
    coverage->addStretch(1);
    optionRows->addLayout(coverage, 1, 1);
    const auto check = [options](const char* name, const char* caption) {
        auto* box = new QCheckBox(QString::fromLatin1(caption), options);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    AddTimeStampCB = check("AddTimeStampCB", "Add time stamp");
    AddProjectNameCB = check("AddProjectNameCB", "Add project file name");
    AddFileDataCB = check("AddFileDataCB", "Add input file data");
    DataFileComboBox = new QComboBox(options);
    DataFileComboBox->setObjectName(QStringLiteral("DataFileComboBox"));
    auto* stamps = new QVBoxLayout;
    stamps->addWidget(AddTimeStampCB);
    stamps->addWidget(AddProjectNameCB);
    stamps->addWidget(AddFileDataCB);
    stamps->addWidget(DataFileComboBox);
    optionRows->addLayout(stamps, 2, 0);
    StampGB = new QGroupBox(QStringLiteral("Stamp location"), options);
    StampGB->setObjectName(QStringLiteral("StampGB"));
    auto* stampRows = new QGridLayout(StampGB);
    TopRB = new QRadioButton(QStringLiteral("&Top"), StampGB);
    TopRB->setObjectName(QStringLiteral("TopRB"));
    BottomRB = new QRadioButton(QStringLiteral("&Bottom"), StampGB);
    BottomRB->setObjectName(QStringLiteral("BottomRB"));
    stampRows->addWidget(TopRB, 0, 0);
    stampRows->addWidget(BottomRB, 1, 0);
    stampRows->addWidget(MakeLabel(StampGB, "Label5", QStringLiteral("X:")), 0, 1);
    LeftNE = MakeNumberEdit(StampGB, TNumberRow{.Name = "LeftNE", .HasMaxDigits = false});
    LeftNE->SetValue(camera->StampX);
    stampRows->addWidget(LeftNE, 0, 2);
    optionRows->addWidget(StampGB, 2, 1);
    outer->addWidget(options);
    outer->addLayout(MakeButtonRow());

    CompressionTrackBar->setValue(camera->Quality);
    PCB->setChecked(camera->Progressive);
    // There is something to view only once the camera has written images; VIBClick checks this
    // again.
    VIB->setEnabled(!camera->WrittenImages().empty());
    HCB->setChecked(camera->HideDuringRun);
    AddProjectNameCB->setChecked(camera->AddProjectName);
    AddTimeStampCB->setChecked(camera->AddTimeStamp);
    AddFileDataCB->setChecked(camera->AddInputFileData);
    BottomRB->setChecked(camera->StampAtBottom);
    TopRB->setChecked(!camera->StampAtBottom);

    // Only input files of the camera's own project are offered. Each entry shows the qualified
    // name, which AddFileDataCBClick searches for, and carries the file's pointer, which WriteBack
    // reads back. The combo does not own the files.
    for (TInputDataFile* file : TInputDataFile::InputFiles())
        if (file->GetProject() == camera->GetProject())
            DataFileComboBox->addItem(QString::fromStdString(file->GetQualifiedName()),
                                      QVariant::fromValue(static_cast<void*>(file)));
    const bool anyFile = DataFileComboBox->count() > 0;
    // Disabling the box leaves its tick as loaded, so OK stores the setting unchanged even when
    // the project has no input file.
    AddFileDataCB->setEnabled(anyFile);
    AddFileDataCBClick();

    // The index must be set before FTRGClick, which reads it. For a bitmap camera this call also
    // brings up the bitmap warning at opening.
    FTRG->SetItemIndex(camera->Bitmap ? 1 : 0);
    FTRGClick();
    // The loaded coverage holds over the type's own choice.
    if (!camera->Bitmap)
        (camera->EntireMap ? EMRB : VARB)->setChecked(true);

    // activated fires for the user's choice only, not for a change made by code. The camera is
    // switched at once, and UndoLiveEdits reverses it.
    connect(EnabledCB, &QComboBox::activated, this,
            [this](int index) { Camera->SetEnabled(index != 0); });
    connect(FTRG, &TRadioGroup::Clicked, this, [this](int) { FTRGClick(); });
    connect(AddFileDataCB, &QCheckBox::clicked, this, [this] { AddFileDataCBClick(); });
    connect(AddTimeStampCB, &QCheckBox::clicked, this, [this] { UpdateStampGroup(); });
    connect(AddProjectNameCB, &QCheckBox::clicked, this, [this] { UpdateStampGroup(); });
    connect(BrowseSB, &QToolButton::clicked, this, &TCameraDataForm::BrowseSBClick);
    connect(OLSB, &QToolButton::clicked, this, &TCameraDataForm::OLSBClick);
    connect(VIB, &QPushButton::clicked, this, &TCameraDataForm::VIBClick);
}

// Matches the options to the file type. Quality, progressive and coverage can be set for JPEG
// only; a bitmap covers the entire map. Each run also resets the coverage, so going from JPEG with
// "Entire map" to BMP and back ends at "Visible area".
void TCameraDataForm::FTRGClick()
{
    // Any index other than 1 counts as JPEG, including no selection.
    const bool jpeg = FTRG->ItemIndex() != 1;
    PCB->setEnabled(jpeg);
    CompressionTrackBar->setEnabled(jpeg);
    for (QLabel* label : {QL, L1, L100})
        label->setEnabled(jpeg);
    if (!jpeg)
        CurrentPrompter().MessageBox(BitmapWarningText, WarningCaption, Prompter::Buttons::OK, Prompter::Icon::Warning);
    CL->setEnabled(jpeg);
    VARB->setEnabled(jpeg);
    EMRB->setEnabled(jpeg);
    (jpeg ? VARB : EMRB)->setChecked(true);
}

// Chooses the file entry to show for the state of the check box. With the box off or no files the
// index is -1, which WriteBack turns into a null stamp file. With the box on, the camera's stored
// file is selected, so an unsaved choice is lost when the box is cleared and ticked again.
void TCameraDataForm::AddFileDataCBClick()
{
    if (DataFileComboBox->count() == 0) {
        DataFileComboBox->setCurrentIndex(-1);
        DataFileComboBox->setEnabled(false);
    } else {
        const bool on = AddFileDataCB->isChecked();
        DataFileComboBox->setEnabled(on);
        int selected = -1;
        if (on) {
            TInputDataFile* file = Camera->GetStampDataFile();
            selected =
                file != nullptr ? DataFileComboBox->findText(QString::fromStdString(file->GetQualifiedName())) : -1;
            // A file that is unset or not in the list falls back to the first entry. If the
            // camera's file is second of three, findText gives 1 and it stays; if it is missing,
            // -1 becomes 0.
            if (selected < 0)
                selected = 0;
        }
        DataFileComboBox->setCurrentIndex(selected);
    }
    UpdateStampGroup();
}

void TCameraDataForm::UpdateStampGroup()
{
    // The location matters only when at least one stamp is drawn, so one ticked box is enough to
    // enable the group.
    StampGB->setEnabled(AddTimeStampCB->isChecked() || AddProjectNameCB->isChecked() || AddFileDataCB->isChecked());
}

// Drops the folder, cuts the name at its first dot and appends an underscore, which separates the
// base name from what follows it. "C:/img/plume.2.jpg" becomes "plume.2.jpg", then "plume", then
// "plume_". A name without a dot is kept whole, and an empty one gives just "_".
std::string TCameraDataForm::BaseNameOfFile(const std::string& path)
{
    std::string name = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name + "_";
}

void TCameraDataForm::BrowseSBClick()
{
    TFileQuestion question;
    question.Filter = "(*.*)|*.*";
    question.FileName = BNE->text().toStdString();
    question.Title = "Specify Base Image Name";
    question.InitialFolder = Session().Program.Folders.ImageOutputFolder;
    // The chosen file serves only as a source for the name, so it need not exist. Its folder is
    // ignored: the Location edit stays as it was.
    question.MustExist = false;
    if (CurrentPrompter().OpenFileName(question))
        BNE->setText(QString::fromStdString(BaseNameOfFile(question.FileName)));
}

void TCameraDataForm::OLSBClick()
{
    // The folder takes effect at once (the folder dialog sets it on OK); Cancel here puts it back.
    CurrentDialogService().Execute("TOutputFolderForm", *Camera, true);
    // The edit is refreshed whatever the folder dialog returned. Text typed into DE but not yet
    // accepted gives way to the camera's current folder.
    ShowFolder();
}

void TCameraDataForm::ShowFolder()
{
    DE->setText(QString::fromStdString(Camera->Folder));
}

void TCameraDataForm::VIBClick()
{
    // The images may have gone since the button was enabled, so the list is checked again before a
    // window is opened.
    if (Camera->WrittenImages().empty()) {
        VIB->setEnabled(false);
        return;
    }
    // A window that is already visible is shown again instead of opening another; a missing or
    // hidden one goes through the dialog service.
    if (ResultWindow* kept = Camera->GetImagesWindow(); kept != nullptr && kept->IsVisible())
        kept->Show();
    else
        CurrentDialogService().Execute(TCamera::ImagesWindowClass, *Camera, true);
    // The list may have changed in the meantime, so the button is brought up to date once more.
    VIB->setEnabled(!Camera->WrittenImages().empty());
}

// Copies every control to the camera, including the enabled state that was already applied live. A
// folder typed by hand into DE, unlike one picked in the folder dialog, reaches the camera only
// here.
void TCameraDataForm::WriteBack()
{
    Camera->SetName(NE->text().toStdString());
    Camera->SetEnabled(EnabledCB->currentIndex() != 0);
    Camera->SetFolder(DE->text().toStdString());
    Camera->SetBaseName(BNE->text().toStdString());
    Camera->SetFileType(FTRG->ItemIndex() == 1);
    // The cast drops any fraction, as it does for the stamp position below.
    Camera->SetIndexStart(static_cast<int32_t>(INE->GetValue()));
    Camera->SetQuality(CompressionTrackBar->value());
    Camera->SetProgressive(PCB->isChecked());
    Camera->SetHideDuringRun(HCB->isChecked());
    Camera->SetAddProjectName(AddProjectNameCB->isChecked());
    Camera->SetAddTimeStamp(AddTimeStampCB->isChecked());
    Camera->SetStampAtBottom(BottomRB->isChecked());
    Camera->SetAddInputFileData(AddFileDataCB->isChecked());
    Camera->SetStampX(static_cast<int32_t>(LeftNE->GetValue()));
    // For a bitmap this is true, because FTRGClick has checked EMRB and disabled the choice.
    Camera->SetEntireMap(EMRB->isChecked());
    // The pointer comes back as the same type that the constructor stored in the entry; changing
    // one cast means changing the other. No selection clears the camera's stamp file.
    const int selected = DataFileComboBox->currentIndex();
    Camera->SetStampDataFile(selected >= 0 ? static_cast<TInputDataFile*>(DataFileComboBox->itemData(selected).value<void*>())
                                           : nullptr);
}

// Restores the two settings that can change before OK. Another control that acts on the camera at
// once would need its opening value saved and put back here too.
void TCameraDataForm::UndoLiveEdits()
{
    Camera->SetEnabled(EnabledAtOpening);
    Camera->SetFolder(FolderAtOpening);
}

// Returns true only when the dialog is closed with OK; an object that is not a camera gives false
// without showing anything.
bool ShowCameraDataForm(TMapObject& object, bool)
{
    auto* camera = dynamic_cast<TCamera*>(&object);
    if (camera == nullptr)
        return false;
    TCameraDataForm form(QApplication::activeWindow(), camera);
    return form.exec() == QDialog::Accepted;
}
