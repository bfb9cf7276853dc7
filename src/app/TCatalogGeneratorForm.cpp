/*
 * Collects a folder and the catalog parameters and passes them, as one TCatalogSpecifier, to a
 * modal creator window. The unit lists and number fields are built by small helpers, and InMetres
 * turns each length with its unit into the value the specifier takes. Create uses the fields on
 * the page, while Auto Create asks first and passes a nearly blank specifier, because the creator
 * fills in the series values itself. Both go through RunCreator, which keeps the two start buttons
 * disabled until the creator window has closed.
 */
#include "app/TCatalogGeneratorForm.h"

#include "app/TFolderTree.h"
#include "app/THelpForm.h"
#include "controls/TNumberEdit.h"
#include "controls/WindowHelp.h"
#include "mapobjects/Strings.h"
#include "mapobjects/Units.h"
#include "platform/Prompter.h"
#include "sensors/SensorKinds.h"
#include "shapes/TSurfaceType.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>
#include <tuple>

namespace {

// `chosen` has to match one of the units exactly: setCurrentText on a list that cannot be edited
// does nothing when the text is not found. The size is passed with each unit because a string_view
// need not end in a null character.
QComboBox* UnitList(QWidget* parent, const char* name, std::span<const std::string_view> units, const char* chosen)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    for (std::string_view unit : units)
        list->addItem(QString::fromLatin1(unit.data(), static_cast<qsizetype>(unit.size())));
    list->setMaxVisibleItems(static_cast<int>(units.size()));
    list->setCurrentText(QString::fromLatin1(chosen));
    return list;
}

// Lets a caller write the units in braces, which do not convert to a std::span in C++20. The
// braced array lives until the call returns, and the texts have been copied into the list by then.
QComboBox* UnitList(QWidget* parent, const char* name, std::initializer_list<std::string_view> units, const char* chosen)
{
    return UnitList(parent, name, std::span<const std::string_view>(units.begin(), units.size()), chosen);
}

// A negative minDigits leaves both digit limits unset, as the whole-number fields want; maxDigits
// is then ignored.
TNumberEdit* Edit(QWidget* parent, const char* name, TNumberEditStyle style, int minDigits, int maxDigits)
{
    auto* edit = new TNumberEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetStyle(style);
    if (minDigits >= 0) {
        edit->SetHasMinDigits(true);
        edit->SetMinDigits(minDigits);
        edit->SetHasMaxDigits(true);
        edit->SetMaxDigits(maxDigits);
    }
    return edit;
}

// The factor is looked up by the unit's text as shown, so every text in a length unit list must be
// a name that LengthUnitFactor knows.
double InMetres(const TNumberEdit* edit, const QComboBox* unit)
{
    return edit->GetValue() * LengthUnitFactor(unit->currentText().toStdString());
}

} // namespace

TCatalogGeneratorForm::TCatalogGeneratorForm(const std::string& folder, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CatalogGeneratorForm"));
    setWindowTitle(QStringLiteral("Touchdown Catalog Generator"));
    SetWindowHelp(this, "IDH_CATMAN");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The form deletes itself once closed, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QHBoxLayout(this);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    StorageTS = new QWidget;
    StorageTS->setObjectName(QStringLiteral("StorageTS"));
    StandardTS = new QWidget;
    StandardTS->setObjectName(QStringLiteral("StandardTS"));
    PageControl->addTab(StorageTS, QStringLiteral("Storage"));
    PageControl->addTab(StandardTS, QStringLiteral("Catalogs"));
    layout->addWidget(PageControl, 1);

    // The storage page: one folder tree (drives and folders together) and the chosen folder.
    auto* storage = new QVBoxLayout(StorageTS);
    auto* output = new QGroupBox(QStringLiteral("Output Directory"), StorageTS);
    output->setObjectName(QStringLiteral("OutputGB"));
    auto* outputLayout = new QVBoxLayout(output);
    DirLB = new TFolderTree(output);
    DirLB->setObjectName(QStringLiteral("DirLB"));
    DirLB->setMinimumSize(260, 170);
    outputLayout->addWidget(DirLB, 1);
    DirectoryPanel = new QLabel(output);
    DirectoryPanel->setObjectName(QStringLiteral("DirectoryPanel"));
    DirectoryPanel->setFrameShape(QFrame::Panel);
    DirectoryPanel->setFrameShadow(QFrame::Sunken);
    // The shortened folder text depends on the panel's width, so eventFilter has to hear of each
    // resize.
    DirectoryPanel->installEventFilter(this);
    outputLayout->addWidget(DirectoryPanel);
    storage->addWidget(output);

    // The parameters page.
    auto* standard = new QVBoxLayout(StandardTS);
    auto* parameters = new QGroupBox(QStringLiteral("Parameters"), StandardTS);
    parameters->setObjectName(QStringLiteral("ParametersGB"));
    auto* grid = new QGridLayout(parameters);
    ZSNE = Edit(parameters, "ZSNE", esPositiveDouble, 1, 6);
    ZSNE->SetDefaultValue(1.5);
    ZSNE->SetValue(1.5);
    ZSCB = UnitList(parameters, "ZSCB", HeightUnitNames, "m");
    ZONE = Edit(parameters, "ZONE", esPositiveDouble, 1, 6);
    ZONE->SetValue(1.0);
    ZOCB = UnitList(parameters, "ZOCB", TSurfaceType::ZoUnitNames, "cm");
    PNE = Edit(parameters, "PNE", esWhole, -1, -1);
    PNE->SetHasMinValue(true);
    PNE->SetMinValue(100);
    PNE->SetDefaultValue(50000);
    PNE->SetValue(50000);
    TSNE = Edit(parameters, "TSNE", esPositiveDouble, 2, 6);
    TSNE->SetDefaultValue(0.02);
    TSNE->SetValue(0.02);
    HTDNE = Edit(parameters, "HTDNE", esWhole, -1, -1);
    HTDNE->SetHasMinValue(true);
    HTDNE->SetMinValue(1);
    HTDNE->SetDefaultValue(1);
    HTDNE->SetValue(1000);
    HTDCB = UnitList(parameters, "HTDCB", {"m", "km", "yd.", "mi."}, "m");
    // One entry per grid row, in order from the top; a null unit list leaves the third column
    // empty.
    const std::tuple<const char*, TNumberEdit*, QComboBox*> rows[] = {{"Sensor height:", ZSNE, ZSCB},
                                                                      {"Roughness Length:", ZONE, ZOCB},
                                                                      {"Particle number:", PNE, nullptr},
                                                                      {"Time scale ratio:", TSNE, nullptr},
                                                                      {"Horizontal tracking:", HTDNE, HTDCB}};
    int row = 0;
    for (const auto& [caption, edit, unit] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), parameters), row, 0);
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000.000000")));
        grid->addWidget(edit, row, 1);
        if (unit != nullptr)
            grid->addWidget(unit, row, 2);
        ++row;
    }
    // After the loop `row` is the first unused row, 5 here; it takes the spare height, so the
    // fields stay together at the top.
    grid->setRowStretch(row, 1);
    standard->addWidget(parameters);

    // The buttons on the right; none takes the focus by Tab.
    auto* buttons = new QVBoxLayout;
    const auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFocusPolicy(Qt::ClickFocus);
        // Without this, Return in a number field could press one of these buttons, since push
        // buttons in a QDialog are auto-default.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    OKButton = button("OKButton", "C&reate");
    CancelButton = button("CancelButton", "&Close");
    HelpButton = button("HelpButton", "&Help");
    ResetButton = button("ResetButton", "&Reset");
    AutoCreateButton = button("AutoCreateButton", "&Auto Create...");
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(HelpButton, &QPushButton::clicked, this, [] { THelpForm::ShowKeyword("IDH_CATMAN"); });
    connect(OKButton, &QPushButton::clicked, this, &TCatalogGeneratorForm::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ResetButton, &QPushButton::clicked, this, &TCatalogGeneratorForm::ResetButtonClick);
    connect(AutoCreateButton, &QPushButton::clicked, this, &TCatalogGeneratorForm::AutoCreateButtonClick);
    connect(DirLB, &TFolderTree::FolderChanged, this, &TCatalogGeneratorForm::DirLBChange);

    // Has to come after the tree and the panel are built, because SetFolder writes to both.
    SetFolder(folder);
    DirLBChange();
    resize(std::max(406, sizeHint().width()), std::max(271, sizeHint().height()));
}

TCatalogGeneratorForm::~TCatalogGeneratorForm() = default;

std::string TCatalogGeneratorForm::Folder() const
{
    return DirLB->Folder();
}

// Writes the panel itself as well, so the text is right whether or not the tree signals a change
// made by code.
void TCatalogGeneratorForm::SetFolder(const std::string& folder)
{
    DirLB->SetFolder(folder);
    DirLBChange();
}

bool TCatalogGeneratorForm::eventFilter(QObject* watched, QEvent* event)
{
    // The folder is shortened to the panel's width.
    if (watched == DirectoryPanel && event->type() == QEvent::Resize)
        DirLBChange();
    return QDialog::eventFilter(watched, event);
}

// Shortens the path to the panel's width less 10 pixels, but never to less than 20, which covers a
// panel not yet laid out. The tool tip keeps the full path.
void TCatalogGeneratorForm::DirLBChange()
{
    const int room = std::max(20, DirectoryPanel->width() - 10);
    DirectoryPanel->setText(
        QString::fromStdString(AbbreviateTextAfter(room, U'/', Folder(), DirectoryPanel->fontMetrics())));
    DirectoryPanel->setToolTip(QString::fromStdString(Folder()));
}

// Only the 560 comes from the creator's constants. The particle number, the counts in words and
// the disk space are plain text, to be changed by hand when the series tables change.
std::string TCatalogGeneratorForm::SeriesQuestion()
{
    return "Auto Create makes " + std::to_string(TCatalogCreatorForm::SeriesSize) +
        " touchdown catalogs of 50000 particles each (ten sensor heights, eight roughness lengths and seven "
        "stability classes). They need at least 1.4 GB of disk space, and making them takes many hours.\n\n"
        "Do you want to continue?";
}

// Returns only when the creator window has closed, since RunSet and RunSeries run it modally; the
// creator can therefore live on the stack.
void TCatalogGeneratorForm::RunCreator(const TCatalogSpecifier& specifier, bool series)
{
    OKButton->setEnabled(false);
    AutoCreateButton->setEnabled(false);
    // The creator starts with the touchdown generator as its Generate; it is replaced only when
    // this form has been given a function of its own.
    TCatalogCreatorForm creator(this, specifier);
    if (Generate)
        creator.Generate = Generate;
    if (series)
        creator.RunSeries();
    else
        creator.RunSet();
    // The creator's Finish has already called this through its owner pointer; a second call
    // changes nothing.
    EnableCreate();
}

void TCatalogGeneratorForm::OKButtonClick()
{
    const std::string folder = Folder();
    // The stability length and the horizontal sigmas given here reach no catalog: the creator's
    // SetStabilityLength writes them anew before each of the seven. The particle field's value is
    // a floating-point number and is cut to a whole one.
    const TCatalogSpecifier specifier(folder, "", static_cast<int32_t>(std::trunc(PNE->GetValue())), TSNE->GetValue(),
                                      InMetres(ZSNE, ZSCB), InMetres(ZONE, ZOCB), 0.0, InMetres(HTDNE, HTDCB), 1000.0,
                                      1.25, 2.5, 2.0, 0.5);
    RunCreator(specifier, false);
}

// Any answer but Yes leaves everything as it was.
void TCatalogGeneratorForm::AutoCreateButtonClick()
{
    if (CurrentPrompter().MessageBox(SeriesQuestion(), WarningCaption, Prompter::Buttons::YesNo,
                                     Prompter::Icon::Warning) != IDYES)
        return;
    // Only the folder matters here. StartSeries sets particle number, time scale ratio, extent and
    // tracking distance, and its loops set height, roughness and stability, before the first
    // catalog is made.
    const TCatalogSpecifier specifier(Folder(), "", 0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.25, 2.5, 2.0, 0.5);
    RunCreator(specifier, true);
}

void TCatalogGeneratorForm::ResetButtonClick()
{
    ZSCB->setCurrentText(QStringLiteral("m"));
    ZOCB->setCurrentText(QStringLiteral("cm"));
    HTDCB->setCurrentText(QStringLiteral("m"));
    ZSNE->SetValue(1.5);
    ZONE->SetValue(1.0);
    PNE->SetValue(10000);
    TSNE->SetValue(0.025);
    HTDNE->SetValue(1000);
}

// Called from the creator's Finish while that window may still be open, and again from RunCreator,
// so it has to stay harmless when repeated.
void TCatalogGeneratorForm::EnableCreate()
{
    OKButton->setEnabled(true);
    AutoCreateButton->setEnabled(true);
    show();
}
