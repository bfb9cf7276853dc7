// The fields' link to their atmosphere.
#include "../mapobjects/MapObjectFixtures.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TPhysicalField.h"
#include "mapobjects/TObjectList.h"

using vortisan::test::ProjectFixture;

namespace {

// The tests here check that a field lets go of its link when the atmosphere it belongs to is
// deleted first.
class TPhysicalFieldTest : public ProjectFixture
{};

// A listed kind is looked up before and after the deletion, so the test shows both that the field
// outlives its atmosphere and that its link is cleared.
TEST_F(TPhysicalFieldTest, AFieldForgetsAnAtmosphereDeletedBeforeIt)
{
    const TKind kinds[] = {TKind::ConcentrationField, TKind::MoistureField, TKind::PressureField,
                           TKind::RadiationField,     TKind::SoundField,    TKind::TemperatureField,
                           TKind::WindField};
    for (TKind kind : kinds) {
        auto* field = dynamic_cast<TPhysicalField*>(FindMapObjectOfKind(kind));
        ASSERT_NE(field, nullptr) << int(KindCode(kind));
        EXPECT_EQ(field->Atmosphere, Project->Atmosphere) << int(KindCode(kind));
    }
    // The second loop searches the map again, as pointers from the first would not show whether
    // the fields are still there.
    Project->DeleteObject(Project->Atmosphere, true);
    for (TKind kind : kinds) {
        auto* field = dynamic_cast<TPhysicalField*>(FindMapObjectOfKind(kind));
        ASSERT_NE(field, nullptr) << int(KindCode(kind));
        EXPECT_EQ(field->Atmosphere, nullptr) << int(KindCode(kind));
    }
}

} // namespace
