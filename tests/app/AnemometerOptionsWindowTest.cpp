// The anemometer options of the Environment Options window reach the map: ticked, File > New starts the
// project with a tower and its standard anemometer, drawn on the map; the default height, speed and
// direction set there are what a new anemometer placed with its tool button takes.
#include "MainFormFixture.h"
#include "mapobjects/MapObjectFixtures.h"

#include "app/TEnvironmentOptionsForm.h"
#include "controls/TNumberEdit.h"
#include "mapobjects/TObjectList.h"
#include "platforms/TInstrumentTower.h"
#include "sensors/TStandardAnemometer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <numbers>

using namespace vortisan::test;

namespace {

class AnemometerOptionsWindowTest : public MapViewFixture
{
};

TEST_F(AnemometerOptionsWindowTest, TheOptionsGiveNewProjectsTheirAnemometerAndNewAnemometersTheirValues)
{
    ASSERT_TRUE(ObjectsOf<TInstrumentTower>().empty());
    {
        TEnvironmentOptionsForm options(Form.get());
        options.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&options));
        // 33 ft, 25 mph, 90 degrees.
        FindControl<TNumberEdit>(&options, "SAHNE")->SetValue(33.0);
        FindControl<QComboBox>(&options, "SAHUCB")->setCurrentIndex(4);
        FindControl<TNumberEdit>(&options, "SASNE")->SetValue(25.0);
        FindControl<QComboBox>(&options, "SASUCB")->setCurrentIndex(6);
        FindControl<TNumberEdit>(&options, "SAWDANE")->SetValue(90.0);
        auto* add = FindControl<QCheckBox>(&options, "AddAnemometerCB");
        QTest::mouseClick(add, Qt::LeftButton);
        ASSERT_TRUE(add->isChecked());
        FindControl<QPushButton>(&options, "OKButton")->click();
        QTest::qWait(1);
        ASSERT_FALSE(options.isVisible());
    }

    const QImage before = View().grab().toImage();
    Trigger("FileNewMI");
    QTest::qWait(50);
    ASSERT_EQ(ObjectsOf<TInstrumentTower>().size(), 1u);
    ASSERT_EQ(ObjectsOf<TStandardAnemometer>().size(), 1u);
    const TInstrumentTower* tower = ObjectsOf<TInstrumentTower>()[0];
    const TStandardAnemometer* first = ObjectsOf<TStandardAnemometer>()[0];
    EXPECT_FALSE(Project().IsModified());
    // The tower is drawn where it stands; the map showed nothing there before.
    const QImage after = View().grab().toImage();
    const QPoint at(tower->Position.x, tower->Position.y);
    bool drawn = false;
    for (int dy = -8; dy <= 8 && !drawn; ++dy)
        for (int dx = -8; dx <= 8 && !drawn; ++dx)
            drawn = after.pixel(at + QPoint(dx, dy)) != before.pixel(at + QPoint(dx, dy));
    EXPECT_TRUE(drawn);

    // 25 mph = 11.176 m/s; 33 ft = 10.0584 m; 90 degrees = pi/2.
    Click("StandardAnemometerSB");
    ClickMap(QPoint(500, 300));
    QTest::qWait(1);
    const auto anemometers = ObjectsOf<TStandardAnemometer>();
    ASSERT_EQ(anemometers.size(), 2u);
    for (const TStandardAnemometer* anemometer : anemometers) {
        SCOPED_TRACE(anemometer == first ? "the new project's" : "placed");
        EXPECT_EQ(anemometer->SpeedUnits, 6);
        EXPECT_NEAR(anemometer->WindSpeed, 11.176, 1e-9);
        EXPECT_NEAR(anemometer->GetWindDirection(), std::numbers::pi / 2.0, 1e-9);
        EXPECT_EQ(anemometer->HeightUnits, 4);
        EXPECT_NEAR(anemometer->GetHeight(), 10.0584, 1e-9);
    }
}

} // namespace
