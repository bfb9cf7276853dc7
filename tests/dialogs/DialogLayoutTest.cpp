// The dialogs as a person sees them: laid out at their own size, no caption, unit or button is cut
// short. With VORTISAN_DIALOG_SHOTS set to a folder, each dialog is also saved there as a PNG.
#include "DialogFixtures.h"
#include "mapobjects/RecordObjects.h"

#include "atmosphere/TProfile.h"
#include "dialogs/TConcentrationSensorDataForm.h"
#include "dialogs/TInstrumentPlatformDataForm.h"
#include "dialogs/TLocationLabelDataForm.h"
#include "dialogs/TMapGridDataForm.h"
#include "dialogs/TIHFSensorDataForm.h"
#include "dialogs/TPathSensorDataForm.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TLocationLabel.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TTextBox.h"
#include "platforms/TIHFSensor.h"
#include "platforms/TLaser.h"
#include "platforms/TMultiPathPlatform.h"
#include "platforms/TMultiPathSensor.h"
#include "platforms/TMultiPointPlatform.h"
#include "platforms/TMultiPointSensor.h"
#include "dialogs/TSensorDataForm.h"
#include "dialogs/TSensorProfileForm.h"
#include "dialogs/TSensorSelectionForm.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>

#include <cstdlib>

using namespace vortisan::test;

namespace {

// Every page in turn: each visible caption, list and button gets at least the width its text needs.
void ExpectCaptionsWhole(QWidget* form, const std::string& shotName)
{
    // A form without a tab widget counts as a single page, so the loop body runs once over the
    // whole form and setCurrentIndex is skipped.
    auto* pages = form->findChild<QTabWidget*>();
    const int pageCount = pages != nullptr ? pages->count() : 1;
    for (int page = 0; page < pageCount; ++page) {
        if (pages != nullptr)
            pages->setCurrentIndex(page);
        // Switching the page only posts layout and paint events. Running the event loop for a
        // moment lets them take effect, otherwise the widths read below could date from before the
        // page was laid out.
        QTest::qWait(1);
        for (QWidget* widget : form->findChildren<QWidget*>()) {
            // A control on a page that is not current reports itself as not visible, so it is
            // measured only in the turn of its own page. Unnamed widgets are left out, as the
            // failure message identifies a control by its object name.
            if (!widget->isVisible() || widget->objectName().isEmpty())
                continue;
            // The casts also accept derived classes, so QAbstractButton covers push buttons, check
            // boxes and radio buttons alike.
            if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
                qobject_cast<QComboBox*>(widget)) {
                // EXPECT lets the loop go on, so one run reports every control that is too narrow
                // and not just the first.
                EXPECT_GE(widget->width(), widget->minimumSizeHint().width())
                    << shotName << " page " << page << ": " << widget->objectName().toStdString();
            }
        }
        // getenv gives null when the variable is unset, and then nothing is written. The page
        // number ends the file name: the first page of "tower" is saved as tower0.png.
        if (const char* folder = std::getenv("VORTISAN_DIALOG_SHOTS"))
            form->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/") + QString::fromStdString(shotName) +
                              QString::number(page) + QStringLiteral(".png"));
    }
}

class DialogLayoutTest : public DialogFixture
{
protected:
    // The form has to be shown before it is measured, because the check passes over widgets that
    // are not visible and would compare nothing on a hidden form.
    void ExpectNothingClipped(QWidget* form, const std::string& shotName)
    {
        Show(form);
        ExpectCaptionsWhole(form, shotName);
    }
};

TEST_F(DialogLayoutTest, EveryDialogShowsItsCaptionsWhole)
{
    TInstrumentTower* tower = NewTower();
    std::vector<TLSConcentrationSensor*> sensors;
    // The second argument alternates 0, 1, 0, 1, 0 over the five sensors, so the tower's dialogs
    // are laid out with a mixed set.
    for (int i = 0; i < 5; ++i)
        sensors.push_back(NewSensor(tower->GetPlatform(), static_cast<uint8_t>(i % 2)));
    // One disabled sensor among enabled ones brings both states into the dialogs that are built
    // from the whole platform.
    sensors[3]->SetEnabled(false);
    {
        // Each form lives in its own block, so it is destroyed before the next one is built while
        // the tower and its sensors live on.
        TInstrumentPlatformDataForm form(nullptr, tower, tower->GetPlatform());
        ExpectNothingClipped(&form, "tower");
    }
    {
        TConcentrationSensorDataForm form(nullptr, sensors[0]);
        ExpectNothingClipped(&form, "concentration");
    }
    {
        TSensorDataForm form(nullptr, &Background());
        ExpectNothingClipped(&form, "sensor");
    }
    {
        TSensorProfileForm form(nullptr, dynamic_cast<TProfile*>(tower->Profile));
        ExpectNothingClipped(&form, "profile");
    }
    {
        TSensorSelectionForm form(nullptr, tower->GetPlatform());
        ExpectNothingClipped(&form, "selection");
    }
}

class RegisteredDialogLayoutTest : public RegisteredDialogFixture
{};

// Every sensor kind the program makes, made by its record's maker, opens its dialog as the user opens it.
TEST_F(RegisteredDialogLayoutTest, EveryWindAndWeatherSensorDialogShowsItsCaptionsWhole)
{
    TInstrumentTower* tower = NewTower();
    for (const TKindRecord* record : MadeSensorRecords()) {
        TSensor* sensor = MakeSensorOf(*record, Project.get(), tower->GetPlatform());
        ASSERT_NE(sensor, nullptr) << record->ClassName;
        // The timer's callback sets this through a reference. It tells a sensor whose dialog never
        // came up from one whose dialog passed.
        bool opened = false;
        // The timer is armed before the dialog opens because the modal call below does not return
        // until the dialog closes. The callback runs inside the dialog's own event loop.
        QTimer::singleShot(0, [&opened, record] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            opened = true;
            ExpectCaptionsWhole(dialog, record->ClassName);
            // Rejecting the dialog ends its modal loop and lets ShowPropertiesDialog return.
            // Without it the test would wait here for a user.
            dialog->reject();
        });
        sensor->ShowPropertiesDialog(true);
        EXPECT_TRUE(opened) << record->ClassName;
    }
}

TEST_F(DialogLayoutTest, TheMapFrameAndAnnotationDialogsShowTheirCaptionsWhole)
{
    // A grid is made only where the project has none. The form below reads Project->MapGrid again,
    // so the test relies on the new grid entering itself there.
    if (Project->MapGrid == nullptr)
        new TMapGrid(Project.get(), 800, 600);
    {
        TMapGridDataForm form(nullptr, Project->MapGrid);
        ExpectNothingClipped(&form, "mapgrid");
    }
    {
        TCompassDataForm form(nullptr, new TCompass(Project.get(), TPoint{40, 40}));
        ExpectNothingClipped(&form, "compass");
    }
    {
        TLocationLabelDataForm form(nullptr, new TLocationLabel(Project.get(), TPoint{100, 100}));
        ExpectNothingClipped(&form, "label");
    }
    {
        TTextBoxDataForm form(nullptr, new TTextBox(Project.get(), TPoint{200, 100}));
        ExpectNothingClipped(&form, "textbox");
    }
}

TEST_F(DialogLayoutTest, ThePathSensorDialogsShowTheirCaptionsWhole)
{
    {
        TPathSensorDataForm form(nullptr, new TLaser(Project.get(), 1, TPoint{100, 100}, TPoint{300, 100}));
        ExpectNothingClipped(&form, "line");
    }
    {
        // The same form class serves a laser, a multi path and a multi point sensor. The last two
        // also pass their platform and a flag, true for paths and false for points.
        auto* path = new TMultiPathSensor(Project.get(), {{100, 200}, {150, 220}, {200, 200}}, true);
        TPathSensorDataForm form(nullptr, path, path->GetPlatform(), true);
        ExpectNothingClipped(&form, "multipath");
    }
    {
        auto* points = new TMultiPointSensor(Project.get(), {{100, 300}, {150, 300}}, true);
        TPathSensorDataForm form(nullptr, points, points->GetPlatform(), false);
        ExpectNothingClipped(&form, "multipoint");
    }
    {
        auto* flux = new TIHFSensor(Project.get(), TPoint{100, 400}, TPoint{300, 400});
        // This form takes the platform before the sensor, the reverse of the path sensor form
        // above.
        TIHFSensorDataForm form(nullptr, flux->GetPlatform(), flux);
        ExpectNothingClipped(&form, "ihf");
    }
}

} // namespace
