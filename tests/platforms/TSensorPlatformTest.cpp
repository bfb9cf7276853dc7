#include "sensors/SensorFixtures.h"

using namespace vortisan::test;

namespace {

class TSensorPlatformTest : public SensorFixture
{};

// The atmosphere does not delete its point platform: a platform whose carrier goes first stops following
// it (no link to the freed object) and still writes the carrier's id.
TEST_F(TSensorPlatformTest, APlatformOutlivingItsCarrierDropsTheLinkAndKeepsTheId)
{
    auto* carrier = new TTestEmitter(Project.get(), TKind::PointSource, {});
    const int32_t carrierId = carrier->ObjectId;
    auto* platform = new TPointPlatform(Project.get(), carrier);
    ASSERT_EQ(platform->GetCarrier(), carrier);
    Delete(carrier);
    EXPECT_EQ(platform->GetCarrier(), nullptr);
    EXPECT_EQ(platform->GetPosition(), platform->ScreenPosition);

    bool loadOK = true;
    auto* copy = Load<TPointPlatform>(Save(*platform), loadOK);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(loadOK);
    EXPECT_EQ(copy->CarrierId, carrierId);
}

} // namespace
