// Opening a project draws its map once, at the end of the load, however many redraws the objects asked
// for while they were read.
#include "mapobjects/MapObjectFixtures.h"
#include "mapobjects/TConnector.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TLocationLabel.h"
#include "mapobjects/TTextBox.h"
#include "project/TProjectFile.h"

#include "TestApp.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using vortisan::test::ProjectFixture;

class TOpenRedrawTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        vortisan::test::EnsureGuiApp();
        ProjectFixture::SetUp();
    }
};

TEST_F(TOpenRedrawTest, OpeningAProjectDrawsTheMapOnce)
{
    TDataChannel* source = nullptr;
    for (TMapObject* object : List().Items())
        for (TDataChannel* channel : object->GetDataBus().GetChannels())
            if (source == nullptr && channel->Mode == ChannelMode::Output)
                source = channel;
    ASSERT_NE(source, nullptr);
    for (int i = 0; i < 5; ++i) {
        auto* box = new TTextBox(Project.get(), TPoint{40 + 60 * i, 60});
        new TLocationLabel(Project.get(), TPoint{40 + 60 * i, 200});
        ASSERT_NE(CreateConnector(Project.get(), source, box->GetDataBus().GetChannels().front()), nullptr);
    }
    Project->ProcessMessages();
    std::ostringstream out(std::ios::binary);
    ASSERT_TRUE(WriteProjectToStream(*Project, out));
    Project.reset();
    Session().Reset();

    // Every redraw of the map repaints the overview.
    const int before = View.OverviewRepaints;
    std::istringstream in(out.str(), std::ios::binary);
    Project = ReadProjectFromStream(in);
    ASSERT_NE(Project, nullptr);
    ASSERT_TRUE(Project->LoadOK);
    Project->ProcessMessages();
    EXPECT_EQ(View.OverviewRepaints - before, 1);
}

} // namespace
