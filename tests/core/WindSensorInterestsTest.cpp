// What the wind's listeners hear, against the records: the surface-layer model takes every sensor that
// measures wind speed, direction or statistics as a possible source, and the Cerex data file checks every
// such sensor against its sonic anemometer. Their interests are made before later kinds exist, so they
// name the kinds; this keeps them in step with the records, so that a new wind sensor is heard when it
// changes.
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "devices/TCerexDataFile.h"
#include "mapobjects/TChangeInterest.h"
#include "mapobjects/TKindRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WindSensorInterestsTest, EveryKindMeasuringTheWindIsHeardByTheSurfaceLayerModelAndTheCerexDataFile)
{
    const TChangeInterest model = HeardChangesOf<TMOSurfaceLayerModel>();
    const TChangeInterest cerex = HeardChangesOf<TCerexDataFile>();
    int windKinds = 0;
    for (const TKindRecord* record : TKindRegistry::Instance().Records()) {
        const uint8_t kind = KindCode(record->Kind);
        if (!SensorKindMeasures(kind, TMeasured::WindSpeed) && !SensorKindMeasures(kind, TMeasured::WindDirection) &&
            !SensorKindMeasures(kind, TMeasured::WindStatistics))
            continue;
        ++windKinds;
        EXPECT_TRUE(model.SenderKinds.test(kind)) << record->ClassName << " is not heard by the surface-layer model";
        EXPECT_TRUE(cerex.SenderKinds.test(kind)) << record->ClassName << " is not heard by the Cerex data file";
    }
    EXPECT_GE(windKinds, 5) << "the standard and cup anemometers, the vane, the sonic, the statistics sensor";
}

} // namespace
