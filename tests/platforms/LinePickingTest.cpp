// Objects drawn as a line or a path are picked anywhere on what they draw, within two pixels either side
// as a cable is, not only at their end or node squares or inside a region: the press, the double click and
// the status bar find them there, and a point beside the line finds the map below.
#include "sensors/SensorFixtures.h"

#include "platforms/TCrossSectionPlot.h"
#include "platforms/TIHFSensor.h"
#include "platforms/TLaser.h"
#include "platforms/TMultiPathSensor.h"
#include "platforms/TMultiPointSensor.h"
#include "platforms/TTransectPlot.h"
#include "shapes/TMapSurface.h"
#include "shapes/TPolyLine.h"

#include <functional>

namespace vortisan::test {
namespace {

class LinePickingTest : public SensorFixture
{
protected:
    TMapObject* MapBelow() { return &TMapSurface::OfProject(Project.get())->AsMapObject(); }
};

TEST_F(LinePickingTest, EachLineAndPathIsPickedOnWhatItDrawsAndNotBesideIt)
{
    // Every line runs through (200, 150), the middle of (100, 100)-(300, 200). The direction (2, 1)/sqrt 5
    // has the normal (-1, 2)/sqrt 5: (199, 152) lies 5/sqrt 5 = 2.24 px off the line, (198, 154) 4.47 px.
    // The half circle over (100, 200)-(300, 200) tops out at (200, 100); (200, 96) lies 4 px above it.
    struct TCase
    {
        const char* Name;
        std::function<TMapObject*(TProject*)> Make;
        TPoint On, Near, Off;
    };
    const TCase cases[] = {
        {"line sensor", [](TProject* p) { return new TLaser(p, 1, {100, 100}, {300, 200}); }, {200, 150}, {199, 152}, {198, 154}},
        {"cross-section plot", [](TProject* p) { return new TCrossSectionPlot(p, {100, 100}, {300, 200}); }, {200, 150}, {199, 152}, {198, 154}},
        {"IHF sensor", [](TProject* p) { return new TIHFSensor(p, {100, 100}, {300, 200}); }, {200, 150}, {199, 152}, {198, 154}},
        {"straight transect", [](TProject* p) { return new TTransectPlot(p, false, {100, 100}, {300, 200}); }, {200, 150}, {199, 152}, {198, 154}},
        {"curved transect", [](TProject* p) { return new TTransectPlot(p, true, {100, 200}, {300, 200}); }, {200, 100}, {200, 99}, {200, 96}},
        // The middle of the second segment, (300, 200)-(500, 100): (400, 150); its normal (1, 2)/sqrt 5.
        {"multi-path sensor", [](TProject* p) { return new TMultiPathSensor(p, {{100, 100}, {300, 200}, {500, 100}}, true); }, {400, 150}, {401, 152}, {402, 154}},
        {"multi-point sensor", [](TProject* p) { return new TMultiPointSensor(p, {{100, 100}, {300, 200}, {500, 100}}, true); }, {200, 150}, {199, 152}, {198, 154}},
        // A straight polyline closes round no region; a bent one runs along the edge of its own.
        {"straight polyline", [](TProject* p) { return new TPolyLine(p, {{100, 100}, {300, 200}}, nullptr, 1); }, {200, 150}, {199, 152}, {198, 154}},
        {"bent polyline", [](TProject* p) { return new TPolyLine(p, {{100, 100}, {300, 200}, {500, 100}}, nullptr, 1); }, {200, 150}, {199, 152}, {198, 154}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMapObject* object = c.Make(Project.get());
        EXPECT_EQ(Project->ObjectUnderPoint(c.On), object) << "on the line";
        EXPECT_EQ(Project->ObjectUnderPoint(c.Near), object) << "two pixels beside it";
        EXPECT_EQ(Project->ObjectUnderPoint(c.Off), MapBelow()) << "four pixels beside it";
        // Selected, it is still picked on its line.
        object->SetSelected(true);
        EXPECT_EQ(Project->ObjectUnderPoint(c.On), object) << "selected";
        object->SetSelected(false);
        Project->DeleteObject(object, true);
    }
}

} // namespace
} // namespace vortisan::test
