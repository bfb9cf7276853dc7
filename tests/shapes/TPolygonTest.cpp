// Polygon files: pairs of map coordinates from the grid origin (y up), "*" between polygons. Good lines
// make polygons in the project's drawing colour; a bad line stops the import and keeps what came before.
#include "ShapeFixtures.h"
#include "ScratchFiles.h"

#include "mapobjects/Strings.h"
#include "shapes/TPolygon.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using namespace vortisan::test;

class TPolygonTest : public ShapeFixture
{
protected:
    void SetUp() override
    {
        ShapeFixture::SetUp();
        // Origin at (80, 340), 0.1 m per pixel: map point (x, y) m is pixel (80 + 10 x, 340 - 10 y).
        ASSERT_EQ(Project->MapGrid->GetOrigin(), (TPoint{80, 340}));
        SetScale(0.1);
        Paint(Olive);
    }
    void TearDown() override
    {
        std::remove(FileName.c_str());
        ShapeFixture::TearDown();
    }
    TPolygon::TImportResult Read(const std::string& text)
    {
        std::istringstream in(text);
        return TPolygon::ReadPolygons(Project.get(), in);
    }
    std::vector<TMapShape*> Shapes() { return All<TMapShape>(); }
    std::string FileName = ScratchPath("polygons.txt");
};

TEST_F(TPolygonTest, GoodLinesMakePolygonsAtTheirMapCoordinates)
{
    const auto result = Read("0 0\n10, 0\n10;5\n*\n-2\t-2\n3:-2\n3 1\n");
    EXPECT_FALSE(result.BadData);
    EXPECT_EQ(result.Created, 2) << "the last polygon needs no closing line";
    const auto shapes = Shapes();
    ASSERT_EQ(shapes.size(), 2u);
    const std::vector<TPoint> first{{80, 340}, {180, 340}, {180, 290}};
    EXPECT_EQ(shapes[0]->GetScreenPoints(), first);
    const std::vector<TPoint> second{{60, 360}, {110, 360}, {110, 330}};
    EXPECT_EQ(shapes[1]->GetScreenPoints(), second);
    EXPECT_EQ(shapes[0]->GetColor(), Olive);
    EXPECT_EQ(All<TSourceColor>().size(), 1u);
}

TEST_F(TPolygonTest, ABadLineStopsTheImportAndKeepsTheCompletedPolygons)
{
    struct Case
    {
        const char* Text;
        int Created;
    };
    const Case cases[] = {
        {"0 0\n10 0\n10 5\n*\n1 2 3\n4 5\n", 1}, // three numbers
        {"0 0\n10 0\nten 5\n", 0}, // not a number
        {"0 0\n10\n", 0}, // one number
        {"0 0\n10 0\n10 5\n*\n0 0\nMissing 0\n1 1\n", 1}, // the no-value word
    };
    for (const Case& c : cases) {
        const auto result = Read(c.Text);
        EXPECT_TRUE(result.BadData) << c.Text;
        EXPECT_EQ(result.Created, c.Created) << c.Text;
        for (TMapShape* shape : Shapes())
            Project->DeleteObject(shape, true);
    }
}

TEST_F(TPolygonTest, APolygonEntirelyOutsideTheMapIsNotCreated)
{
    // 100 m east of the origin is pixel 1080, beyond the 800-pixel map.
    const auto result = Read("100 0\n110 0\n110 5\n*\n0 0\n1 0\n1 1\n");
    EXPECT_EQ(result.Created, 1);
    EXPECT_EQ(result.Outside, 1);
}

// A polygon with a point beyond any map (more than 24,000 pixels from the map's corner, 2.4 km at 0.1 m a
// pixel, or beyond the range of numbers) lies outside the map whatever its other points: it is not created,
// it counts as outside, and the polygons after it are read. The rectangle after it is at (80, 340) to
// (180, 290): 0 to 10 m east and 0 to 5 m north of the origin.
TEST_F(TPolygonTest, APolygonWithAPointBeyondAnyMapIsOutsideAndThePolygonsAfterItAreMade)
{
    const std::string rectangle = "0 0\n10 0\n10 5\n0 5\n";
    struct Case
    {
        const char* What;
        std::string Before;
    };
    const Case cases[] = {
        {"a triangle 50 km east", "50000 0\n50010 0\n50010 5\n*\n"},
        {"a point 50 km north among points on the map", "0 0\n0 50000\n10 5\n*\n"},
        {"a point beyond the range of numbers", "0 0\n1e999 0\n10 5\n*\n"},
        {"a point 10^150 m west", "-1e150 0\n1 1\n*\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const auto result = Read(c.Before + rectangle);
        EXPECT_FALSE(result.BadData);
        EXPECT_EQ(result.Outside, 1);
        EXPECT_EQ(result.Created, 1);
        const auto shapes = Shapes();
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0]->GetScreenPoints(), (std::vector<TPoint>{{80, 340}, {180, 340}, {180, 290}, {80, 290}}));
        Project->DeleteObject(shapes[0], true);
    }
    // A word after the far point is still bad data.
    const auto bad = Read("50000 0\nten 0\n*\n" + rectangle);
    EXPECT_TRUE(bad.BadData);
    EXPECT_EQ(bad.Created, 0);
    // Through the command: the outside message, and the rectangle made.
    {
        std::ofstream file(FileName);
        file << "50000 0\n50010 0\n50010 5\n*\n" << rectangle;
    }
    Prompts.ScriptFileName(FileName);
    TPolygon::ImportFromFile(Project.get());
    EXPECT_EQ(Shapes().size(), 1u);
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].Text,
              "One or more polygons lay entirely outside the present map and were not created.");
}

TEST_F(TPolygonTest, TheImportCommandAsksForAFileAndSaysWhatWentWrong)
{
    {
        std::ofstream file(FileName);
        file << "0 0\n10 0\n10 5\n*\n200 0\n210 0\n210 5\n";
    }
    Paint(Green);
    Project->OutputMode = 1;
    Prompts.ScriptFileName(FileName);
    TPolygon::ImportFromFile(Project.get());
    // Without a person the form changes nothing: the polygon takes the current colour and mode.
    ASSERT_EQ(Shapes().size(), 1u);
    EXPECT_EQ(Shapes()[0]->GetColor(), Green);
    EXPECT_EQ(Shapes()[0]->GivenMode, 1);
    ASSERT_EQ(Prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(Prompts.FileQuestions()[0].Title, "Import Polygon");
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].Text,
              "One or more polygons lay entirely outside the present map and were not created.");

    {
        std::ofstream file(FileName);
        file << "0 0\n10 0\n10 5\n*\n1 2 3\n";
    }
    Prompts.ScriptFileName(FileName);
    TPolygon::ImportFromFile(Project.get());
    EXPECT_EQ(Shapes().size(), 2u);
    EXPECT_EQ(Prompts.Messages().back().Text, "Encountered bad data in specified polygon coordinate file.");

    // Cancelled: nothing happens; a file that cannot be opened is reported.
    Prompts.ScriptFileName(std::nullopt);
    TPolygon::ImportFromFile(Project.get());
    EXPECT_EQ(Prompts.Messages().size(), 2u);
    Prompts.ScriptFileName(::testing::TempDir() + "no-such-folder/none.txt");
    TPolygon::ImportFromFile(Project.get());
    EXPECT_EQ(Prompts.Messages().back().Text, "Could not open the specified polygon coordinate file.");
    EXPECT_EQ(Prompts.Messages().back().Caption, FileErrorCaption);
    EXPECT_EQ(Shapes().size(), 2u);
}

} // namespace
