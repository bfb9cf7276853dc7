// Every property dialog of the UI records, each opened by its kind's record on a saved project that
// holds an object of every kind. Whatever the user does in it (nothing; every control changed once;
// the buttons whose change stays after Cancel: add, remove, set all, restore defaults), leaving it by
// Cancel, Escape or the close box leaves the project either saving the bytes it saved and unmodified,
// or saving other bytes and modified: never a change kept with the mark cleared, which closing the
// project would lose without a word.
#include "DialogActs.h"
#include "DialogFixtures.h"
#include "SavedBytes.h"

#include "app/TUiRegistry.h"
#include "controls/TNumberEdit.h"
#include "dialogs/StyleQuestions.h"
#include "dialogs/TSpeciesCheckList.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "platforms/TConditionNumberPlot.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TSensorPlatform.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "shapes/TImportedImage.h"
#include "shapes/TMapShape.h"
#include "mapobjects/RecordObjects.h"
#include "project/TMapTools.h"
#include "project/TProjectFile.h"
#include "shapes/TProjectColor.h"
#include "shapes/TRectangle.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace vortisan::test;

namespace cancel_mark {

// One object of every kind a tool places (a sensor on a tower of its own), a condition-number plot, and
// shapes in both colour classes; the atmosphere, its models, the grid, the compass and the platforms
// come with the project and with the objects.
void PlaceEveryKind(TProject& project)
{
    int place = 0;
    for (const uint8_t code : DragPlacingTools()) {
        const TMapToolInfo* info = FindMapTool(code);
        const TPoint at{20 + (place % 12) * 62, 20 + (place / 12) * 55};
        ++place;
        ASSERT_NE(PlaceByDrag(project, *info, code, at), nullptr) << info->PaletteName;
    }
    new TConditionNumberPlot(&project, 560, 420, 480, 340);
    new TImportedImage(&project, WhiteBitmapFile("cancel-mark.bmp"), TPoint{500, 300});
    // The sensors that no tool places, on a tower of their own.
    PlaceSensorsNoToolPlaces(project, TPoint{600, 100});
    DrawShapesOfBothColourClasses(project);
}

// Presses a button of the dialog when it is there to be pressed.
void PressIfThere(QDialog* form, const char* name)
{
    auto* button = form->findChild<QAbstractButton*>(QString::fromLatin1(name));
    if (button != nullptr && button->isVisible() && button->isEnabled()) {
        button->click();
        QCoreApplication::processEvents();
    }
}

// Opens the dialog page that holds the named control.
void ShowPageOf(QDialog* form, const char* name)
{
    if (auto* control = form->findChild<QWidget*>(QString::fromLatin1(name)))
        BringForward(control, form);
}

// The sensor selection asked for the first kind it offers, and OK.
void ChooseFirstSensor(QDialog* selection)
{
    if (auto* first = selection->findChild<QRadioButton*>(QStringLiteral("SensorTypeRB0")))
        first->click();
    PressIfThere(selection, "OKButton");
}

// What the user does in each dialog: nothing and every control for every dialog, and the buttons whose
// change outlasts Cancel in the dialogs that have them.
std::vector<TAct> ActsOf(const std::string& formName)
{
    std::vector<TAct> acts{{"nothing", [](QDialog*) {}, {}},
                           {"every control changed", [](QDialog* form) { ChangeEveryControl(form); }, {}}};
    if (formName == "TInstrumentPlatformDataForm") {
        acts.push_back({"every sensor removed (Ctrl+A, Ctrl+X)",
                        [](QDialog* form) {
                            ShowPageOf(form, "ScrollBox");
                            QTest::keyClick(form, Qt::Key_A, Qt::ControlModifier);
                            QTest::keyClick(form, Qt::Key_X, Qt::ControlModifier);
                        },
                        {}});
        acts.push_back({"a sensor added (Add...)",
                        [](QDialog* form) {
                            ShowPageOf(form, "AddSpeedButton");
                            PressIfThere(form, "AddSpeedButton");
                        },
                        [](QDialog* nested) { ChooseFirstSensor(nested); }});
    }
    if (formName == "TProfileDataForm" || formName == "TTransectPlotDataForm" ||
        formName == "TVerticalPlotDataForm" || formName == "TContourPlotDataForm") {
        acts.push_back({"a sensor added (Add...)",
                        [](QDialog* form) {
                            ShowPageOf(form, "ASB");
                            PressIfThere(form, "ASB");
                        },
                        [](QDialog* nested) { ChooseFirstSensor(nested); }});
        acts.push_back({"a gas switched and Set all",
                        [](QDialog* form) {
                            ShowPageOf(form, "SpeciesCLB");
                            if (auto* gases = form->findChild<TSpeciesCheckList*>(QStringLiteral("SpeciesCLB")))
                                gases->SetChecked(1, !gases->IsChecked(1));
                            ShowPageOf(form, "SetAllButton");
                            PressIfThere(form, "SetAllButton");
                        },
                        {}});
        acts.push_back({"the sensor removed (Remove)",
                        [](QDialog* form) {
                            ShowPageOf(form, "RSB");
                            PressIfThere(form, "RSB");
                        },
                        {}});
    }
    if (formName == "TBLSMDataForm")
        acts.push_back({"default values restored", [](QDialog* form) { PressIfThere(form, "RestoreButton"); }, {}});
    return acts;
}

} // namespace cancel_mark

namespace {

class CancelMarkTest : public StyleDeclinedDialogFixture, public ::testing::WithParamInterface<int>
{
protected:
    // The project as it stands written to its file: saved and unmodified.
    void SaveProject()
    {
        std::string why;
        ASSERT_TRUE(SaveProjectFile(*Project, ProjectPath, &why)) << why;
        ASSERT_FALSE(Project->IsModified());
    }
    const std::string ProjectPath = ScratchPath("cancel-mark.vsx");
};

TEST_P(CancelMarkTest, WhatCancelKeepsLeavesTheProjectModifiedAndNothingElseDoes)
{
    const TKindUiRecord& record = *DialogRecords()[static_cast<std::size_t>(GetParam())];
    cancel_mark::PlaceEveryKind(*Project);
    // A kind that only older files bring (the stability sensor, whose settings the wind model takes over as
    // the file opens) and a colour key no placed shape takes have no object in a project made today.
    if (FirstOfKind(record.Kind) == nullptr)
        GTEST_SKIP() << "no object of kind " << int{KindCode(record.Kind)} << " in a project made today";
    const std::vector<TAct> acts = cancel_mark::ActsOf(record.FormName);
    // The same object throughout, unless a row took it away (a row may change a shape's colour class).
    TMapObject* object = FirstOfKind(record.Kind);
    for (const TAct& act : acts) {
        for (const TClosing closing :
             {TClosing::Cancel, TClosing::Escape, TClosing::CloseBox}) {
            SCOPED_TRACE(std::string(record.FormName) + ": " + act.Name + ", then " + NameOf(closing));
            if (!MapObjectList().Contains(object) || object->IsDeletionPending())
                object = FirstOfKind(record.Kind);
            ASSERT_NE(object, nullptr) << "the project holds no object of the kind";
            SaveProject();
            const std::string before = SavedBytes(*Project);
            EXPECT_EQ(RunDialog(record, *object, act, closing), record.FormName);
            const bool modified = Project->IsModified();
            const std::string after = SavedBytes(*Project);
            if (after == before) {
                EXPECT_FALSE(modified) << "nothing is left to save, yet the project is marked modified";
            } else {
                EXPECT_TRUE(modified) << "the project would save otherwise (" << BytesDifference(before, after)
                                      << "), yet it is not marked modified";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKindsDialog, CancelMarkTest,
                         ::testing::Range(0, static_cast<int>(DialogRecords().size())),
                         [](const ::testing::TestParamInfo<int>& row) {
                             const TKindUiRecord& record =
                                 *DialogRecords()[static_cast<std::size_t>(row.param)];
                             return std::string(record.FormName) + "Of" +
                                 std::to_string(static_cast<int>(KindCode(record.Kind)));
                         });

} // namespace
