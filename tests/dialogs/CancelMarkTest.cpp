// Every property dialog of the UI records, each opened by its kind's record on a saved project that
// holds an object of every kind. Whatever the user does in it (nothing; every control changed once;
// the buttons whose change stays after Cancel: add, remove, set all, restore defaults), leaving it by
// Cancel, Escape or the close box leaves the project either saving the bytes it saved and unmodified,
// or saving other bytes and modified: never a change kept with the mark cleared, which closing the
// project would lose without a word.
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

// The object the kind's dialog opens on: the first of the kind; for a colour key, a shape of its colour.
TMapObject* FirstOfKind(TKind kind)
{
    for (TMapObject* object : MapObjectList().Items()) {
        if (object->IsDeletionPending() || object->BeingDestroyed)
            continue;
        if (auto* shape = dynamic_cast<TMapShape*>(object); shape != nullptr && shape->GetColorKey() != nullptr &&
            shape->GetColorKey()->Kind == KindCode(kind))
            return object;
        if (object->Kind == KindCode(kind) && kind != TKind::SourceColor && kind != TKind::SurfaceColor)
            return object;
    }
    return nullptr;
}

// Makes the page that holds the control the current one of every tab widget above it.
void BringForward(QWidget* control, const QWidget* form)
{
    for (QWidget* widget = control; widget != nullptr && widget != form; widget = widget->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(widget->parentWidget()))
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(widget);
}

bool HoldsPath(const QWidget* edit)
{
    return edit->property("VortisanPath").toBool();
}

// Changes one control as the user would: a number one more, committed with Enter; a text typed and
// committed; the next item of a list; a box switched; a radio button chosen; a gas switched.
void ChangeControl(QWidget* control)
{
    if (auto* number = qobject_cast<TNumberEdit*>(control)) {
        if (number->isReadOnly())
            return;
        number->selectAll();
        QTest::keyClicks(number, QString::number(number->GetValue() + 1));
        QTest::keyClick(number, Qt::Key_Return);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        if (edit->isReadOnly() || HoldsPath(edit) || qobject_cast<QComboBox*>(edit->parentWidget()) != nullptr ||
            qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) != nullptr)
            return;
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Changed"));
        QTest::keyClick(edit, Qt::Key_Return);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        if (!memo->isReadOnly())
            memo->setPlainText(memo->toPlainText() + QStringLiteral(" changed"));
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (combo->isEditable() || combo->count() < 2)
            return;
        const int next = (combo->currentIndex() + 1) % combo->count();
        combo->setCurrentIndex(next);
        Q_EMIT combo->activated(next);
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
        box->click();
    } else if (auto* radio = qobject_cast<QRadioButton*>(control)) {
        if (!radio->isChecked())
            radio->click();
    } else if (auto* gases = qobject_cast<TSpeciesCheckList*>(control)) {
        gases->SetChecked(1, !gases->IsChecked(1));
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) {
        if (!spin->isReadOnly())
            spin->stepUp();
    }
}

// Every control of every page changed once, in the order the dialog holds them.
void ChangeEveryControl(QDialog* form)
{
    std::vector<QPointer<QWidget>> controls;
    for (QWidget* control : form->findChildren<QWidget*>())
        controls.emplace_back(control);
    for (const QPointer<QWidget>& control : controls) {
        if (control.isNull() || !form->isVisible())
            continue;
        BringForward(control, form);
        if (control->isVisible() && control->isEnabled())
            ChangeControl(control);
        QCoreApplication::processEvents();
    }
}

// One thing the user does in a dialog while it is open; its nested dialog, if it opens one, is answered
// by `Nested` (else the nested dialog is cancelled).
struct TAct
{
    const char* Name;
    std::function<void(QDialog*)> Do;
    std::function<void(QDialog*)> Nested;
};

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
                           {"every control changed", ChangeEveryControl, {}}};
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

enum class TClosing
{
    Cancel,
    Escape,
    CloseBox
};

const char* NameOf(TClosing closing)
{
    switch (closing) {
    case TClosing::Cancel:
        return "Cancel";
    case TClosing::Escape:
        return "Escape";
    case TClosing::CloseBox:
        return "the close box";
    }
    return "";
}

void Close(QDialog* form, TClosing closing)
{
    auto* cancel = form->findChild<QPushButton*>(QStringLiteral("CancelButton"));
    if (closing == TClosing::Cancel && cancel != nullptr && cancel->isVisible() && cancel->isEnabled())
        cancel->click();
    else if (closing == TClosing::Escape)
        QTest::keyClick(form, Qt::Key_Escape);
    else
        form->close(); // a dialog without Cancel closes by its close box
}

// Opens the kind's dialog on the object as its record does, runs the act in it and closes it the given
// way. Any dialog the act opens is answered by the act's Nested, else cancelled. Returns the name of the
// dialog that was shown ("" when none came).
std::string RunDialog(const TKindUiRecord& record, TMapObject& object, const TAct& act, TClosing closing)
{
    std::string shown;
    QPointer<QDialog> form;
    bool acted = false;
    QTimer opened;
    opened.setInterval(1);
    QObject::connect(&opened, &QTimer::timeout, [&] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (acted || modal == nullptr)
            return;
        acted = true;
        form = modal;
        shown = modal->objectName().toStdString();
        act.Do(modal);
        if (!form.isNull() && form->isVisible())
            Close(form, closing);
    });
    // A dialog opened from the dialog (a selection, a sensor's own dialog, a message) is answered so that
    // the act goes on.
    // The act answers the first one; one it left open, and any other, is cancelled.
    QTimer nested;
    nested.setInterval(1);
    bool answered = false;
    QObject::connect(&nested, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || form.isNull() || modal == form)
            return;
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (act.Nested && dialog != nullptr && !std::exchange(answered, true))
            act.Nested(dialog);
        else if (dialog != nullptr)
            dialog->reject();
        else
            modal->close();
    });
    opened.start();
    nested.start();
    record.Dialog(object, true);
    opened.stop();
    nested.stop();
    QTest::qWait(1);
    return shown;
}

// The kinds whose UI record opens a property dialog.
std::vector<const TKindUiRecord*> DialogRecords()
{
    std::vector<const TKindUiRecord*> records;
    for (int code = 0; code <= 255; ++code)
        if (const TKindUiRecord* record = TUiRegistry::Instance().FindKind(static_cast<uint8_t>(code)))
            if (record->Dialog)
                records.push_back(record);
    return records;
}

} // namespace cancel_mark

namespace {

class CancelMarkTest : public RegisteredDialogFixture, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        RegisteredDialogFixture::SetUp();
        Previous = SetStyleQuestions({[](QWidget*, TFont&) { return false; }, [](QWidget*, QColor&) { return false; }});
    }
    void TearDown() override
    {
        SetStyleQuestions(Previous);
        RegisteredDialogFixture::TearDown();
    }
    // The project as it stands written to its file: saved and unmodified.
    void SaveProject()
    {
        std::string why;
        ASSERT_TRUE(SaveProjectFile(*Project, ProjectPath, &why)) << why;
        ASSERT_FALSE(Project->IsModified());
    }
    const std::string ProjectPath = ScratchPath("cancel-mark.vsx");
    TStyleQuestions Previous;
};

TEST_P(CancelMarkTest, WhatCancelKeepsLeavesTheProjectModifiedAndNothingElseDoes)
{
    const TKindUiRecord& record = *cancel_mark::DialogRecords()[static_cast<std::size_t>(GetParam())];
    cancel_mark::PlaceEveryKind(*Project);
    // A kind that only older files bring (the stability sensor, whose settings the wind model takes over as
    // the file opens) and a colour key no placed shape takes have no object in a project made today.
    if (cancel_mark::FirstOfKind(record.Kind) == nullptr)
        GTEST_SKIP() << "no object of kind " << int{KindCode(record.Kind)} << " in a project made today";
    const std::vector<cancel_mark::TAct> acts = cancel_mark::ActsOf(record.FormName);
    // The same object throughout, unless a row took it away (a row may change a shape's colour class).
    TMapObject* object = cancel_mark::FirstOfKind(record.Kind);
    for (const cancel_mark::TAct& act : acts) {
        for (const cancel_mark::TClosing closing :
             {cancel_mark::TClosing::Cancel, cancel_mark::TClosing::Escape, cancel_mark::TClosing::CloseBox}) {
            SCOPED_TRACE(std::string(record.FormName) + ": " + act.Name + ", then " + cancel_mark::NameOf(closing));
            if (!MapObjectList().Contains(object) || object->IsDeletionPending())
                object = cancel_mark::FirstOfKind(record.Kind);
            ASSERT_NE(object, nullptr) << "the project holds no object of the kind";
            SaveProject();
            const std::string before = SavedBytes(*Project);
            EXPECT_EQ(cancel_mark::RunDialog(record, *object, act, closing), record.FormName);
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
                         ::testing::Range(0, static_cast<int>(cancel_mark::DialogRecords().size())),
                         [](const ::testing::TestParamInfo<int>& row) {
                             const TKindUiRecord& record =
                                 *cancel_mark::DialogRecords()[static_cast<std::size_t>(row.param)];
                             return std::string(record.FormName) + "Of" +
                                 std::to_string(static_cast<int>(KindCode(record.Kind)));
                         });

} // namespace
