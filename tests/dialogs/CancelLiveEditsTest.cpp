// Every dialog that changes its objects while it is open (the map shows the change at once): the user
// opens it on a saved project, makes those changes, and leaves by Cancel or by Escape. Opening changes
// nothing, and leaving puts everything back: the project saves to the same bytes as before and still
// reads as unmodified.
#include "DialogFixtures.h"
#include "NodeTableCommands.h"
#include "SavedBytes.h"
#include "ScratchFiles.h"

#include "dialogs/StyleQuestions.h"
#include "dialogs/TAtmosphereDataForm.h"
#include "dialogs/TCameraDataForm.h"
#include "dialogs/TColorDataForm.h"
#include "dialogs/TConcentrationSensorDataForm.h"
#include "dialogs/TContourPlotDataForm.h"
#include "dialogs/TFLSMDataForm.h"
#include "dialogs/TIHFSensorDataForm.h"
#include "dialogs/TImportedImageDataForm.h"
#include "dialogs/TInstrumentPlatformDataForm.h"
#include "dialogs/TLocationLabelDataForm.h"
#include "dialogs/TMOSurfaceLayerModelForm.h"
#include "dialogs/TMapGridDataForm.h"
#include "dialogs/TMapSurfaceDataForm.h"
#include "dialogs/TMultimeterForm.h"
#include "dialogs/TMultiplePointSourceDataForm.h"
#include "dialogs/TPathSensorDataForm.h"
#include "dialogs/TPointSourceDataForm.h"
#include "dialogs/TProfileDataForm.h"
#include "dialogs/TRadioGroup.h"
#include "dialogs/TSensorDataForm.h"
#include "dialogs/TSonicAnemometerDataForm.h"
#include "dialogs/TStandardAnemometerDataForm.h"
#include "dialogs/TTransectPlotDataForm.h"
#include "dialogs/TVerticalPlotDataForm.h"
#include "devices/TCamera.h"
#include "devices/TMultiMeter.h"
#include "atmosphere/TConcentrationField.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "dispersion/TForwardLSModel.h"
#include "dispersion/TPointSource.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TLocationLabel.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TTextBox.h"
#include "platforms/TContourPlot.h"
#include "platforms/TCrossSectionPlot.h"
#include "platforms/TIHFSensor.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TLaser.h"
#include "platforms/TLinePlatform.h"
#include "platforms/TMultiPathPlatform.h"
#include "platforms/TMultiPathSensor.h"
#include "platforms/TMultiPointPlatform.h"
#include "platforms/TMultiPointSensor.h"
#include "platforms/TProfilePlatform.h"
#include "platforms/TProfilePlot.h"
#include "platforms/TSectionPlatform.h"
#include "platforms/TTransectPlot.h"
#include "project/TProjectFile.h"
#include "project/TracerIndices.h"
#include "sensors/TAnemometer.h"
#include "sensors/TSonicAnemometer.h"
#include "shapes/ImagePicture.h"
#include "shapes/TImportedImage.h"
#include "shapes/TMapSurface.h"
#include "shapes/TRectangle.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include <fstream>
#include <functional>
#include <utility>

using namespace vortisan::test;

namespace cancel_live_edits {

// Runs a table of dialog scenarios through one parameterized test. A row makes an object in the
// fixture's project, builds a dialog on it and edits through the dialog's controls; the test
// compares the saved bytes and the modified mark around that, once leaving by Escape and once by
// the other way out. Both passes use the same project, so what a row makes in the first is still
// there in the second. The small templates and helpers turn the generic object pointer into the
// type a form needs and drive controls by name. The fixture fixes the save date and answers the
// font and colour questions, so that nothing waits for input and equal projects give equal bytes.
template <class T> T* As(TMapObject* object)
{
    // The cast is checked at run time and gives null for an object of another type. Callers use
    // the result unchecked, so the Make and Form of a row must agree on the type.
    return dynamic_cast<T*>(object);
}

// Each call makes a tower of its own, so two calls give two sensors on two platforms. The sensor
// is returned, not the tower, because the sensor is what the dialogs open on.
TMapObject* OnTower(TProject* project, uint8_t kind)
{
    auto* tower = new TInstrumentTower(project, TPoint{300, 300});
    return CreateSensorOfKind(kind, tower->GetPlatform(), 0);
}

std::string PictureFile()
{
    // The static is initialised on the first call only, so the bitmap is requested once and both
    // image rows, in both passes, share its path.
    static const std::string path = WhiteBitmapFile("cancel-live-edits.bmp");
    return path;
}

// A typed number committed with Enter, as the user leaves a field that acts at once.
void EnterNumber(QWidget* form, const char* name, const QString& text)
{
    EnterInto(form, name, text);
}

// The index goes to the group's Button(). The click is sent as mouse events, and the short wait
// runs the event loop so that queued work is done before the next step of the edit.
void ClickRadio(QWidget* form, const char* group, int button)
{
    QTest::mouseClick(FindControl<TRadioGroup>(form, group)->Button(button), Qt::LeftButton);
    QTest::qWait(1);
}

// The page index counts from 0, so page 3 is the fourth tab. The wait lets the events of the page
// change run before a control on that page is used.
void ShowPage(QWidget* form, int page)
{
    FindControl<QTabWidget>(form, "PageControl")->setCurrentIndex(page);
    QTest::qWait(1);
}

// A chain sensor of four nodes with its platform, and the node command chosen from the node table's
// popup on the second node, as the user chooses it.
template <class Chain> TMapObject* NewChainOfFour(TProject* project)
{
    // The y values alternate between 200 and 210, so no inner node lies on the straight line
    // between its neighbours, and taking one out changes the drawn path as well as the node count.
    return new Chain(project, {TPoint{100, 200}, TPoint{140, 210}, TPoint{180, 200}, TPoint{220, 210}}, true);
}

// Gives a row a form factory for chain sensors. The flag is captured by value because the returned
// function outlives this call inside the static table; the rows pass true for the multi-path
// sensor and false for the multi-point one.
template <class Chain> std::function<std::unique_ptr<QDialog>(TMapObject*)> ChainForm(bool pathItems)
{
    return [pathItems](TMapObject* object) -> std::unique_ptr<QDialog> {
        auto* chain = As<Chain>(object);
        return std::make_unique<TPathSensorDataForm>(nullptr, chain, chain->GetPlatform(), pathItems);
    };
}

void ChooseNodeCommand(QWidget* form, const char* command)
{
    // The full qualification is needed: this function's own name hides the test helper's, so an
    // unqualified call with three arguments would not compile. Node rows count from 0, so 1 is the
    // second node.
    vortisan::test::ChooseNodeCommand(form, command, 1);
}

// A point source outside every group whose display flag is `show`: it had been in a group, where the
// flag was set, and left it.
TMapObject* UngroupedSource(TProject* project, bool show)
{
    auto* source = new TPointSource(project, TPoint{200, 200}, uint8_t{0});
    // The flag is set while the index is non-zero, and the index goes back to 0 last. The 7
    // differs from the groups typed in the rows that use this source, 3 and 5.
    source->SetGroupIndex(7);
    source->SetShowGroupIndex(show);
    source->SetGroupIndex(0);
    return source;
}

// One dialog: the objects it edits, the dialog on them, and what the user does while it is open.
struct TLiveRow
{
    // Labels the failure trace and, stripped to letters and digits, names the test. Two rows on
    // the same dialog therefore need different words in brackets, not just different punctuation.
    const char* Dialog;
    // Runs once per pass in the same project, so it must cope with what its first run left there.
    // It must not return null, and the object has to be of the type that Form casts to.
    std::function<TMapObject*(TProject*)> Make;
    // Only builds the dialog; the test shows it, owns it and destroys it before taking the second
    // set of bytes.
    std::function<std::unique_ptr<QDialog>(TMapObject*)> Form;
    // Runs once the dialog is shown and the project has been checked as unmodified. The object is
    // passed for edits that depend on its present state; an empty function makes a row that tests
    // opening and leaving alone.
    std::function<void(QWidget*, TMapObject*)> Edit;
};

// Serves dialogs whose constructor takes a parent and the object. The lambda captures nothing,
// since both types are fixed by the template arguments.
template <class Form, class Object> std::function<std::unique_ptr<QDialog>(TMapObject*)> FormOf()
{
    return [](TMapObject* object) -> std::unique_ptr<QDialog> {
        return std::make_unique<Form>(nullptr, As<Object>(object));
    };
}

// Serves dialogs whose constructor takes the object and then its platform. The platform is asked
// for when the dialog is built, not when the table is.
template <class Form, class Object> std::function<std::unique_ptr<QDialog>(TMapObject*)> FormWithPlatform()
{
    return [](TMapObject* object) -> std::unique_ptr<QDialog> {
        auto* owner = As<Object>(object);
        return std::make_unique<Form>(nullptr, owner, owner->GetPlatform());
    };
}

// Test registration reads the size and the labels before a fixture exists, so the rows hold
// functions and touch no project until the test calls them. Being a local static, the table is
// built on first use whatever the initialisation order, and references to its rows stay valid.
const std::vector<TLiveRow>& LiveRows()
{
    static const std::vector<TLiveRow> rows = {
        {"TMapGridDataForm",
         [](TProject* project) -> TMapObject* {
             // In the second pass the grid from the first is still there and is used again. When
             // there is none, the new grid is expected to enter itself in project->MapGrid, which
             // is read straight afterwards.
             if (project->MapGrid == nullptr)
                 new TMapGrid(project, 800, 600);
             // An origin that a spacing of 25 snaps elsewhere, and 20 back elsewhere again.
             project->MapGrid->SnapOrigin(TPoint{85, 345});
             return project->MapGrid;
         },
         FormOf<TMapGridDataForm, TMapGrid>(),
         [](QWidget* form, TMapObject*) {
             EnterNumber(form, "GridSpacingNumberEdit", QStringLiteral("25"));
             EnterNumber(form, "GridScaleNumberEdit", QStringLiteral("4"));
         }},
        {"TCompassDataForm", [](TProject* project) -> TMapObject* { return new TCompass(project, TPoint{50, 50}); },
         FormOf<TCompassDataForm, TCompass>(),
         [](QWidget* form, TMapObject*) { TypeInto(form, "AngleNE", QStringLiteral("45")); }},
        {"TMapSurfaceDataForm",
         [](TProject* project) -> TMapObject* { return &TMapSurface::OfProject(project)->AsMapObject(); },
         [](TMapObject* object) -> std::unique_ptr<QDialog> {
             return std::make_unique<TMapSurfaceDataForm>(nullptr, As<TMapSurface>(object));
         },
         [](QWidget* form, TMapObject*) {
             // The page that holds the button is brought forward before the button is pressed.
             ShowPage(form, 3);
             PressButton(form, "ColourB");
         }},
        {"TColorDataForm",
         [](TProject* project) -> TMapObject* {
             // A second source keeps the backward model while the first is switched off.
             project->ColorMode = ColorClass::Source;
             // The drawing colour is set before each rectangle is made, with a different value
             // each time, so the order of these four statements matters. The dialog opens on the
             // second rectangle.
             project->SetDrawingColor(TProjectStream::ColorFromFile(0x00800000));
             new TRectangle(project, nullptr, 400, 150, 300, 100);
             project->SetDrawingColor(TProjectStream::ColorFromFile(0x00008080));
             return new TRectangle(project, nullptr, 200, 150, 100, 100);
         },
         FormOf<TColorDataForm, TRectangle>(),
         [](QWidget* form, TMapObject*) {
             // Item 0 switches the source off; the emission unit is then changed on the source
             // that is already off, so leaving has two changes to take back.
             ChooseItem(form, "EnabledCB", 0);
             ChooseItem(form, "EUCB", 3);
         }},
        {"TContourPlotDataForm", [](TProject* project) -> TMapObject* { return new TContourPlot(project, 300, 250, 100, 100); },
         FormWithPlatform<TContourPlotDataForm, TContourPlot>(),
         [](QWidget* form, TMapObject*) {
             EnterNumber(form, "ANE", QStringLiteral("30"));
             QTest::mouseClick(FindControl<TRadioGroup>(form, "DRG")->Button(2), Qt::LeftButton);
         }},
        {"TAtmosphereDataForm",
         [](TProject* project) -> TMapObject* {
             // The background sensor is held by a more general pointer, and the cast reaches
             // AddSpecies. Without the added gas the edit below would have no CH4 entry to choose.
             auto* background =
                 As<TBGConcentrationSensor>(project->Atmosphere->ConcentrationField->BackgroundSensor);
             background->AddSpecies(CH4, 1, false, 1.8, 4);
             return project->Atmosphere;
         },
         [](TMapObject* object) -> std::unique_ptr<QDialog> {
             return std::make_unique<TAtmosphereDataForm>(nullptr, As<TAtmosphere>(object));
         },
         [](QWidget* form, TMapObject*) {
             // The entry is looked up by its data, not its position, so the row does not depend on
             // the order of the list. findData gives -1 when no entry carries CH4. The species is
             // chosen before the unit, so that the unit is changed with CH4 showing.
             auto* species = FindControl<QComboBox>(form, "SpeciesCB");
             ChooseItem(form, "SpeciesCB", species->findData(CH4));
             ChooseItem(form, "MUCB", 3);
         }},
        {"TFLSMDataForm",
         [](TProject* project) -> TMapObject* {
             new TPointSource(project, TPoint{200, 200}, uint8_t{0}); // the forward model comes with it
             return project->Atmosphere->ConcentrationField->ForwardModel;
         },
         FormOf<TFLSMDataForm, TForwardLSModel>(),
         [](QWidget* form, TMapObject*) { TypeInto(form, "PNE", QStringLiteral("30000")); }},
        {"TMOSurfaceLayerModelForm (averaging)",
         [](TProject* project) -> TMapObject* {
             // Two vanes on two towers give the averaging more than one direction to work on. The
             // second pass adds two more, so it runs with four.
             OnTower(project, SensorKindIndex::WindVane);
             OnTower(project, SensorKindIndex::WindVane);
             return project->Atmosphere->SurfaceLayerModel;
         },
         FormOf<TMOSurfaceLayerModelForm, TMOSurfaceLayerModel>(),
         [](QWidget* form, TMapObject*) {
             // The cast is unchecked but holds, because this row's own Form builds that type. It
             // gives access to the page by its widget, so the row does not rely on the order of
             // the tabs.
             auto* model = static_cast<TMOSurfaceLayerModelForm*>(form);
             model->PageControl->setCurrentWidget(model->DirectionTabSheet);
             ChooseItem(form, "DirectionComboBox", 1);
             FindControl<QRadioButton>(form, "AvgDirRB")->click();
         }},
        {"TMOSurfaceLayerModelForm (opened)",
         [](TProject* project) -> TMapObject* { return project->Atmosphere->SurfaceLayerModel; },
         FormOf<TMOSurfaceLayerModelForm, TMOSurfaceLayerModel>(), [](QWidget*, TMapObject*) {}},
        // The sources chosen automatically when the sensors came are chosen again as the dialog opens.
        {"TMOSurfaceLayerModelForm (opened with wind sensors)",
         [](TProject* project) -> TMapObject* {
             // Each kind gets a tower of its own, so the model has four separate sensors to choose
             // its sources from when the dialog opens.
             for (const uint8_t kind : {SensorKindIndex::SonicAnemometer, SensorKindIndex::StandardAnemometer,
                                        SensorKindIndex::WindVane, SensorKindIndex::WindStatistics})
                 OnTower(project, kind);
             return project->Atmosphere->SurfaceLayerModel;
         },
         FormOf<TMOSurfaceLayerModelForm, TMOSurfaceLayerModel>(), [](QWidget*, TMapObject*) {}},
        {"TInstrumentPlatformDataForm", [](TProject* project) -> TMapObject* { return new TInstrumentTower(project, TPoint{300, 300}); },
         FormWithPlatform<TInstrumentPlatformDataForm, TInstrumentTower>(),
         [](QWidget* form, TMapObject*) {
             EnterNumber(form, "XNumberEdit", QStringLiteral("12.5"));
             ChooseItem(form, "EnabledCB", 0);
         }},
        {"TSensorDataForm", [](TProject* project) { return OnTower(project, SensorKindIndex::Thermometer); },
         FormOf<TSensorDataForm, TSensor>(),
         [](QWidget* form, TMapObject*) { EnterNumber(form, "XNE", QStringLiteral("12.5")); }},
        {"TStandardAnemometerDataForm",
         [](TProject* project) { return OnTower(project, SensorKindIndex::StandardAnemometer); },
         FormOf<TStandardAnemometerDataForm, TAnemometer>(),
         [](QWidget* form, TMapObject*) { EnterNumber(form, "XNE", QStringLiteral("12.5")); }},
        {"TSonicAnemometerDataForm", [](TProject* project) { return OnTower(project, SensorKindIndex::SonicAnemometer); },
         FormOf<TSonicAnemometerDataForm, TSonicAnemometer>(),
         [](QWidget* form, TMapObject*) { EnterNumber(form, "XNE", QStringLiteral("12.5")); }},
        {"TConcentrationSensorDataForm",
         [](TProject* project) { return OnTower(project, SensorKindIndex::Concentration); },
         FormOf<TConcentrationSensorDataForm, TConcentrationSensor>(),
         [](QWidget* form, TMapObject* object) {
             EnterNumber(form, "XNE", QStringLiteral("12.5"));
             // Picks an entry that differs from the present unit, so that the choice is a real
             // change: a sensor at unit 10 gets entry 9, and one at any other unit, say 3, gets
             // entry 10. The row takes unit numbers and list positions to be the same.
             ChooseItem(form, "MUCB", As<TConcentrationSensor>(object)->GetConcentrationUnits(0) == 10 ? 9 : 10);
         }},
        {"TPathSensorDataForm", [](TProject* project) -> TMapObject* {
             return new TLaser(project, 1, TPoint{100, 100}, TPoint{150, 100});
         },
         FormOf<TPathSensorDataForm, TLaser>(),
         [](QWidget* form, TMapObject*) {
             // The radio button is clicked before the end point is typed, so the typed value is
             // taken under the newly chosen path-length setting.
             ClickRadio(form, "PathLengthRG", 1);
             EnterNumber(form, "EndXNE", QStringLiteral("40"));
         }},
        {"TIHFSensorDataForm",
         [](TProject* project) -> TMapObject* { return new TIHFSensor(project, {100, 100}, {150, 100}); },
         [](TMapObject* object) -> std::unique_ptr<QDialog> {
             // This constructor takes the platform before the sensor, the reverse of what
             // FormWithPlatform passes, so the row builds the form itself.
             auto* plane = As<TIHFSensor>(object);
             return std::make_unique<TIHFSensorDataForm>(nullptr, plane->GetPlatform(), plane);
         },
         [](QWidget* form, TMapObject*) { EnterNumber(form, "ANE", QStringLiteral("30")); }},
        {"TPointSourceDataForm",
         [](TProject* project) -> TMapObject* { return new TPointSource(project, TPoint{200, 200}, uint8_t{0}); },
         FormOf<TPointSourceDataForm, TPointSource>(),
         [](QWidget* form, TMapObject*) {
             EnterNumber(form, "XNumberEdit", QStringLiteral("20"));
             EnterNumber(form, "GINE", QStringLiteral("3"));
         }},
        {"TMultiplePointSourceDataForm",
         [](TProject* project) -> TMapObject* {
             // The form is given the first source only; the second is reached through its
             // selection, so both must be selected before the dialog is built.
             auto* first = new TPointSource(project, TPoint{200, 200}, uint8_t{0});
             auto* second = new TPointSource(project, TPoint{260, 200}, uint8_t{0});
             first->SetSelected(true);
             second->SetSelected(true);
             return first;
         },
         FormOf<TMultiplePointSourceDataForm, TPointSource>(),
         [](QWidget* form, TMapObject*) {
             EnterNumber(form, "GINE", QStringLiteral("4"));
             // The icon constant serves as the button's index, so the buttons of the group must
             // stand in the order of the icon values.
             ClickRadio(form, "IconRG", TPointSource::TinyIcon);
         }},
        {"TImportedImageDataForm",
         [](TProject* project) -> TMapObject* { return new TImportedImage(project, PictureFile(), TPoint{100, 80}); },
         FormOf<TImportedImageDataForm, TImportedImage>(),
         [](QWidget* form, TMapObject*) {
             EnterNumber(form, "ANE", QStringLiteral("30"));
             EnterNumber(form, "SFNE", QStringLiteral("2"));
         }},
        {"TLocationLabelDataForm",
         [](TProject* project) -> TMapObject* { return new TLocationLabel(project, TPoint{100, 100}); },
         FormOf<TLocationLabelDataForm, TLocationLabel>(),
         [](QWidget* form, TMapObject*) {
             EnterInto(form, "NameEdit", QStringLiteral("Well 5"));
             EnterNumber(form, "XNE", QStringLiteral("3"));
             // A click toggles the box, so this is a change whichever state the box opens in. The
             // other check boxes in the table are used the same way.
             FindControl<QCheckBox>(form, "MCB")->click();
         }},
        {"TTextBoxDataForm", [](TProject* project) -> TMapObject* { return new TTextBox(project, TPoint{40, 40}); },
         FormOf<TTextBoxDataForm, TTextBox>(),
         [](QWidget* form, TMapObject*) {
             // Replaces the whole text at once without key presses; the editor still emits
             // textChanged, as it does for typing.
             FindControl<QPlainTextEdit>(form, "Memo")->setPlainText(QStringLiteral("Plot B"));
             EnterNumber(form, "XNE", QStringLiteral("7"));
             FindControl<QCheckBox>(form, "BorderCB")->click();
         }},
        {"TProfileDataForm", [](TProject* project) -> TMapObject* { return new TProfilePlot(project, TPoint{300, 300}); },
         [](TMapObject* object) -> std::unique_ptr<QDialog> {
             // The dialog edits the platform of the plot, not the plot itself, so the cast object
             // is only the way to reach it.
             return std::make_unique<TProfileDataForm>(nullptr, As<TProfilePlot>(object)->GetProfilePlatform());
         },
         [](QWidget* form, TMapObject*) { EnterNumber(form, "XNE", QStringLiteral("40")); }},
        {"TTransectPlotDataForm",
         [](TProject* project) -> TMapObject* {
             return new TTransectPlot(project, false, TPoint{100, 100}, TPoint{300, 100});
         },
         FormOf<TTransectPlotDataForm, TTransectPlot>(),
         [](QWidget* form, TMapObject*) {
             EnterNumber(form, "ANE", QStringLiteral("45"));
             FindControl<QCheckBox>(form, "DrawLocationsCB")->click();
         }},
        {"TVerticalPlotDataForm",
         [](TProject* project) -> TMapObject* { return new TCrossSectionPlot(project, TPoint{100, 100}, TPoint{300, 100}); },
         FormWithPlatform<TVerticalPlotDataForm, TCrossSectionPlot>(),
         [](QWidget* form, TMapObject*) { EnterNumber(form, "ANE", QStringLiteral("30")); }},
        {"TMultimeterForm", [](TProject* project) -> TMapObject* { return new TMultiMeter(project, TPoint{300, 200}); },
         FormOf<TMultimeterForm, TMultiMeter>(), [](QWidget* form, TMapObject*) { PressButton(form, "LRB"); }},
        {"TCameraDataForm", [](TProject* project) -> TMapObject* { return new TCamera(project, TPoint{100, 100}); },
         FormOf<TCameraDataForm, TCamera>(), [](QWidget* form, TMapObject*) { ChooseItem(form, "EnabledCB", 0); }},
        // A node inserted or deleted makes the platform's channels afresh for the new count.
        {"TMultiPathDataForm (node inserted)", NewChainOfFour<TMultiPathSensor>, ChainForm<TMultiPathSensor>(true),
         [](QWidget* form, TMapObject*) { ChooseNodeCommand(form, "InsertNodeBelowPMI"); }},
        {"TMultiPathDataForm (node deleted)", NewChainOfFour<TMultiPathSensor>, ChainForm<TMultiPathSensor>(true),
         [](QWidget* form, TMapObject*) { ChooseNodeCommand(form, "DeleteNodePMI"); }},
        {"TMultiPointDataForm (node inserted)", NewChainOfFour<TMultiPointSensor>, ChainForm<TMultiPointSensor>(false),
         [](QWidget* form, TMapObject*) { ChooseNodeCommand(form, "InsertNodeAbovePMI"); }},
        {"TMultiPointDataForm (node deleted, one inserted)", NewChainOfFour<TMultiPointSensor>,
         ChainForm<TMultiPointSensor>(false),
         [](QWidget* form, TMapObject*) {
             // The count goes from four to three and back to four, so comparing counts alone would
             // show no change. After the deletion, row 1 is the former third node, at (180, 200),
             // and the new node goes in below that one.
             ChooseNodeCommand(form, "DeleteNodePMI");
             ChooseNodeCommand(form, "InsertNodeBelowPMI");
         }},
        // A source that joins a group takes the group's display flag, and one outside every group takes
        // no flag from the box.
        {"TPointSourceDataForm (ungrouped, not displayed, grouped)",
         [](TProject* project) { return UngroupedSource(project, false); }, FormOf<TPointSourceDataForm, TPointSource>(),
         [](QWidget* form, TMapObject*) { EnterNumber(form, "GINE", QStringLiteral("3")); }},
        {"TPointSourceDataForm (ungrouped, displayed, grouped, hidden, ungrouped)",
         [](TProject* project) { return UngroupedSource(project, true); }, FormOf<TPointSourceDataForm, TPointSource>(),
         [](QWidget* form, TMapObject*) {
             // The index ends at 0, where it began, but the display flag was toggled while the
             // source was in group 3. A restore that looked only at the group index would find
             // nothing to put back.
             EnterNumber(form, "GINE", QStringLiteral("3"));
             FindControl<QCheckBox>(form, "ShowGroupIDCB")->click();
             EnterNumber(form, "GINE", QStringLiteral("0"));
         }},
        {"TMultiplePointSourceDataForm (ungrouped, not displayed, grouped)",
         [](TProject* project) {
             TMapObject* first = UngroupedSource(project, false);
             TMapObject* second = UngroupedSource(project, false);
             // Both sources are selected before the baseline bytes are taken, so the selection is
             // part of the starting state and not an effect of the dialog.
             first->SetSelected(true);
             second->SetSelected(true);
             return first;
         },
         FormOf<TMultiplePointSourceDataForm, TPointSource>(),
         [](QWidget* form, TMapObject*) { EnterNumber(form, "GINE", QStringLiteral("5")); }},
        // Typed positions and end points move the references a turn starts from, and the pivot.
        {"TTransectPlotDataForm (ends typed)",
         [](TProject* project) -> TMapObject* {
             return new TTransectPlot(project, false, TPoint{100, 100}, TPoint{300, 100});
         },
         FormOf<TTransectPlotDataForm, TTransectPlot>(),
         [](QWidget* form, TMapObject*) {
             // The ends are typed before the angle, so the turn starts from the moved points and
             // not from those the plot was made with.
             EnterNumber(form, "XNE", QStringLiteral("12.3"));
             EnterNumber(form, "EndYNE", QStringLiteral("45.6"));
             EnterNumber(form, "ANE", QStringLiteral("33"));
         }},
        {"TIHFSensorDataForm (ends typed)",
         [](TProject* project) -> TMapObject* { return new TIHFSensor(project, {100, 100}, {150, 100}); },
         [](TMapObject* object) -> std::unique_ptr<QDialog> {
             auto* plane = As<TIHFSensor>(object);
             return std::make_unique<TIHFSensorDataForm>(nullptr, plane->GetPlatform(), plane);
         },
         [](QWidget* form, TMapObject*) {
             // Here the angle comes first and the ends are typed on the already turned plane, the
             // opposite order to the transect row above.
             EnterNumber(form, "ANE", QStringLiteral("30"));
             EnterNumber(form, "XNE", QStringLiteral("7.7"));
             EnterNumber(form, "EndXNE", QStringLiteral("80.1"));
         }},
        {"TImportedImageDataForm (position typed)",
         [](TProject* project) -> TMapObject* { return new TImportedImage(project, PictureFile(), TPoint{100, 80}); },
         FormOf<TImportedImageDataForm, TImportedImage>(),
         [](QWidget* form, TMapObject*) {
             // The fractional position is entered first, so the turn that follows starts from a
             // place other than the one the image was made at.
             EnterNumber(form, "XNumberEdit", QStringLiteral("17.3"));
             EnterNumber(form, "ANE", QStringLiteral("21"));
         }},
        {"TColorDataForm (angle typed)",
         [](TProject* project) -> TMapObject* {
             project->ColorMode = ColorClass::Source;
             project->SetDrawingColor(TProjectStream::ColorFromFile(0x00008080));
             return new TRectangle(project, nullptr, 230, 150, 100, 100);
         },
         FormOf<TColorDataForm, TRectangle>(),
         [](QWidget* form, TMapObject*) {
             // The second angle is typed on a rectangle that is already turned, so leaving has to
             // undo both turns and not only the last one.
             EnterNumber(form, "ANE", QStringLiteral("33"));
             EnterNumber(form, "ANE", QStringLiteral("71"));
         }},
    };
    return rows;
}

} // namespace cancel_live_edits

namespace {

using cancel_live_edits::LiveRows;
using cancel_live_edits::TLiveRow;

// The parameter is an index into LiveRows(), not a row, so a test carries a plain int and looks
// its row up when it runs.
class CancelLiveEditsTest : public DialogFixture, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        // Both answers change the value they are given and return true, so a button that asks for
        // a font or a colour goes on at once with a new style. The questions in force before are
        // kept for TearDown.
        Previous = SetStyleQuestions({[](QWidget*, TFont& font) {
                                          font.Size = 15;
                                          return true;
                                      },
                                      [](QWidget*, QColor& color) {
                                          color = QColor(0x40, 0x20, 0x10);
                                          return true;
                                      }});
        // With a fixed date, two saves of an unchanged project cannot differ through the clock.
        // tm_year counts from 1900, so it holds 125; tm_mon stays 0, which is January; tm_mday
        // counts from 1 and so has to be set.
        Session().Program.SaveDateSource = [] {
            std::tm t{};
            t.tm_year = 2025 - 1900;
            t.tm_mday = 1;
            return t;
        };
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the earlier questions come back before the base fixture
        // is torn down, so later tests do not get these fixed answers.
        SetStyleQuestions(Previous);
        DialogFixture::TearDown();
    }
    // The cast cannot go wrong for the registered parameters, which run from 0 to one less than
    // the number of rows.
    const TLiveRow& Row() const { return LiveRows()[static_cast<std::size_t>(GetParam())]; }
    TStyleQuestions Previous;
};

// Failures of the mark and of the bytes are reported without ending the test, so one run shows
// both, for both ways out. Only a null object stops it.
TEST_P(CancelLiveEditsTest, OpeningChangesNothingAndCancelOrEscapePutsBackEveryLiveEdit)
{
    const TLiveRow& row = Row();
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(std::string(row.Dialog) + (escape ? ", Escape" : ", Cancel or the close box"));
        // Made before the baseline is taken, so the new object is part of the state that leaving
        // the dialog must return to.
        TMapObject* object = row.Make(Project.get());
        ASSERT_NE(object, nullptr);
        // Taken before the mark is cleared, so neither making the object nor this save can leave a
        // mark that would be blamed on the dialog.
        const std::string before = SavedBytes(*Project);
        Project->SetModified(false); // as just saved
        {
            // The inner block destroys the dialog before the final checks, so whatever its
            // destructor does to the project is covered as well.
            std::unique_ptr<QDialog> form = row.Form(object);
            DialogFixture::Show(form.get());
            EXPECT_FALSE(Project->IsModified()) << "opening the dialog changed the project";
            row.Edit(form.get(), object);
            // In the pass without Escape the way out depends on the dialog: its Cancel button if
            // it has a QPushButton of that name, otherwise close(), which a close box also leads
            // to.
            if (escape)
                QTest::keyClick(form.get(), Qt::Key_Escape);
            else if (form->findChild<QPushButton*>(QStringLiteral("CancelButton")) != nullptr)
                PressButton(form.get(), "CancelButton");
            else
                form->close(); // a dialog that closes by its close box
            // The dialog is hidden but still owned by the pointer here, so asking it is valid.
            // This catches a key or button that failed to close it.
            EXPECT_FALSE(form->isVisible());
        }
        // Lets work queued while the dialog closed run first, so that a late change to the project
        // still counts.
        QTest::qWait(1);
        // Read before the project is saved again, so that the second save cannot affect the
        // answer.
        EXPECT_FALSE(Project->IsModified()) << "nothing is left to save";
        const std::string after = SavedBytes(*Project);
        // Comparing inside EXPECT_TRUE keeps both whole files out of the failure message, which
        // gives the described difference instead.
        EXPECT_TRUE(after == before) << "the project saves otherwise " << BytesDifference(before, after);
    }
}

// The end of the range is exclusive, so the last index is one less than the number of rows, and a
// new row becomes a test without any change here.
INSTANTIATE_TEST_SUITE_P(EveryLiveDialog, CancelLiveEditsTest, ::testing::Range(0, static_cast<int>(LiveRows().size())),
                         [](const ::testing::TestParamInfo<int>& row) {
                             // Test names may not hold spaces or brackets, so only letters and
                             // digits are kept: "TMultiPathDataForm (node inserted)" becomes
                             // "TMultiPathDataFormnodeinserted". The names must still differ
                             // afterwards, since GoogleTest rejects duplicates. The cast to
                             // unsigned char is needed because isalnum is undefined for negative
                             // values.
                             std::string name;
                             for (const char c : std::string(LiveRows()[static_cast<std::size_t>(row.param)].Dialog))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

} // namespace
