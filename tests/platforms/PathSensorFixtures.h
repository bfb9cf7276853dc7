#pragma once
// A project with the map scale set, and helpers that find a path sensor's parts.
#include "mapobjects/TMapGrid.h"
#include "platforms/TLaser.h"
#include "platforms/TLinePlatform.h"
#include "platforms/TMultiPathPlatform.h"
#include "platforms/TMultiPathSensor.h"
#include "platforms/TMultiPointPlatform.h"
#include "platforms/TMultiPointSensor.h"
#include "project/TTracerSpecies.h"
#include "sensors/SensorFixtures.h"

#include <gtest/gtest.h>

namespace vortisan::test {

class PathSensorFixture : public SensorFixture
{
protected:
    // The map at the given metres per pixel (the grid in metres).
    void SetScale(double metresPerPixel)
    {
        Project->MapGrid->SetDistanceUnit(1);
        Project->MapGrid->SetGridSpacingPixels(100);
        Project->MapGrid->SetGridSpacing(100.0 * metresPerPixel);
        ASSERT_DOUBLE_EQ(Project->MapGrid->GetMetresPerPixel(), metresPerPixel);
    }
    static TLSConcentrationSensor* FirstSensor(const TSensorPlatform* platform)
    {
        return dynamic_cast<TLSConcentrationSensor*>(platform->GetSensor(0));
    }
    static int Species(const std::string& name)
    {
        const TTracerNameTable& names = TracerNames();
        for (int i = 0; i < TracerCount; ++i)
            if (names[static_cast<std::size_t>(i)] == name)
                return i;
        return -1;
    }
};

} // namespace vortisan::test
