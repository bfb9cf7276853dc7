/*
 * Builds the tabbed options dialog, fills it from the session's program defaults and
 * configuration, and writes it back when the dialog ends. The constructor makes the pages first,
 * because loading sets values in their controls and some controls mirror one another through
 * signals. After that, most edits stay in the controls until done() moves the focus away, lets
 * CanClose() check the input and calls StoreSettings(). The adjustable gases are the exception:
 * their weights and names go straight into the shared tracer tables while the dialog is open, and
 * closing saves them to the settings store. Check list rows, radio buttons and unit lists are tied
 * to settings by position, so loading, storing and the lists themselves must keep the same order.
 */
#include "app/TEnvironmentOptionsForm.h"

#include "app/TFolderTree.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "controls/StoredText.h"
#include "controls/TNumberEdit.h"
#include "dispersion/TCatalogManager.h"
#include "dispersion/TForwardLSModel.h"
#include "mapobjects/Strings.h"
#include "mapobjects/Units.h"
#include "platform/DialogService.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "project/TTracerSpecies.h"
#include "shapes/TMapSurface.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// The position in this list is what the anemometer and point source settings store as their height
// unit, so reordering it would change the meaning of stored settings. Index 2 is metres.
const QStringList LengthUnits = {"mm", "cm", "m", "in.", "ft.", "yd."};
// Used for Zo. The extra "um" in front shifts the positions by one against LengthUnits: index 2 is
// centimetres here, not metres.
const QStringList MicroLengthUnits = {"um", "mm", "cm", "m", "in.", "ft.", "yd."};
// Stored by position as the grid unit. Index 1, metres, is both the initial choice and the
// fallback for an index outside the list.
const QStringList GridUnits = {"cm", "m", "km", "in.", "ft.", "yd.", "rods", "chains", "miles", "n. mi."};
const QStringList SpeedUnits = {"mm/s", "cm/s", "m/s", "kph", "in/s", "ft/s", "mph", "knots"};
// Mixing ratios must stay at the end: "ppbv" is at index 9, which FirstMixingRatioUnit names, and
// everything from there on hides the volume unit. The stored unit is the position in this list.
const QStringList MassUnits = {"ng", "ug", "mg", "g", "kg", "Tonnes", "oz.", "lb.", "tons", "ppbv", "ppmv"};
const QStringList PerTimeUnits = {"/ms", "/s", "/min.", "/hr.", "/day", "/year"};
// Stored by position; index 4, "/m^3", is the initial choice on the concentration page.
const QStringList PerVolumeUnits = {"/mm^3", "/cm^3", "/ml",   "/litre", "/m^3",
                                    "/km^3", "/in^3", "/ft^3", "/yd^3",  "/mi^3"};
// LoadSettings() checks a stored index against the literal 3, so a unit added here needs that
// bound raised as well.
const QStringList TemperatureUnits = {"C", "K", "F"};
// The mass units from here on are mixing ratios, which need no volume.
constexpr int FirstMixingRatioUnit = 9;
// Gases 1 to 5 occupy consecutive entries of the tracer tables, starting at FirstUserTracer.
constexpr int AdjustableGasCount = 5;
// In the order of the DelimeterRG buttons, so that a button's index picks its character and the
// reverse. The loops and bounds that use it count to a literal 5.
const char ColumnDelimiters[] = {' ', '\t', ';', ',', ':'};

// The pages shown last, for the run of the program.
struct TRememberedPages
{
    // Tab indexes; zero opens the first page of each control the first time the dialog is used.
    int Main = 0, Preferences = 0, DefaultValues = 0, Files = 0, Models = 0;
};
// The static inside the function outlives the single dialogs: StoreSettings() writes it when one
// closes and the constructor of the next reads it. It is kept in memory and not in the settings
// store.
TRememberedPages& RememberedPages()
{
    static TRememberedPages pages;
    return pages;
}

// Hands the widget back so that it can be named in the same expression that creates it. The object
// name is what findChild() and style sheets can address it by.
template <class T> T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A row number is the identity of a setting: LoadSettings(), StoreSettings() and the itemChanged
// handlers address rows by index. Add new items at the end, or renumber those users too.
QListWidget* CheckList(const char* name, const QStringList& items)
{
    auto* list = Named(new QListWidget, name);
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An item shows a check box only once it has a check state, so the unchecked state must be
        // set explicitly.
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}
// The row must exist, because item() returns null outside the list and the result is used without
// a test.
bool Checked(const QListWidget* list, int row)
{
    return list->item(row)->checkState() == Qt::Checked;
}
// A real change emits itemChanged and so runs the handlers connected to the list. Setting the
// state a row already has emits nothing, which is what ends the exchange between a row and the
// check box that mirrors it.
void SetChecked(QListWidget* list, int row, bool on)
{
    list->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// A captioned group of radio buttons named after the group with their index ("TDPRG0", ...).
QGroupBox* RadioGroup(const char* name, const QString& caption, const QStringList& items)
{
    auto* box = Named(new QGroupBox(caption), name);
    auto* layout = new QVBoxLayout(box);
    // Owned by the box, which is how Buttons() finds it again later. The ids given below are the
    // positions of the items, so checkedId() can be used directly as the chosen index.
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i]);
        button->setObjectName(box->objectName() + QString::number(i));
        group->addButton(button, i);
        layout->addWidget(button);
    }
    return box;
}
// Works for boxes made by RadioGroup(), which contain exactly one button group; for another box
// the result would be null and its users would fail.
QButtonGroup* Buttons(const QGroupBox* box)
{
    return box->findChild<QButtonGroup*>();
}
// Gives -1 while no button is checked. The callers compare with one particular index or check the
// range, so -1 falls to the other choice or to the first entry.
int ItemIndex(const QGroupBox* box)
{
    return Buttons(box)->checkedId();
}
// An index without a button is ignored and leaves the present choice standing.
void SetItemIndex(QGroupBox* box, int index)
{
    if (QAbstractButton* button = Buttons(box)->button(index))
        button->setChecked(true);
}

// Shows the whole list without scrolling. The current index is set before the callers connect
// their handlers, so building a page triggers no unit conversion.
QComboBox* UnitList(const char* name, const QStringList& units, int index)
{
    auto* box = Named(new QComboBox, name);
    box->addItems(units);
    box->setMaxVisibleItems(static_cast<int>(units.size()));
    // An index outside the list selects the first unit.
    box->setCurrentIndex(index >= 0 && index < units.size() ? index : 0);
    return box;
}

// Filled by position at the calls: {esPositiveDouble, 1, 3, 0.00001, true} means at least 1 digit,
// at most 3, and a minimum value of 0.00001. MinValue is ignored unless HasMinValue is set, so
// that zero can be a real minimum.
struct TEditStyle
{
    TNumberEditStyle Style;
    int MinDigits = -1; // -1: none
    int MaxDigits = -1;
    double MinValue = 0.0;
    bool HasMinValue = false;
};

// Switches each limit on or off explicitly and sets the limits before the starting value. That
// value is a placeholder in the pages, as LoadSettings() replaces it before the dialog is shown.
TNumberEdit* NumberEdit(const char* name, const TEditStyle& style, double value)
{
    auto* edit = Named(new TNumberEdit, name);
    edit->SetStyle(style.Style);
    edit->SetHasMinDigits(style.MinDigits >= 0);
    if (style.MinDigits >= 0)
        edit->SetMinDigits(style.MinDigits);
    edit->SetHasMaxDigits(style.MaxDigits >= 0);
    if (style.MaxDigits >= 0)
        edit->SetMaxDigits(style.MaxDigits);
    edit->SetHasMinValue(style.HasMinValue);
    if (style.HasMinValue)
        edit->SetMinValue(style.MinValue);
    // Typed text is committed when the edit loses the focus. done() depends on this: it takes the
    // focus away before the values are read.
    edit->SetUpdateOnExit(true);
    edit->SetValue(value);
    return edit;
}

// The layout reparents the widgets to the row, so the row owns them from here on. The stretch at
// the end keeps them together at the left.
QWidget* Row(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    layout->addStretch();
    return row;
}
// Takes ownership of the widgets in the same way as Row(); the stretch at the end pushes them to
// the top of the page.
QWidget* Column(std::initializer_list<QWidget*> widgets)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    layout->addStretch();
    return page;
}
// Decodes UTF-8 because one of the labels is the degree sign, which is not ASCII.
QLabel* Text(const char* text)
{
    return new QLabel(QString::fromUtf8(text));
}

// The surface-layer model of the open project, if any.
TMOSurfaceLayerModel* ProjectSurfaceLayerModel()
{
    TProject* project = CurrentProject();
    // A project can be open without an atmosphere, so both are tested. A null result makes
    // StoreSettings() leave out the update of the live model.
    return project != nullptr && project->Atmosphere != nullptr ? project->Atmosphere->SurfaceLayerModel : nullptr;
}

// A reference to the session's own settings, not a copy: what StoreSettings() assigns through it
// takes effect at once.
TProgramDefaults& Defaults()
{
    return Session().Program.Defaults;
}

} // namespace

// The key of a gas's weight in the settings store. Gases are numbered from 1 here, while the GasCB
// index starts at 0; gas 3 gives "DMGAS3". Changing the pattern would orphan the values already
// stored.
QString TEnvironmentOptionsForm::GasWeightName(int gas)
{
    return QStringLiteral("DMGAS%1").arg(gas);
}

// The key of a gas's name, numbered from 1 like the weight; gas 3 gives "DNGAS3".
QString TEnvironmentOptionsForm::GasNameName(int gas)
{
    return QStringLiteral("DNGAS%1").arg(gas);
}

// Copies the stored gases over the entries of the shared tracer tables. A value that is missing or
// unusable leaves its entry as it was, so a partly filled store is fine. The constructor calls
// this before ShowGas(), which reads the same tables.
void TEnvironmentOptionsForm::ReadAdjustableGases()
{
    TConfiguration* configuration = Session().Program.Configuration;
    if (configuration == nullptr)
        return;
    const SettingsStore& store = configuration->Registry();
    for (int gas = 1; gas <= AdjustableGasCount; ++gas) {
        // Turns the gas number into a table index: gas 1 is FirstUserTracer itself and gas 5 is
        // FirstUserTracer + 4.
        const int tracer = FirstUserTracer + gas - 1;
        // A damaged settings file must not put an impossible weight into the gas calculations.
        if (const auto weight = store.ReadDouble(GasWeightName(gas).toStdString());
            weight && std::isfinite(*weight) && *weight >= 0.0)
            MolecularWeights()[tracer] = *weight;
        // An empty stored name counts as missing, so that the tracer does not end up nameless.
        if (const auto name = store.ReadString(GasNameName(gas).toStdString()); name && !name->empty())
            TracerNames()[tracer] = *name;
    }
}

// The counterpart of ReadAdjustableGases(), with the same keys and indexes. Without a
// configuration there is nowhere to save, and the edits last only as long as the tables do.
void TEnvironmentOptionsForm::WriteAdjustableGases()
{
    TConfiguration* configuration = Session().Program.Configuration;
    if (configuration == nullptr)
        return;
    SettingsStore& store = configuration->Registry();
    for (int gas = 1; gas <= AdjustableGasCount; ++gas) {
        const int tracer = FirstUserTracer + gas - 1;
        store.WriteDouble(GasWeightName(gas).toStdString(), MolecularWeights()[tracer]);
        store.WriteString(GasNameName(gas).toStdString(), TracerNames()[tracer]);
    }
    // Once after the loop, not once for each gas.
    store.Flush();
}

// The callback is run by the "Clear File History" button and may be empty. The controls are built,
// then filled, and the pages shown last are chosen at the end.
TEnvironmentOptionsForm::TEnvironmentOptionsForm(QWidget* owner, std::function<void()> clearFileHistory)
    : QDialog(owner), ClearFileHistory(std::move(clearFileHistory))
{
    setObjectName(QStringLiteral("EnvironmentOptionsForm"));
    setWindowTitle(QStringLiteral("Environment Options"));
    resize(387, 293);
    auto* layout = new QVBoxLayout(this);
    MainPageControl = Named(new QTabWidget, "MainPageControl");
    layout->addWidget(MainPageControl);
    // Preferences must become tab 0 and the defaults tab 1, because CanClose() goes to the
    // defaults by index.
    BuildPreferences(MainPageControl);
    BuildDefaults(MainPageControl);
    // There is no Cancel button. accept() leads to done(), which stores the settings whatever the
    // result is.
    auto* close = Named(new QPushButton(QStringLiteral("&Close")), "OKButton");
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    // Every tab of every row stays in sight: the window is as wide as its widest row of tabs.
    for (QTabWidget* tabs : findChildren<QTabWidget*>()) {
        tabs->setUsesScrollButtons(false);
        tabs->setElideMode(Qt::ElideNone);
    }

    // Must follow both Build calls: it writes into controls of nearly every page, and the handlers
    // it sets off reach from one page to another.
    LoadSettings();
    // Must come before ShowGas(), or the gas fields would show the table entries from before the
    // stored values were read.
    ReadAdjustableGases();
    GasCB->setCurrentIndex(0);
    // Called directly because GasCB already stands at index 0 from the moment its first item was
    // added, so the call above emits no change signal.
    ShowGas(0);
    ApplyNumberFormatRules();
    const TRememberedPages& pages = RememberedPages();
    MainPageControl->setCurrentIndex(pages.Main);
    PreferencesPageControl->setCurrentIndex(pages.Preferences);
    DefaultValuesPageControl->setCurrentIndex(pages.DefaultValues);
    FilesPageControl->setCurrentIndex(pages.Files);
    ModelsPageControl->setCurrentIndex(pages.Models);
}

// Makes the check lists first and connects their handlers after that. Two of the handlers pass a
// row on to a check box on a defaults page, and those check boxes do not exist until
// BuildDefaults() has run.
void TEnvironmentOptionsForm::BuildPreferences(QTabWidget* pages)
{
    PreferencesPageControl = Named(new QTabWidget, "PreferencesPageControl");
    pages->addTab(PreferencesPageControl, QStringLiteral("&Preferences"));
    // Row 2 has a twin, AddAnemometerCB on the anemometer page, and the two are kept equal by
    // signals in both directions. Rows 1 and 3 belong to the configuration; the others belong to
    // the program defaults.
    MiscellaneousCLB = CheckList(
        "MiscellaneousCLB",
        {"Write simulation log", "Show object names on pointer over", "Add Standard Anemometer to new projects ",
         "Display editor forms at their most recent location", "Automatically hide object state query information"});
    StartupCLB = CheckList("StartupCLB",
                           {"Show Object List form on startup", "Show Map Overview form on startup",
                            "Show splash screen on startup", "Load last active file on startup"});
    // The two rows together stand for one setting with three values, CatalogManager.ExitMode: row
    // 0 checked is 1, row 1 checked is 0 and neither is 2.
    ShutdownCLB = CheckList("ShutdownCLB", {"\"Save Catalog\" query on exit", "Always save catalogs on exit"});
    SoundsCLB = CheckList("SoundsCLB",
                          {"Sound when step is completed", "Sound when simulation is completed",
                           "Sound when bad data encountered in input file"});
    // The eight rows follow the order of the "files" arrays in LoadSettings() and StoreSettings().
    // Row 1 is mirrored by DFCNCB on the output files page.
    FilesCLB =
        CheckList("FilesCLB",
                  {"Write output file header", "Write output file column numbers", "Write warnings to output files",
                   "Query on output file overwrite", "Close file viewers on data device form close",
                   "Save working directory for each project", "Delete output files from incomplete model runs.",
                   "Allow read-only shared access to active data files"});
    auto* clearHistory = Named(new QPushButton(QStringLiteral("Clear File History")), "CFHB");
    // Acts at once and does not wait for the dialog to close.
    connect(clearHistory, &QPushButton::clicked, this, [this] {
        if (ClearFileHistory)
            ClearFileHistory();
    });
    PreferencesPageControl->addTab(MiscellaneousCLB, QStringLiteral("&Project"));
    PreferencesPageControl->addTab(StartupCLB, QStringLiteral("&Startup"));
    PreferencesPageControl->addTab(ShutdownCLB, QStringLiteral("S&hutdown"));
    PreferencesPageControl->addTab(SoundsCLB, QStringLiteral("S&ounds"));
    PreferencesPageControl->addTab(Column({FilesCLB, CatalogDiscGroup()}), QStringLiteral("&File I/O"));
    PreferencesPageControl->addTab(Column({clearHistory}), QStringLiteral("&Actions"));

    // Checking the query item clears "Always"; checking "Always" while the query is on is undone.
    connect(ShutdownCLB, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // With both rows checked it is always row 1 that gives way, whichever of the two was
        // clicked. Clearing it runs this handler a second time, but then row 1 is off, the
        // condition fails and the recursion ends.
        if (ShutdownCLB->row(item) <= 1 && Checked(ShutdownCLB, 0) && Checked(ShutdownCLB, 1))
            SetChecked(ShutdownCLB, 1, false);
    });
    connect(MiscellaneousCLB, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // The check box is created later, by AnemometerPage(), hence the null test. Its own
        // handler sets row 2 in return, which already has that state, so nothing further is
        // emitted.
        if (MiscellaneousCLB->row(item) == 2 && AddAnemometerCB != nullptr)
            AddAnemometerCB->setChecked(item->checkState() == Qt::Checked);
    });
    connect(FilesCLB, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // The same pairing for column numbers: row 1 here and DFCNCB, which FilesPages() creates
        // later.
        if (FilesCLB->row(item) == 1 && DFCNCB != nullptr)
            DFCNCB->setChecked(item->checkState() == Qt::Checked);
    });
}

// The order of the tabs matters here: CanClose() opens the map pages as tab 1 of this control.
void TEnvironmentOptionsForm::BuildDefaults(QTabWidget* pages)
{
    DefaultValuesPageControl = Named(new QTabWidget, "DefaultValuesPageControl");
    pages->addTab(DefaultValuesPageControl, QStringLiteral("&Default values"));

    auto* atmosphere = Named(new QTabWidget, "AtmospherePageControl");
    atmosphere->addTab(TracersPage(), QStringLiteral("&Tracers"));
    atmosphere->addTab(TemperaturePage(), QStringLiteral("T&emperature"));
    DefaultValuesPageControl->addTab(atmosphere, QStringLiteral("&Atmosphere"));

    MapPageControl = Named(new QTabWidget, "MapPageControl");
    MapPageControl->addTab(GridPage(), QStringLiteral("&Grid"));
    // Must stay tab 1 of the map pages, because CanClose() shows it by that index when Zo is
    // refused.
    MapPageControl->addTab(SurfacePage(), QStringLiteral("&Surface"));
    DefaultValuesPageControl->addTab(MapPageControl, QStringLiteral("  &Map"));

    auto* sensors = Named(new QTabWidget, "SensorsPageControl");
    sensors->addTab(AnemometerPage(), QStringLiteral("&Anemometer"));
    sensors->addTab(ConcentrationPage(), QStringLiteral("&Concentration"));
    sensors->addTab(new QWidget, QStringLiteral("&Pressure"));
    sensors->addTab(new QWidget, QStringLiteral("&Temperature"));
    DefaultValuesPageControl->addTab(sensors, QStringLiteral("&Sensors"));

    auto* sources = Named(new QTabWidget, "SourcesPageControl");
    sources->addTab(new QWidget, QStringLiteral("&Area sources"));
    sources->addTab(PointSourcesPage(), QStringLiteral("&Point sources"));
    DefaultValuesPageControl->addTab(sources, QStringLiteral("S&ources"));

    DefaultValuesPageControl->addTab(ModelsPages(), QStringLiteral("&Models"));
    DefaultValuesPageControl->addTab(FilesPages(), QStringLiteral(" &Files"));
    DefaultValuesPageControl->addTab(SimulationPage(), QStringLiteral("S&imulation"));
}

// Puts the choice of the default species above the editor for the adjustable gases. The editor
// works on the shared tracer tables directly, so what is committed here counts even before the
// dialog closes.
QWidget* TEnvironmentOptionsForm::TracersPage()
{
    SpeciesCB = Named(new QComboBox, "SpeciesCB");
    // Offers the tracers below FirstParticulateTracer in table order, so the list index is the
    // tracer index and can be stored as it is.
    for (int i = 0; i < FirstParticulateTracer; ++i)
        SpeciesCB->addItem(QString::fromStdString(TracerNames()[static_cast<std::size_t>(i)]));
    auto* species = new QGroupBox(QStringLiteral("Default initial tracer species"));
    (new QVBoxLayout(species))->addWidget(SpeciesCB);

    GasCB = Named(new QComboBox, "GasCB");
    for (int gas = 1; gas <= AdjustableGasCount; ++gas)
        GasCB->addItem(QStringLiteral("Gas %1").arg(gas));
    TNE = Named(new QLineEdit, "TNE");
    GWNE = NumberEdit("GWNE", {esPositiveDouble, 2, 3}, 0.0);
    auto* gases = new QGroupBox(QStringLiteral("Adjustable gas default values"));
    (new QVBoxLayout(gases))->addWidget(Row({GasCB, TNE, GWNE, Text("g/mol")}));

    connect(GasCB, &QComboBox::currentIndexChanged, this, [this](int index) { ShowGas(index); });
    // Writes the committed weight to the table entry of the gas chosen at that moment;
    // WriteAdjustableGases() saves it on closing.
    connect(GWNE, &TNumberEdit::OnValueUpdate, this, [this](TNumberEdit*, double value) {
        MolecularWeights()[static_cast<std::size_t>(FirstUserTracer + GasCB->currentIndex())] = value;
    });
    // Enter stores the name and selects it; it does not reach the dialog's default button.
    TNE->installEventFilter(this);
    return Column({species, gases});
}

// Watches the gas name field. A typed name reaches the tracer table only through this key press;
// leaving the field or closing the dialog does not store it.
bool TEnvironmentOptionsForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both keys are tested because Qt reports the main Enter key as Key_Return and the one on
        // the keypad as Key_Enter.
        if (watched == TNE && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // A tracer's name heads columns of output files: a character Latin-1 lacks is refused.
            if (!RefusedAsUnstorable(TNE, TNE->text()))
                TracerNames()[static_cast<std::size_t>(FirstUserTracer + GasCB->currentIndex())] =
                    TNE->text().toStdString();
            // Done for a refused name too: the table keeps the old name, and the selected text can
            // be typed over.
            TNE->selectAll();
            return true;
        }
    }
    // The base class must see the remaining events, or other filtering done by the dialog would
    // stop.
    return QDialog::eventFilter(watched, event);
}

// Takes the GasCB index, counted from 0, and shows that gas's weight and name from the shared
// tables. A combo box reports -1 when nothing is selected, which would address the entry before
// the first user tracer.
void TEnvironmentOptionsForm::ShowGas(int index)
{
    if (index < 0)
        return;
    const auto tracer = static_cast<std::size_t>(FirstUserTracer + index);
    GWNE->SetValue(MolecularWeights()[tracer]);
    TNE->setText(QString::fromStdString(TracerNames()[tracer]));
}

QWidget* TEnvironmentOptionsForm::CatalogDiscGroup()
{
    // The catalog disc: a folder of catalogs made elsewhere (a disc, a share), listed beside the local
    // ones and copied from with "Transfer from CD" in the catalog manager.
    auto* group = Named(new QGroupBox(QStringLiteral("Catalog disc")), "CatalogDiscGB");
    CDFolderEdit = Named(new QLineEdit, "CDFolderEdit");
    CDFolderEdit->setPlaceholderText(QStringLiteral("(none)"));
    auto* choose = Named(new QPushButton(QStringLiteral("...")), "CDFolderSB");
    choose->setToolTip(QStringLiteral("Choose the catalog disc folder"));
    // Makes the button just wide enough for the three dots plus 16 pixels, so that the folder
    // field gets the rest of the row.
    choose->setFixedWidth(choose->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    connect(choose, &QPushButton::clicked, this, [this] { CDFolderSBClick(); });
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(Text("Folder:"));
    auto* row = new QHBoxLayout;
    row->addWidget(CDFolderEdit, 1);
    row->addWidget(choose);
    layout->addLayout(row);
    return group;
}

// Runs a modal folder picker and puts the result into the edit, no further: the configuration
// changes when StoreSettings() runs. The picker lives on the stack and owns its widgets, so they
// go with it on return.
void TEnvironmentOptionsForm::CDFolderSBClick()
{
    QDialog picker(this);
    picker.setObjectName(QStringLiteral("CatalogDiscFolderForm"));
    picker.setWindowTitle(QStringLiteral("Catalog Disc Folder"));
    picker.resize(360, 320);
    auto* tree = Named(new TFolderTree(&picker), "DirLB");
    const std::string shown = CDFolderEdit->text().trimmed().toStdString();
    // An empty field starts the tree at the user's home folder.
    tree->SetFolder(shown.empty() ? QDir::homePath().toStdString() : shown);
    auto* ok = Named(new QPushButton(QStringLiteral("OK")), "OKButton");
    ok->setDefault(true);
    auto* cancel = Named(new QPushButton(QStringLiteral("Cancel")), "CancelButton");
    connect(ok, &QPushButton::clicked, &picker, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &picker, &QDialog::reject);
    auto* layout = new QVBoxLayout(&picker);
    layout->addWidget(tree, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The edit stays as it was when the picker is cancelled or no folder is chosen.
    if (picker.exec() != QDialog::Accepted || tree->Folder().empty())
        return;
    CDFolderEdit->setText(QString::fromStdString(tree->Folder()));
}

// The unit list converts the number as well as relabelling it. This relies on
// ShownTemperatureUnit, which remembers the unit the number in STNE is expressed in.
QWidget* TEnvironmentOptionsForm::TemperaturePage()
{
    STNE = NumberEdit("STNE", {esDouble, 1}, 20.0);
    STUCB = UnitList("STUCB", TemperatureUnits, 0);
    // The shown temperature follows the unit, so that the setting stays the same temperature.
    connect(STUCB, &QComboBox::currentIndexChanged, this, [this](int index) {
        // By now the list already holds the new index, so the old unit is known only from
        // ShownTemperatureUnit. 20 in C stays 20 celsius and is shown as 68 after a change to F,
        // or as 293.15 after a change to K.
        const double celsius =
            TemperatureToCelsius(STNE->GetValue(), TemperatureUnits[ShownTemperatureUnit].toStdString());
        ShownTemperatureUnit = index;
        STNE->SetValue(CelsiusToTemperatureUnit(celsius, TemperatureUnits[index].toStdString()));
    });
    return Column({Row({Text("Default screen temperature (1.5 m):"), STNE, STUCB})});
}

// Changing the scale unit does not convert the scale, unlike the temperature and Zo lists: 2 m
// becomes 2 km. The number and the unit index are stored as two separate settings.
QWidget* TEnvironmentOptionsForm::GridPage()
{
    // The minimum of 0.00001 keeps a scale of zero out.
    GridScaleNE = NumberEdit("GridScaleNE", {esPositiveDouble, 1, 3, 0.00001, true}, 2.0);
    GridScaleUnitsCB = UnitList("GridScaleUnitsCB", GridUnits, 1);
    // Whole pixels, and at least 2 of them between grid lines.
    GridSpacingNE = NumberEdit("GridSpacingNE", {esWhole, -1, -1, 2.0, true}, 20.0);
    OriginXNE = NumberEdit("OriginXNE", {esInteger}, 0.0);
    OriginYNE = NumberEdit("OriginYNE", {esInteger}, 0.0);
    return Column({Row({Text("Scale:"), GridScaleNE, GridScaleUnitsCB}),
                   Row({Text("Spacing:"), GridSpacingNE, Text("Pixels")}),
                   Row({Text("Origin:"), Text("X:"), OriginXNE, Text("Y:"), OriginYNE, Text("Pixels")})});
}

// Shows the default map colour and the default Zo. The chosen colour is kept in MapColor until
// StoreSettings() runs, because the label only displays it.
QWidget* TEnvironmentOptionsForm::SurfacePage()
{
    MSCP = Named(new QLabel, "MSCP");
    MSCP->setFrameShape(QFrame::Panel);
    MSCP->setMinimumSize(40, 20);
    MSCP->setAutoFillBackground(true);
    auto* colour = Named(new QPushButton(QStringLiteral("Colour...")), "MSCSB");
    connect(colour, &QPushButton::clicked, this, [this] {
        // The colour is picked through the open project's surface. Without a project, or with a
        // surface that is not a TMapSurface, the button does nothing.
        TProject* project = CurrentProject();
        auto* surface = project != nullptr ? dynamic_cast<TMapSurface*>(project->MapSurface) : nullptr;
        if (surface == nullptr)
            return;
        MapColor = surface->PickColor(true);
        // Red is in the lowest byte, then green, then blue. A MapColor of 0x0080FF gives
        // rgb(255,128,0).
        MSCP->setStyleSheet(QStringLiteral("background-color: rgb(%1,%2,%3)")
                                .arg(MapColor & 0xFF)
                                .arg((MapColor >> 8) & 0xFF)
                                .arg((MapColor >> 16) & 0xFF));
    });
    ZONE = NumberEdit("ZONE", {esPositiveDouble, 1, 6}, 1.0);
    // Index 2 of MicroLengthUnits is "cm", so the page starts out as 1 cm.
    ZUCB = UnitList("ZUCB", MicroLengthUnits, 2);
    connect(ZUCB, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Goes through metres, using the unit the number was shown in until now. 1 cm is 0.01 m,
        // which after a change to "mm" is shown as 0.01 / 0.001 = 10.
        const double metres = ZONE->GetValue() * LengthUnitFactor(MicroLengthUnits[ShownZoUnit].toStdString());
        ShownZoUnit = index;
        ZONE->SetValue(metres / LengthUnitFactor(MicroLengthUnits[index].toStdString()));
    });
    return Column({Row({MSCP, colour}), Row({Text("Default Zo:"), ZONE, ZUCB})});
}

// Height and speed are stored as typed, next to the index of their unit; changing a unit does not
// convert the number.
QWidget* TEnvironmentOptionsForm::AnemometerPage()
{
    SAHNE = NumberEdit("SAHNE", {esPositiveDouble, 2}, 10.0);
    SAHUCB = UnitList("SAHUCB", LengthUnits, 2);
    SASNE = NumberEdit("SASNE", {esPositiveDouble, 2}, 1.0);
    SASUCB = UnitList("SASUCB", SpeedUnits, 2);
    // Degrees on the page, radians in the settings; LoadSettings() and StoreSettings() convert.
    SAWDANE = NumberEdit("SAWDANE", {esDouble}, 0.0);
    SAWDANE->SetHasModulus(true);
    SAWDANE->SetModulus(359.99);
    AddAnemometerCB = Named(new QCheckBox(QStringLiteral("Automatically add standard anemometer to new projects")),
                            "AddAnemometerCB");
    // Keeps row 2 of the project preferences equal to this check box. The row's handler sets the
    // check box in return, which changes nothing and ends the exchange.
    connect(AddAnemometerCB, &QCheckBox::toggled, this, [this](bool on) { SetChecked(MiscellaneousCLB, 2, on); });
    return Column({Row({Text("Height:"), SAHNE, SAHUCB}), Row({Text("Speed:"), SASNE, SASUCB}),
                   Row({Text("Direction:"), SAWDANE, Text("\u00B0")}), AddAnemometerCB});
}

// Starts as ug per m^3. The volume list is shown only for real masses: "tons" at index 8 keeps it,
// "ppbv" at index 9 hides it.
QWidget* TEnvironmentOptionsForm::ConcentrationPage()
{
    ConcentrationNE = NumberEdit("ConcentrationNE", {esDouble, 2, 4}, 0.0);
    CMUCB = UnitList("CMUCB", MassUnits, 1);
    CVUCB = UnitList("CVUCB", PerVolumeUnits, 4);
    connect(CMUCB, &QComboBox::currentIndexChanged, this,
            [this](int index) { CVUCB->setVisible(index < FirstMixingRatioUnit); });
    return Column({Row({Text("Default concentration:"), ConcentrationNE, CMUCB, CVUCB})});
}

// The rate is one number with two unit lists, starting as 1 g/s (index 3 of MassUnits, index 1 of
// PerTimeUnits). Each of the three is stored on its own.
QWidget* TEnvironmentOptionsForm::PointSourcesPage()
{
    PSHNE = NumberEdit("PSHNE", {esPositiveDouble, 2}, 10.0);
    PSHUCB = UnitList("PSHUCB", LengthUnits, 2);
    PSERNE = NumberEdit("PSERNE", {esPositiveDouble, 2, 3}, 1.0);
    PSERMUCB = UnitList("PSERMUCB", MassUnits, 3);
    PSERTUCB = UnitList("PSERTUCB", PerTimeUnits, 1);
    return Column({Row({Text("Height:"), PSHNE, PSHUCB}), Row({Text("Emission rate:"), PSERNE, PSERMUCB, PSERTUCB})});
}

// Builds one page for each model plus one shared by both LS models. The button and row positions
// set here are the codes that LoadSettings() and StoreSettings() translate into settings.
QWidget* TEnvironmentOptionsForm::ModelsPages()
{
    ModelsPageControl = Named(new QTabWidget, "ModelsPageControl");

    BLSMParticleNE = NumberEdit("BLSMParticleNE", {esWhole, -1, -1, 100.0, true}, 50000.0);
    BLSMUTDCCB = Named(new QCheckBox(QStringLiteral("Use stored TD catalogs")), "BLSMUTDCCB");
    BLSMUSTDCCB = Named(new QCheckBox(QStringLiteral("Use standard TD catalogs")), "BLSMUSTDCCB");
    TDPRG = RadioGroup("TDPRG", QStringLiteral("Touchdown placement"),
                       {QStringLiteral("All available"), QStringLiteral("As required")});
    // Index 0, "User-defined", stands for DefaultUserTrackingDistance being true, so here the
    // first button is the "on" state. In TDPRG above it is the second button that stands for true.
    TDRG = RadioGroup("TDRG", QStringLiteral("Horizontal distance mode"),
                      {QStringLiteral("User-defined"), QStringLiteral("Minimum")});
    auto* tolerances = new QGroupBox(QStringLiteral("Tolerances"));
    auto* grid = new QGridLayout(tolerances);
    // The order of these names and captions must match the "tolerances" arrays in LoadSettings()
    // and StoreSettings(), which pair fields and settings by index.
    const char* names[6] = {"BLSMZsNE", "BLSMZoNE", "BLSMLNE", "BLSMSuNE", "BLSMSvNE", "BLSMSwNE"};
    const char* captions[6] = {"Zc:", "Zo: ", "L: ", "Su/u*: ", "Sv/u*: ", "Sw/u*: "};
    for (int i = 0; i < 6; ++i) {
        // The first tolerance may be zero; the other five have a minimum just above zero.
        Tolerance[i] = i == 0 ? NumberEdit(names[i], {esPositiveDouble, 2, 2, 0.0, true}, 0.0)
                              : NumberEdit(names[i], {esPositiveDouble, 1, 1, 0.00001, true}, 0.0);
        // Three tolerances to a column block, five grid cells to each: label, minus, number, plus
        // and percent. Index 4 gives row 1 and columns 5 to 9, the middle of the right-hand block.
        grid->addWidget(Text(captions[i]), i % 3, (i / 3) * 5);
        grid->addWidget(Text("-"), i % 3, (i / 3) * 5 + 1);
        grid->addWidget(Tolerance[i], i % 3, (i / 3) * 5 + 2);
        grid->addWidget(Text("+"), i % 3, (i / 3) * 5 + 3);
        grid->addWidget(Text("%"), i % 3, (i / 3) * 5 + 4);
    }
    ModelsPageControl->addTab(Column({Row({Text("Number of Particles:"), BLSMParticleNE}), BLSMUTDCCB, BLSMUSTDCCB,
                                      Row({TDPRG, TDRG}), tolerances}),
                              QStringLiteral("&Backward LS"));

    FLSMParticleNE = NumberEdit("FLSMParticleNE", {esWhole, -1, -1, 100.0, true}, 50000.0);
    CVRG = RadioGroup("CVRG", QStringLiteral("Collection volume"), {QStringLiteral("Fixed"), QStringLiteral("Scaled")});
    // Shared by the four box sizes and ratios, none of which may go below 0.001.
    const TEditStyle box{esPositiveDouble, 2, 3, 0.001, true};
    // The page shows whole heights and widths while the settings hold halves: 0.2 m here is a
    // FixedHalfHeight of 0.1. The ratios below are doubled in the same way.
    FHNE = NumberEdit("FHNE", box, 0.2);
    FWNE = NumberEdit("FWNE", box, 2.0);
    HRNE = NumberEdit("HRNE", box, 0.1);
    WRNE = NumberEdit("WRNE", box, 0.1);
    QWidget* fixed =
        Named(Column({Row({Text("Box height:"), FHNE, Text("m")}), Row({Text("Box width:"), FWNE, Text("m")})}), "FAP");
    QWidget* scaled =
        Named(Column({Row({Text("Box height ratio:"), HRNE}), Row({Text("Box width ratio:"), WRNE})}), "VAP");
    connect(Buttons(CVRG), &QButtonGroup::idToggled, this, [fixed, scaled](int index, bool on) {
        // A change of choice emits this signal twice, once for the button that goes off and once
        // for the one that goes on. Only the second carries the new index.
        if (!on)
            return;
        // Exactly one of the two panels is visible after this. LoadSettings() brings it about for
        // the first time when it checks a button of the group.
        fixed->setVisible(index == 0);
        scaled->setVisible(index != 0);
    });
    auto* reset = Named(new QPushButton(QStringLiteral("Reset")), "FLSMResetButton");
    // Otherwise the button would become the dialog's default while it has the focus, and Enter
    // would reset the page.
    reset->setAutoDefault(false);
    connect(reset, &QPushButton::clicked, this, &TEnvironmentOptionsForm::FLSMResetButtonClick);
    ModelsPageControl->addTab(
        Column({Row({Text("Number of Particles:"), FLSMParticleNE}), CVRG, fixed, scaled, Row({reset})}),
        QStringLiteral("&Forward LS"));

    LSRNRG = RadioGroup("LSRNRG", QStringLiteral("Default random number generation"),
                        {QStringLiteral("Just-in-time "), QStringLiteral("Precalculated ")});
    ModelsPageControl->addTab(Column({LSRNRG}), QStringLiteral("B&oth LS Models"));

    // The six rows follow the order of the "surface" array in LoadSettings() and are read back by
    // number in StoreSettings().
    MOSLMCLB = CheckList("MOSLMCLB",
                         {"Show data source information", "Display warning when non-valid parameters are reset",
                          "Calculate direction as average of all available data",
                          "Automatically select parameter data sources, as available",
                          "Automatically select direction data sources, as available",
                          "Automatically select statistics data sources, as available"});
    ModelsPageControl->addTab(MOSLMCLB, QStringLiteral("&Surface Layer"));
    return ModelsPageControl;
}

// Sets up the pages for input, output, camera and all files. The number format controls need the
// most care: two radio groups and an edit depend on each other through ApplyFormatChoice() and
// ApplyNumberFormatRules().
QWidget* TEnvironmentOptionsForm::FilesPages()
{
    FilesPageControl = Named(new QTabWidget, "FilesPageControl");

    TTE = Named(new QLineEdit(QStringLiteral("-9999")), "TTE");
    // Both buttons have the group box as parent, which makes them exclude each other. Only this
    // one is read when storing; the other stands for its opposite.
    SLRB = Named(new QRadioButton(QStringLiteral("Skip line if present")), "SLRB");
    ULRB = Named(new QRadioButton(QStringLiteral("Use last good value")), "ULRB");
    auto* missing = new QGroupBox(QStringLiteral("Default missing data"));
    auto* missingLayout = new QVBoxLayout(missing);
    missingLayout->addWidget(Row({Text("Tag:"), TTE}));
    missingLayout->addWidget(SLRB);
    missingLayout->addWidget(ULRB);
    SkipSymbolEdit = Named(new QLineEdit, "SkipSymbolEdit");
    ProcessSymbolEdit = Named(new QLineEdit, "ProcessSymbolEdit");
    auto* forced = new QGroupBox(QStringLiteral("Default forced line skip"));
    auto* forcedLayout = new QVBoxLayout(forced);
    forcedLayout->addWidget(Row({Text("Skip symbol:"), SkipSymbolEdit}));
    forcedLayout->addWidget(Row({Text("Process symbol:"), ProcessSymbolEdit}));
    FilesPageControl->addTab(Column({missing, forced}), QStringLiteral("&Input files"));

    // The buttons must stay in the order of ColumnDelimiters, which translates the chosen index
    // into a character.
    DelimeterRG = RadioGroup("DelimeterRG", QStringLiteral("Default column delimiter"),
                             {QStringLiteral("Space"), QStringLiteral("Tab"), QStringLiteral("Semi-colon"),
                              QStringLiteral("Comma"), QStringLiteral("Colon")});
    WriteToOutputCB = Named(new QCheckBox(QStringLiteral("Add in-line messages")), "WriteToOutputCB");
    DFCNCB = Named(new QCheckBox(QStringLiteral("Add column numbers")), "DFCNCB");
    // Keeps row 1 of the file preferences equal to this check box; the reverse direction is
    // connected in BuildPreferences().
    connect(DFCNCB, &QCheckBox::toggled, this, [this](bool on) { SetChecked(FilesCLB, 1, on); });
    AutoFormatRB = Named(new QRadioButton(QStringLiteral("Auto format")), "AutoFormatRB");
    FixedSFRB = Named(new QRadioButton(QStringLiteral("Fixed")), "FixedSFRB");
    SigFigNE = NumberEdit("SigFigNE", {esWhole, -1, -1, 1.0, true}, 4.0);
    SigFigNE->SetHasMaxValue(true);
    SigFigNE->SetMaxValue(20.0);
    // An empty, disabled edit that takes the place of the number whenever the significant figures
    // do not apply.
    BlankEdit = Named(new QLineEdit, "BlankEdit");
    BlankEdit->setEnabled(false);
    SigFigLabel = Named(new QLabel(QStringLiteral("Significant figures:")), "SigFigLabel");
    auto* sigFig = new QWidget;
    // Shows one of the two edits at a time in the same place. ApplyNumberFormatRules() finds this
    // layout through the parent of SigFigNE, so that edit has to remain a direct child of this
    // widget.
    auto* stack = new QStackedLayout(sigFig);
    stack->addWidget(SigFigNE);
    stack->addWidget(BlankEdit);
    auto* figures = new QGroupBox(QStringLiteral("Significant figures"));
    auto* figuresLayout = new QVBoxLayout(figures);
    figuresLayout->addWidget(AutoFormatRB);
    figuresLayout->addWidget(FixedSFRB);
    figuresLayout->addWidget(Row({SigFigLabel, sigFig}));
    GeneralNumberFormatRB = Named(new QRadioButton(QStringLiteral("General")), "GeneralNumberFormatRB");
    ScientificNumberFormatRB = Named(new QRadioButton(QStringLiteral("Scientific")), "ScientificNumberFormatRB");
    UnformattedRB = Named(new QRadioButton(QStringLiteral("None (raw data)")), "UnformattedRB");
    auto* format = new QGroupBox(QStringLiteral("Number format"));
    auto* formatLayout = new QVBoxLayout(format);
    formatLayout->addWidget(GeneralNumberFormatRB);
    formatLayout->addWidget(ScientificNumberFormatRB);
    formatLayout->addWidget(UnformattedRB);
    // Connected to clicked and not toggled, so it answers the user and not setChecked().
    // ApplyFormatChoice() can therefore change these buttons without being called again.
    for (QRadioButton* button : {AutoFormatRB, FixedSFRB})
        connect(button, &QRadioButton::clicked, this, [this] { ApplyNumberFormatRules(); });
    // These also listen to clicked, which is why LoadSettings() has to call ApplyFormatChoice()
    // itself after checking one of them.
    for (QRadioButton* button : {GeneralNumberFormatRB, ScientificNumberFormatRB, UnformattedRB})
        connect(button, &QRadioButton::clicked, this, [this] { ApplyFormatChoice(); });
    FilesPageControl->addTab(Column({DelimeterRG, WriteToOutputCB, DFCNCB, Row({format, figures})}),
                             QStringLiteral("&Output files"));

    AddProjectNameCB = Named(new QCheckBox(QStringLiteral("Add &project file name")), "AddProjectNameCB");
    AddTimeStampCB = Named(new QCheckBox(QStringLiteral("Add &time stamp")), "AddTimeStampCB");
    AddFileDataCB = Named(new QCheckBox(QStringLiteral("Add input file &data")), "AddFileDataCB");
    TopRB = Named(new QRadioButton(QStringLiteral("&Top")), "TopRB");
    BottomRB = Named(new QRadioButton(QStringLiteral("&Bottom")), "BottomRB");
    CameraLeftNE = NumberEdit("CameraLeftNE", {esInteger}, 10.0);
    auto* stamp = Named(new QGroupBox(QStringLiteral("Stamp &location")), "StampGB");
    (new QVBoxLayout(stamp))->addWidget(Row({TopRB, BottomRB, Text("X:"), CameraLeftNE}));
    HCB = Named(new QCheckBox(QStringLiteral("&Hide during simulation run")), "HCB");
    FTRG =
        RadioGroup("FTRG", QStringLiteral("&Output image file type"), {QStringLiteral("JPEG"), QStringLiteral("BMP")});
    FilesPageControl->addTab(Column({AddProjectNameCB, AddTimeStampCB, AddFileDataCB, stamp, HCB, FTRG}),
                             QStringLiteral("&Camera"));

    // The opposite of the setting: the box is checked when KeepConnections is false.
    ClearConnectionsCB =
        Named(new QCheckBox(QStringLiteral("Clear existing connections on file name change")), "ClearConnectionsCB");
    FilesPageControl->addTab(Column({ClearConnectionsCB}), QStringLiteral("&All files"));
    return FilesPageControl;
}

QWidget* TEnvironmentOptionsForm::SimulationPage()
{
    SLNE = NumberEdit("SLNE", {esWhole}, 10000.0);
    // The setting is a 32-bit integer: a larger number shows as the largest it can hold.
    SLNE->SetHasMaxValue(true);
    // A double holds 2147483647 exactly, so the conversion back to a 32-bit integer in
    // StoreSettings() stays within range at the limit.
    SLNE->SetMaxValue(static_cast<double>(std::numeric_limits<std::int32_t>::max()));
    auto* log = new QGroupBox(QStringLiteral("Log"));
    (new QVBoxLayout(log))->addWidget(Row({Text("Max. lines:"), SLNE}));
    return Column({log});
}

// Puts factory values into the controls of the forward model page only. The settings follow when
// the dialog closes.
void TEnvironmentOptionsForm::FLSMResetButtonClick()
{
    // Shown doubled, as the page shows the stored halves.
    const TForwardLSModelDefaults factory{};
    // The factory constant, not DefaultParticleNumber(), which StoreSettings() overwrites with the
    // user's own number.
    FLSMParticleNE->SetValue(TForwardLSModel::FactoryParticleNumber);
    SetItemIndex(CVRG, factory.FixedCollectionVolume ? 0 : 1);
    FHNE->SetValue(2.0 * factory.FixedHalfHeight);
    FWNE->SetValue(2.0 * factory.FixedHalfWidth);
    HRNE->SetValue(2.0 * factory.HalfHeightRatio);
    WRNE->SetValue(2.0 * factory.HalfWidthRatio);
}

// Derives what is enabled from the radio buttons. Raw data disables both figure buttons; otherwise
// both are enabled, and the number can be edited only when "Fixed" is checked. The enabled state
// is more than looks, because ApplyFormatChoice() reads it to learn what the format was before.
void TEnvironmentOptionsForm::ApplyNumberFormatRules()
{
    const bool unformatted = UnformattedRB->isChecked();
    AutoFormatRB->setEnabled(!unformatted);
    FixedSFRB->setEnabled(!unformatted);
    const bool fixed = FixedSFRB->isChecked() && !unformatted;
    SigFigNE->setEnabled(fixed);
    // The cast is not checked at run time: it holds because FilesPages() puts SigFigNE into a
    // stacked layout.
    static_cast<QStackedLayout*>(SigFigNE->parentWidget()->layout())
        ->setCurrentWidget(fixed ? static_cast<QWidget*>(SigFigNE) : BlankEdit);
    SigFigLabel->setEnabled(fixed);
}

// Remembers the choice between automatic and fixed figures while raw data is selected, and brings
// it back afterwards. With "Fixed" checked, choosing "None" sets RememberedFixed and clears both
// buttons; choosing "General" then checks "Fixed" again.
void TEnvironmentOptionsForm::ApplyFormatChoice()
{
    if (UnformattedRB->isChecked()) {
        // Still enabled means that a number format was in use until now. A second click on "None"
        // finds the button disabled and skips this block, which would otherwise record the cleared
        // buttons as the user's choice.
        if (AutoFormatRB->isEnabled()) {
            RememberedFixed = FixedSFRB->isChecked();
            // Radio buttons of one group cannot all be unchecked while exclusive.
            AutoFormatRB->setAutoExclusive(false);
            FixedSFRB->setAutoExclusive(false);
            AutoFormatRB->setChecked(false);
            FixedSFRB->setChecked(false);
            // Exclusiveness must come back, or both buttons could be checked together later on.
            AutoFormatRB->setAutoExclusive(true);
            FixedSFRB->setAutoExclusive(true);
        }
    } else if (!AutoFormatRB->isEnabled()) {
        (RememberedFixed ? FixedSFRB : AutoFormatRB)->setChecked(true);
    }
    // Must come last: it changes the enabled state that the tests above use as the record of the
    // former format.
    ApplyNumberFormatRules();
}

// Fills the controls from the current settings, once, during construction. Setting a control can
// run its handlers, so the unit lists that convert numbers are silenced, and dependent states that
// rely on a signal are also set directly where the signal might not come.
void TEnvironmentOptionsForm::LoadSettings()
{
    TProgramDefaults& d = Defaults();
    TConfiguration* configuration = Session().Program.Configuration;
    // Without a configuration hints count as on, while the other configuration options below count
    // as off.
    const bool showHints = configuration != nullptr ? configuration->ShowHints : true;
    SetChecked(MiscellaneousCLB, 0, d.ProjectStatus.WriteLog);
    SetChecked(MiscellaneousCLB, 1, showHints);
    SetChecked(MiscellaneousCLB, 2, d.Project.AddStandardAnemometer);
    SetChecked(MiscellaneousCLB, 3, configuration != nullptr && configuration->DialogsAtLastPosition);
    SetChecked(MiscellaneousCLB, 4, d.Project.AutoHideQueryInfo);
    SetChecked(StartupCLB, 0, d.MainForm.ShowObjectList);
    SetChecked(StartupCLB, 1, d.MainForm.ShowMapOverview);
    SetChecked(StartupCLB, 2, configuration != nullptr && configuration->ShowSplash);
    SetChecked(StartupCLB, 3, configuration != nullptr && configuration->LoadLastActiveFile);
    // Mode 1 checks the query row and mode 0 the "Always" row. Another value, such as the 2 that
    // StoreSettings() writes, leaves both clear.
    SetChecked(ShutdownCLB, 0, d.CatalogManager.ExitMode == 1);
    SetChecked(ShutdownCLB, 1, d.CatalogManager.ExitMode == 0);
    SetChecked(SoundsCLB, 0, Session().Program.Sound.OnStep);
    SetChecked(SoundsCLB, 1, Session().Program.Sound.OnDone);
    SetChecked(SoundsCLB, 2, d.InputDataFile.BeepOnBadData);
    // In the order of the FilesCLB rows, and the same order as the pointers in StoreSettings().
    const bool files[8] = {d.DataLogger.WriteHeader,
                           d.DataLogger.WriteColumnNumbers,
                           d.DataLogger.WriteWarnings,
                           d.SensorPlatform.QueryOverwrite,
                           d.FileDataDevice.CloseFileViewers,
                           d.MainForm.SaveWorkingFolders,
                           d.DataLogger.DeleteIncompleteOutput,
                           d.FileDataDevice.SharedReadAccess};
    for (int i = 0; i < 8; ++i)
        SetChecked(FilesCLB, i, files[i]);
    CDFolderEdit->setText(configuration != nullptr ? QString::fromStdString(configuration->ExtraCatalogFolder)
                                                   : QString());

    // A species at or beyond the first particulate is not in the list, so the first tracer is
    // shown instead.
    SpeciesCB->setCurrentIndex(d.Tracer.Species < FirstParticulateTracer ? d.Tracer.Species : 0);
    // Set before the number is converted below, since this is the unit it will be shown in. An
    // index outside the three units falls back to C.
    ShownTemperatureUnit = d.TemperatureField.TemperatureUnits < 3 ? d.TemperatureField.TemperatureUnits : 0;
    {
        // Keeps the unit handler from converting the number that still stands in the edit; the
        // right one is set just below.
        const QSignalBlocker block(STUCB);
        STUCB->setCurrentIndex(ShownTemperatureUnit);
    }
    // The setting is in celsius whatever the shown unit is: 20 with unit F shows 68.
    STNE->SetValue(CelsiusToTemperatureUnit(d.TemperatureField.ScreenTemperature,
                                            TemperatureUnits[ShownTemperatureUnit].toStdString()));
    GridScaleNE->SetValue(d.MapGrid.Scale);
    GridScaleUnitsCB->setCurrentIndex(d.MapGrid.Units < GridUnits.size() ? d.MapGrid.Units : 1);
    GridSpacingNE->SetValue(d.MapGrid.Spacing);
    OriginXNE->SetValue(d.MapGrid.OriginX);
    OriginYNE->SetValue(d.MapGrid.OriginY);
    MapColor = static_cast<unsigned>(d.MapSurface.Color);
    MSCP->setStyleSheet(QStringLiteral("background-color: rgb(%1,%2,%3)")
                            .arg(MapColor & 0xFF)
                            .arg((MapColor >> 8) & 0xFF)
                            .arg((MapColor >> 16) & 0xFF));
    // An unknown unit index falls back to 2, which is centimetres in this list.
    ShownZoUnit = d.MapSurface.ZoUnits < MicroLengthUnits.size() ? d.MapSurface.ZoUnits : 2;
    {
        const QSignalBlocker block(ZUCB);
        ZUCB->setCurrentIndex(ShownZoUnit);
    }
    // The setting is in metres: 0.01 with the unit "cm" shows 1.
    ZONE->SetValue(d.MapSurface.Zo / LengthUnitFactor(MicroLengthUnits[ShownZoUnit].toStdString()));

    SAHNE->SetValue(d.Anemometer.Height);
    SAHUCB->setCurrentIndex(d.Anemometer.HeightUnits);
    SASNE->SetValue(d.Anemometer.WindSpeed);
    SASUCB->setCurrentIndex(d.Anemometer.WindSpeedUnits);
    // From radians to degrees: Pi / 2 shows 90.
    SAWDANE->SetValue(d.Anemometer.WindDirection * 180.0 / Pi);
    AddAnemometerCB->setChecked(d.Project.AddStandardAnemometer);
    ConcentrationNE->SetValue(d.ConcentrationSensor.Concentration);
    CMUCB->setCurrentIndex(d.ConcentrationSensor.MassUnits);
    CVUCB->setCurrentIndex(d.ConcentrationSensor.VolumeUnits);
    // Set directly because the list emits no change signal when the stored unit is the one it
    // already shows.
    CVUCB->setVisible(CMUCB->currentIndex() < FirstMixingRatioUnit);
    PSHNE->SetValue(d.PointSource.ReleaseHeight);
    PSHUCB->setCurrentIndex(d.PointSource.HeightUnits);
    PSERNE->SetValue(d.PointSource.EmissionRate);
    PSERMUCB->setCurrentIndex(d.PointSource.MassUnits);
    PSERTUCB->setCurrentIndex(d.PointSource.TimeUnits);

    const TBackwardLSModelDefaults& b = d.BackwardLSModel;
    BLSMParticleNE->SetValue(b.ParticleNumber);
    BLSMUTDCCB->setChecked(b.UseStoredCatalogs);
    BLSMUSTDCCB->setChecked(b.UseStandardCatalogs);
    // The two backward choices shown as radio buttons are kept with the session's program state,
    // not in the defaults structure read above.
    SetItemIndex(TDPRG, Session().Program.BackwardLS.DefaultPlaceAsRequired ? 1 : 0);
    SetItemIndex(TDRG, Session().Program.BackwardLS.DefaultUserTrackingDistance ? 0 : 1);
    // In the order of the Tolerance edits. The settings are fractions and the page shows percent:
    // 0.1 shows 10.
    const double tolerances[6] = {b.ZcTolerance,     b.ZoTolerance,     b.LTolerance,
                                  b.SigmaUTolerance, b.SigmaVTolerance, b.SigmaWTolerance};
    for (int i = 0; i < 6; ++i)
        Tolerance[i]->SetValue(tolerances[i] * 100.0);
    const TForwardLSModelDefaults& f = d.ForwardLSModel;
    // The particle number is held by the model class and not in the defaults structure that
    // supplies the rest of this page.
    FLSMParticleNE->SetValue(TForwardLSModel::DefaultParticleNumber());
    SetItemIndex(CVRG, f.FixedCollectionVolume ? 0 : 1);
    // The settings are halves and the page shows whole sizes, so the four values are doubled here
    // and halved again in StoreSettings().
    FHNE->SetValue(f.FixedHalfHeight * 2.0);
    FWNE->SetValue(f.FixedHalfWidth * 2.0);
    HRNE->SetValue(f.HalfHeightRatio * 2.0);
    WRNE->SetValue(f.HalfWidthRatio * 2.0);
    SetItemIndex(LSRNRG, d.LSModel.PrecalculatedRandomNumbers ? 1 : 0);
    const TSurfaceLayerModelDefaults& s = d.SurfaceLayerModel;
    // In the order of the MOSLMCLB rows. The three automatic sources are numbers, and any value
    // but zero counts as checked.
    const bool surface[6] = {s.ShowDataSourceInfo,        s.ShowResetNotice,           s.AverageDirection,
                             s.AutoParameterSources != 0, s.AutoDirectionSources != 0, s.AutoStatisticsSources != 0};
    for (int i = 0; i < 6; ++i)
        SetChecked(MOSLMCLB, i, surface[i]);

    const TInputDataFileDefaults& in = d.InputDataFile;
    TTE->setText(QString::fromStdString(in.MissingDataTag));
    (in.SkipLineOnMissingData ? SLRB : ULRB)->setChecked(true);
    // An empty symbol shows as "1" for skipping and as "0" for processing. StoreSettings() makes
    // the same replacement, so an emptied field comes back as its standard symbol.
    SkipSymbolEdit->setText(QString::fromStdString(in.ForcedSkipSymbol.empty() ? "1" : in.ForcedSkipSymbol));
    ProcessSymbolEdit->setText(QString::fromStdString(in.ForcedProcessSymbol.empty() ? "0" : in.ForcedProcessSymbol));
    // A stored character that is not in the table leaves this at 0, the space.
    int delimiter = 0;
    for (int i = 0; i < 5; ++i)
        if (ColumnDelimiters[i] == d.FileDataDevice.ColumnDelimiter)
            delimiter = i;
    SetItemIndex(DelimeterRG, delimiter);
    const TDataLoggerDefaults& log = d.DataLogger;
    WriteToOutputCB->setChecked(log.InLineMessages);
    DFCNCB->setChecked(log.WriteColumnNumbers);
    (log.FixedSignificantFigures ? FixedSFRB : AutoFormatRB)->setChecked(true);
    RememberedFixed = log.FixedSignificantFigures;
    SigFigNE->SetValue(log.SignificantFigures);
    (log.NumberFormat == 1       ? ScientificNumberFormatRB
         : log.NumberFormat == 3 ? UnformattedRB
                                 : GeneralNumberFormatRB)
        ->setChecked(true);
    // Follows the setting of both radio groups, because it reads them. If raw data is stored, the
    // buttons are still enabled here, so the figure choice just loaded is remembered and then
    // cleared.
    ApplyFormatChoice();

    const TCameraDefaults& c = d.Camera;
    AddProjectNameCB->setChecked(c.StampFileName);
    AddTimeStampCB->setChecked(c.StampTime);
    AddFileDataCB->setChecked(c.StampFileData);
    (c.StampAtBottom ? BottomRB : TopRB)->setChecked(true);
    CameraLeftNE->SetValue(c.StampLeft);
    HCB->setChecked(c.HideDuringRun);
    SetItemIndex(FTRG, c.FileType == 1 ? 1 : 0);
    ClearConnectionsCB->setChecked(!d.FileDataDevice.KeepConnections);
    SLNE->SetValue(d.ProjectStatus.MaxLines);
}

// Tells whether the input may be stored, and shows the user what is wrong if not. The texts are
// checked first, then Zo. done() must have committed the edits before, as this reads their values.
bool TEnvironmentOptionsForm::CanClose()
{
    // The marks of input data files are kept in projects, whose text is Latin-1.
    for (QLineEdit* edit : {TTE, SkipSymbolEdit, ProcessSymbolEdit})
        if (RefusedAsUnstorable(edit, edit->text()))
            return false;
    // The limit is checked in metres, so the number is converted from the unit it is shown in: 20
    // cm becomes 0.2 m, which is above the 15 cm of the message.
    const double metres = ZONE->GetValue() * LengthUnitFactor(MicroLengthUnits[ShownZoUnit].toStdString());
    if (!TGroundSurface::ZoAboveLimit(metres, false))
        return true;
    CurrentPrompter().MessageBox("Maximum default Zo is 15 cm.", ErrorCaption, Prompter::Buttons::OK,
                                 Prompter::Icon::Error);
    // Brings the field into sight by opening the tabs from the outside in: default values, map,
    // surface. The three indexes depend on the order in which the Build methods add the tabs.
    MainPageControl->setCurrentIndex(1);
    DefaultValuesPageControl->setCurrentIndex(1);
    MapPageControl->setCurrentIndex(1);
    // Replaces the number by the permitted value, converted back to the unit on show.
    ZONE->SetValue(TGroundSurface::ZoWithinLimit(metres, false) /
                   LengthUnitFactor(MicroLengthUnits[ShownZoUnit].toStdString()));
    ZONE->setFocus();
    return false;
}

// Every way of ending the dialog passes through here, since accept() and reject() both call
// done(). The result is not examined, so Escape and the window's close button store the settings
// just as "Close" does.
void TEnvironmentOptionsForm::done(int result)
{
    // An edit being typed in commits its value when it loses the focus.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    setFocus();
    // Returning without calling the base class keeps the dialog open with the user's input in it.
    if (!CanClose())
        return;
    // Before the base call, so that the settings are in place when exec() returns to the caller.
    StoreSettings();
    QDialog::done(result);
}

// The counterpart of LoadSettings(): each conversion made there is reversed here. It also carries
// some choices on to objects in use, namely the catalog folder and the surface-layer model of the
// open project.
void TEnvironmentOptionsForm::StoreSettings()
{
    TProgramDefaults& d = Defaults();
    TConfiguration* configuration = Session().Program.Configuration;
    d.ProjectStatus.WriteLog = Checked(MiscellaneousCLB, 0);
    d.Project.AddStandardAnemometer = Checked(MiscellaneousCLB, 2);
    d.Project.AutoHideQueryInfo = Checked(MiscellaneousCLB, 4);
    d.MainForm.ShowObjectList = Checked(StartupCLB, 0);
    d.MainForm.ShowMapOverview = Checked(StartupCLB, 1);
    // Without a configuration these choices have no place to go and are dropped.
    if (configuration != nullptr) {
        configuration->SetShowHints(Checked(MiscellaneousCLB, 1));
        configuration->DialogsAtLastPosition = Checked(MiscellaneousCLB, 3);
        configuration->ShowSplash = Checked(StartupCLB, 2);
        configuration->LoadLastActiveFile = Checked(StartupCLB, 3);
    }
    // Row 0 decides first, then row 1; with neither checked the mode is 2.
    d.CatalogManager.ExitMode = Checked(ShutdownCLB, 0) ? 1 : Checked(ShutdownCLB, 1) ? 0 : 2;
    Session().Program.Sound.OnStep = Checked(SoundsCLB, 0);
    Session().Program.Sound.OnDone = Checked(SoundsCLB, 1);
    d.InputDataFile.BeepOnBadData = Checked(SoundsCLB, 2);
    // Pointers in the order of the FilesCLB rows, so that the loop below can assign by row number.
    bool* files[8] = {&d.DataLogger.WriteHeader,
                      &d.DataLogger.WriteColumnNumbers,
                      &d.DataLogger.WriteWarnings,
                      &d.SensorPlatform.QueryOverwrite,
                      &d.FileDataDevice.CloseFileViewers,
                      &d.MainForm.SaveWorkingFolders,
                      &d.DataLogger.DeleteIncompleteOutput,
                      &d.FileDataDevice.SharedReadAccess};
    for (int i = 0; i < 8; ++i)
        *files[i] = Checked(FilesCLB, i);
    // Acts only on a changed folder, which spares a rescan each time the dialog closes. Spaces
    // around the name are dropped before the comparison.
    if (const std::string folder = CDFolderEdit->text().trimmed().toStdString();
        configuration != nullptr && folder != configuration->ExtraCatalogFolder) {
        // The catalog manager lists the new folder's catalogs at once, as it did the old one's at start.
        configuration->ExtraCatalogFolder = folder;
        configuration->FindCDCatalogFolder();
        // The catalog manager need not exist. The rescan comes after the configuration has taken
        // the new folder.
        if (TCatalogManager* catalogs = CurrentCatalogManager())
            catalogs->RescanCDCatalogs();
    }

    // A list without a selection gives -1, which would turn into 255 in the unsigned byte.
    d.Tracer.Species = static_cast<std::uint8_t>(std::max(0, SpeciesCB->currentIndex()));
    d.TemperatureField.TemperatureUnits = static_cast<std::uint8_t>(ShownTemperatureUnit);
    // Stored in celsius whatever unit is shown, while the unit itself is kept apart: 68 with unit
    // F is stored as 20.
    d.TemperatureField.ScreenTemperature =
        TemperatureToCelsius(STNE->GetValue(), TemperatureUnits[ShownTemperatureUnit].toStdString());
    d.MapGrid.Scale = GridScaleNE->GetValue();
    d.MapGrid.Units = static_cast<std::uint8_t>(GridScaleUnitsCB->currentIndex());
    d.MapGrid.Spacing = static_cast<std::int32_t>(GridSpacingNE->GetValue());
    d.MapGrid.OriginX = static_cast<std::int32_t>(OriginXNE->GetValue());
    d.MapGrid.OriginY = static_cast<std::int32_t>(OriginYNE->GetValue());
    d.MapSurface.Color = static_cast<std::int32_t>(MapColor);
    d.MapSurface.ZoUnits = static_cast<std::uint8_t>(ShownZoUnit);
    // Back to metres from the shown unit: 1 with "cm" is stored as 0.01.
    d.MapSurface.Zo = ZONE->GetValue() * LengthUnitFactor(MicroLengthUnits[ShownZoUnit].toStdString());

    d.Anemometer.Height = SAHNE->GetValue();
    d.Anemometer.HeightUnits = static_cast<std::uint8_t>(SAHUCB->currentIndex());
    d.Anemometer.WindSpeed = SASNE->GetValue();
    d.Anemometer.WindSpeedUnits = static_cast<std::uint8_t>(SASUCB->currentIndex());
    // From degrees to radians: 180 is stored as Pi.
    d.Anemometer.WindDirection = SAWDANE->GetValue() * Pi / 180.0;
    d.ConcentrationSensor.Concentration = ConcentrationNE->GetValue();
    d.ConcentrationSensor.MassUnits = static_cast<std::uint8_t>(CMUCB->currentIndex());
    // Stored even while the list is hidden for a mixing ratio, so the volume unit is still there
    // when a mass unit is chosen again.
    d.ConcentrationSensor.VolumeUnits = static_cast<std::uint8_t>(CVUCB->currentIndex());
    d.PointSource.ReleaseHeight = PSHNE->GetValue();
    d.PointSource.HeightUnits = static_cast<std::uint8_t>(PSHUCB->currentIndex());
    d.PointSource.EmissionRate = PSERNE->GetValue();
    d.PointSource.MassUnits = static_cast<std::uint8_t>(PSERMUCB->currentIndex());
    d.PointSource.TimeUnits = static_cast<std::uint8_t>(PSERTUCB->currentIndex());

    TBackwardLSModelDefaults& b = d.BackwardLSModel;
    b.ParticleNumber = static_cast<std::int32_t>(BLSMParticleNE->GetValue());
    b.UseStoredCatalogs = BLSMUTDCCB->isChecked();
    b.UseStandardCatalogs = BLSMUSTDCCB->isChecked();
    Session().Program.BackwardLS.DefaultPlaceAsRequired = ItemIndex(TDPRG) == 1;
    Session().Program.BackwardLS.DefaultUserTrackingDistance = ItemIndex(TDRG) == 0;
    // In the order of the Tolerance edits. The loop turns percent into fractions, so 10 is stored
    // as 0.1.
    double* tolerances[6] = {&b.ZcTolerance,     &b.ZoTolerance,     &b.LTolerance,
                             &b.SigmaUTolerance, &b.SigmaVTolerance, &b.SigmaWTolerance};
    for (int i = 0; i < 6; ++i)
        *tolerances[i] = Tolerance[i]->GetValue() * 0.01;
    TForwardLSModelDefaults& f = d.ForwardLSModel;
    // The function returns a reference, and the assignment changes the number held by the model
    // class.
    TForwardLSModel::DefaultParticleNumber() = static_cast<std::int32_t>(FLSMParticleNE->GetValue());
    f.FixedCollectionVolume = ItemIndex(CVRG) == 0;
    // Half of what the page shows: a box height of 0.2 m is stored as 0.1.
    f.FixedHalfHeight = FHNE->GetValue() * 0.5;
    f.FixedHalfWidth = FWNE->GetValue() * 0.5;
    f.HalfHeightRatio = HRNE->GetValue() * 0.5;
    f.HalfWidthRatio = WRNE->GetValue() * 0.5;
    d.LSModel.PrecalculatedRandomNumbers = ItemIndex(LSRNRG) == 1;
    TSurfaceLayerModelDefaults& s = d.SurfaceLayerModel;
    s.ShowDataSourceInfo = Checked(MOSLMCLB, 0);
    s.ShowResetNotice = Checked(MOSLMCLB, 1);
    s.AverageDirection = Checked(MOSLMCLB, 2);
    s.AutoParameterSources = Checked(MOSLMCLB, 3) ? 1 : 0;
    s.AutoDirectionSources = Checked(MOSLMCLB, 4) ? 1 : 0;
    s.AutoStatisticsSources = Checked(MOSLMCLB, 5) ? 1 : 0;
    // Changes the open project's model as well, so that these choices do not wait for the next
    // project.
    if (TMOSurfaceLayerModel* model = ProjectSurfaceLayerModel()) {
        model->ShowDataSources = s.ShowDataSourceInfo;
        model->SetAverageDirection(s.AverageDirection);
        model->SetAutoParameterSources(s.AutoParameterSources != 0);
        model->SetAutoDirectionSources(s.AutoDirectionSources != 0);
        model->SetAutoStatisticsSources(s.AutoStatisticsSources != 0);
    }

    TInputDataFileDefaults& in = d.InputDataFile;
    in.MissingDataTag = TTE->text().toStdString();
    in.SkipLineOnMissingData = SLRB->isChecked();
    in.ForcedSkipSymbol = SkipSymbolEdit->text().isEmpty() ? "1" : SkipSymbolEdit->text().toStdString();
    in.ForcedProcessSymbol = ProcessSymbolEdit->text().isEmpty() ? "0" : ProcessSymbolEdit->text().toStdString();
    const int delimiter = ItemIndex(DelimeterRG);
    // The range check also covers -1, when no button is checked, and gives the space.
    d.FileDataDevice.ColumnDelimiter = ColumnDelimiters[delimiter >= 0 && delimiter < 5 ? delimiter : 0];
    TDataLoggerDefaults& log = d.DataLogger;
    log.InLineMessages = WriteToOutputCB->isChecked();
    // While raw data is chosen both figure buttons are unchecked, so reading them would lose a
    // choice of "Fixed". The remembered one is stored instead.
    log.FixedSignificantFigures = UnformattedRB->isChecked() ? RememberedFixed : FixedSFRB->isChecked();
    log.SignificantFigures = static_cast<std::int32_t>(SigFigNE->GetValue());
    // 1 is scientific, 3 is raw data and 0 is general. LoadSettings() shows other values as
    // general.
    log.NumberFormat = ScientificNumberFormatRB->isChecked() ? 1 : UnformattedRB->isChecked() ? 3 : 0;

    TCameraDefaults& c = d.Camera;
    c.StampFileName = AddProjectNameCB->isChecked();
    c.StampTime = AddTimeStampCB->isChecked();
    c.StampFileData = AddFileDataCB->isChecked();
    c.StampAtBottom = BottomRB->isChecked();
    c.StampLeft = static_cast<std::int32_t>(CameraLeftNE->GetValue());
    c.HideDuringRun = HCB->isChecked();
    c.FileType = static_cast<std::uint8_t>(ItemIndex(FTRG) == 1 ? 1 : 0);
    d.FileDataDevice.KeepConnections = !ClearConnectionsCB->isChecked();
    d.ProjectStatus.MaxLines = static_cast<std::int32_t>(SLNE->GetValue());

    // Reached only when the dialog really closes. The tabs nested inside the atmosphere, map,
    // sensor and source pages are not remembered.
    TRememberedPages& pages = RememberedPages();
    pages.Main = MainPageControl->currentIndex();
    pages.Preferences = PreferencesPageControl->currentIndex();
    pages.DefaultValues = DefaultValuesPageControl->currentIndex();
    pages.Files = FilesPageControl->currentIndex();
    pages.Models = ModelsPageControl->currentIndex();
    // The gas tables were edited directly while the dialog was open, so all that remains is to
    // save them to the settings store.
    WriteAdjustableGases();
}
