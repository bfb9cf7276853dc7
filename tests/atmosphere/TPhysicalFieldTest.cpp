// The fields' link to their atmosphere.
#include "../mapobjects/MapObjectFixtures.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TPhysicalField.h"
#include "mapobjects/TObjectList.h"

using vortisan::test::ProjectFixture;

namespace {

class TPhysicalFieldTest : public ProjectFixture
{
};

TEST_F(TPhysicalFieldTest, AFieldForgetsAnAtmosphereDeletedBeforeIt)
{
    using namespace AtmosphereKind;
    const uint8_t kinds[] = {ConcentrationField, MoistureField, PressureField, RadiationField, SoundField,
                             TemperatureField, WindField};
    for (uint8_t kind : kinds) {
        auto* field = dynamic_cast<TPhysicalField*>(FindMapObjectOfKind(kind));
        ASSERT_NE(field, nullptr) << int(kind);
        EXPECT_EQ(field->Atmosphere, Project->Atmosphere) << int(kind);
    }
    Project->DeleteObject(Project->Atmosphere, true);
    for (uint8_t kind : kinds) {
        auto* field = dynamic_cast<TPhysicalField*>(FindMapObjectOfKind(kind));
        ASSERT_NE(field, nullptr) << int(kind);
        EXPECT_EQ(field->Atmosphere, nullptr) << int(kind);
    }
}

} // namespace
