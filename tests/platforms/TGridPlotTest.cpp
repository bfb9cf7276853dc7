// The grid plots: the contour plot and its icon, the cross-section plot, the condition-number plot with
// its test tower, the results windows they open, and their file records.
#include "sensors/SensorFixtures.h"

#include "mapobjects/TMapTool.h"
#include "platform/ResultWindowService.h"
#include "platform/TMessageQueue.h"
#include "platforms/TConditionNumberPlot.h"
#include "platforms/TConditionNumberTower.h"
#include "platforms/TContourPlatform.h"
#include "platforms/TContourPlot.h"
#include "platforms/TCrossSectionPlot.h"
#include "platforms/TSectionPlatform.h"
#include "project/LegacyProjectBytes.h"
#include "mapobjects/TKindRegistry.h"
#include "project/TSession.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"

#include <gtest/gtest.h>

namespace vortisan::test {
namespace {

// Each test builds its plots in the fixture's project while a recording service stands in for the
// results windows, so window traffic can be counted without opening anything.
class TGridPlotTest : public SensorFixture
{
protected:
    // The constructor takes the far corner first and the near corner second: (100, 100, 200, 100)
    // is passed on as (300, 200, 100, 100). Swapping the pairs would move the icon, which sits at
    // the first one.
    TContourPlot* NewContour(int x, int y, int w, int h) { return new TContourPlot(Project.get(), x + w, y + h, x, y); }
    TConditionNumberPlot* NewConditionPlot(int x, int y, int w, int h)
    {
        return new TConditionNumberPlot(Project.get(), x + w, y + h, x, y);
    }
    // Packs the point into LParam and the key flags into WParam, as a Windows mouse message
    // carries them; with the default of 0 no key or button counts as held.
    static TMessage MouseAt(TPoint p, intptr_t keys = 0)
    {
        TMessage message;
        message.WParam = keys;
        message.LParam = MakeLParam(p.x, p.y);
        return message;
    }
    // Copies the summary into plain strings so that a test can compare the whole list at once,
    // including that nothing follows the last expected line.
    static std::vector<std::string> Lines(const TMapObject& object)
    {
        TStringList list;
        object.WriteSummary(list);
        std::vector<std::string> lines;
        for (const TTextLine& line : list)
            lines.push_back(line.Text);
        return lines;
    }
    // Declared before the scope that refers to it: members are built in this order and destroyed
    // in reverse, so the recorder outlives the scope.
    RecordingResultWindowService Windows;
    ResultWindowServiceScope WindowScope{Windows};
};

// A plot dragged smaller than its icon grows to 32 × 32; the icon sits in the far corner and the plot's
// position is the icon's centre.
TEST_F(TGridPlotTest, AContourPlotIsAtLeastItsIconAndAnswersByItsIcon)
{
    TContourPlot* small = NewContour(10, 10, 5, 8);
    EXPECT_DOUBLE_EQ(small->GetWidth(), 32.0);
    EXPECT_DOUBLE_EQ(small->GetHeight(), 32.0);
    TContourPlot* plot = NewContour(100, 100, 200, 100);
    plot->Visible = true;
    // Corner 0 is the plot's far corner and corner 2 lies one icon size back on both axes: 300 -
    // 32 = 268 and 200 - 32 = 168. The position is halfway between them, (284, 184).
    EXPECT_EQ(plot->GetIconCorner(0), (TPoint{300, 200}));
    EXPECT_EQ(plot->GetIconCorner(2), (TPoint{268, 168}));
    EXPECT_EQ(plot->GetPosition(), (TPoint{284, 184}));
    Project->SetMapTool(ToolCode(TMapTool::ObjectInfo));
    EXPECT_TRUE(plot->HitTest(290, 190)) << "in the icon";
    EXPECT_FALSE(plot->HitTest(150, 150)) << "in the area, outside the icon";
    EXPECT_FALSE(plot->HitTest(100, 100)) << "on a handle, outside the pointer tools";
    // The point refused above is now accepted, because both the tool and the selection have
    // changed.
    Project->SetMapTool(ToolCode(TMapTool::Pointer));
    plot->SetSelected(true);
    EXPECT_TRUE(plot->HitTest(150, 150)) << "selected, the whole area";
}

TEST_F(TGridPlotTest, ThePlotWindowOpensOnReleaseOnlyOnceResultsExist)
{
    TContourPlot* plot = NewContour(100, 100, 200, 100);
    // The icon's centre for a plot of this size, so the release lands on the plot's own icon.
    TMessage release = MouseAt({284, 184});
    plot->OnButtonUp(release);
    EXPECT_TRUE(Windows.Calls().empty()) << "nothing before a run";
    // Set by hand in place of a run; the flag alone makes the same release open the window.
    Session().Project.SimulationDone = true;
    plot->OnButtonUp(release);
    // The second release must reuse the open window: the two together give one Create and one
    // Show.
    plot->OnButtonUp(release);
    ASSERT_EQ(Windows.CallsOf("Create").size(), 1u);
    EXPECT_EQ(Windows.CallsOf("Create")[0].WindowClass, "TContourPlotResultsForm");
    EXPECT_EQ(Windows.CallsOf("Create")[0].Owner, plot);
    EXPECT_EQ(Windows.CallsOf("Show").size(), 1u);
    plot->OnClockEvent(0.0f, 33);
    EXPECT_EQ(Windows.CallsOf("UpdateResults").size(), 1u) << "refreshed at pass 33";
    // The window's recorded owner is the plot, so it has to be destroyed with it or it would be
    // left with a dangling owner.
    Delete(plot);
    EXPECT_EQ(Windows.CallsOf("Destroy").size(), 1u);
}

TEST_F(TGridPlotTest, DuringARunTheSummarySaysNewResultsArePending)
{
    TContourPlot* plot = NewContour(100, 100, 200, 100);
    Session().Project.SimulationRunning = true;
    const std::vector<std::string> lines = Lines(*plot);
    // Guards the three indexed reads below; further lines may follow them.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], " " + plot->Name + ": ");
    EXPECT_EQ(lines[1], " Model run is incomplete; new results pending");
    EXPECT_EQ(lines[2], " Plot data:");
    // The run flag is still set, so this also shows that a disabled plot reports only that and
    // drops the pending notice.
    plot->SetEnabled(false);
    EXPECT_EQ(Lines(*plot), (std::vector<std::string>{" " + plot->Name + ": ", " Not enabled"}));
}

TEST_F(TGridPlotTest, SensorsDroppedOnAPlotLandOnItsPlatformAndNameItsLabel)
{
    TContourPlot* plot = NewContour(100, 100, 200, 100);
    ASSERT_NE(NewSensor(plot->GetPlatform()), nullptr);
    EXPECT_EQ(plot->GetPlatform()->GetSensorCount(), 1);
    EXPECT_EQ(plot->LabelText, plot->GetPlatform()->GetSensorLabel());
    // Without this check two empty labels would satisfy the comparison above.
    EXPECT_FALSE(plot->LabelText.empty());
}

TEST_F(TGridPlotTest, ACrossSectionMarksOneSquarePerColumnAndNamesItsZeroHeight)
{
    auto* plot = new TCrossSectionPlot(Project.get(), {0, 0}, {100, 0});
    EXPECT_EQ(plot->Name, "Cross-section Plot 1");
    EXPECT_EQ(plot->HandleSize, 10);
    plot->SetDrawLocations(true);
    EXPECT_EQ(plot->DrawLocations, 1);
    plot->SetErrorCode(13, true);
    // The heights are written straight to the fields, bypassing the setters. Both are zero, yet
    // only the start height may be reported, hence exactly one line below.
    plot->GetPlatform()->StartHeight = 0.0;
    plot->GetPlatform()->EndHeight = 0.0;
    TStringList list;
    plot->AppendErrorMessages(list);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Text(0), plot->Name + ": start height is zero.");
    auto* copy = dynamic_cast<TCrossSectionPlot*>(plot->Clone());
    ASSERT_NE(copy, nullptr);
    // A shared platform would tie the copy to the original's grid; the copy gets its own, whose
    // carrier points back to the copy.
    EXPECT_NE(copy->GetPlatform(), plot->GetPlatform());
    EXPECT_EQ(copy->GetPlatform()->Carrier, copy);
    // The counter reached 1 with the first plot, and cloning must not advance it.
    EXPECT_EQ(Session().Project.KindStates.Of<TKindNumber<TCrossSectionPlot>>().Value, 1);
}

// A new condition-number plot carries the two concentration sensors it compares; a third, or a second
// on a contour plot's grid, is refused as on any platform.
TEST_F(TGridPlotTest, AConditionPlotCarriesTwoConcentrationSensorsAndNoMore)
{
    TConditionNumberPlot* plot = NewConditionPlot(100, 100, 200, 100);
    TContourPlatform* grid = plot->GetPlatform();
    // The test adds no sensor itself, so both come with the making of the plot.
    EXPECT_EQ(grid->GetKindCount(SensorKindIndex::Concentration), 2);
    EXPECT_EQ(grid->GetSensorCount(), 2);
    EXPECT_EQ(CreateSensorOfKind(SensorKindIndex::Concentration, grid, 1), nullptr);
    // A refusal returns null and must also leave the count as it was, with no sensor half added.
    EXPECT_EQ(grid->GetKindCount(SensorKindIndex::Concentration), 2);

    TContourPlot* contour = NewContour(400, 100, 200, 100);
    // The grid here is a TContourPlatform too, but it takes one concentration sensor instead of
    // two, so the limit depends on the plot and not on the platform's type.
    ASSERT_NE(CreateSensorOfKind(SensorKindIndex::Concentration, contour->GetPlatform(), 1), nullptr);
    EXPECT_EQ(CreateSensorOfKind(SensorKindIndex::Concentration, contour->GetPlatform(), 1), nullptr);
    EXPECT_EQ(contour->GetPlatform()->GetKindCount(SensorKindIndex::Concentration), 1);
}

// Outside the plot the readout is -9999, below 1 "inconsistent"; inside, the grid is interpolated.
TEST_F(TGridPlotTest, ConditionNumbersBelowOneOrOutsideThePlotReadInconsistent)
{
    TConditionNumberPlot* plot = NewConditionPlot(100, 100, 200, 100);
    EXPECT_EQ(plot->Name, "Condition Number Plot");
    // The plot covers 100 <= x < 300: 99 is one pixel short of the near edge, and 300 = 100 + 200
    // is already outside.
    EXPECT_DOUBLE_EQ(plot->ConditionNumberAt({99, 150}), -9999.0);
    EXPECT_DOUBLE_EQ(plot->ConditionNumberAt({300, 150}), -9999.0) << "the far edge is outside";
    EXPECT_NE(plot->ConditionNumberLine({50, 50}).find(") = inconsistent"), std::string::npos);
    // This point is inside, but without a run the grid holds zeros, and 0 is below 1.
    EXPECT_NE(plot->ConditionNumberLine({150, 150}).find(") = inconsistent"), std::string::npos) << "zeros";
}

// The grid follows the platform's new size, so a readout near the far edge stays inside it.
TEST_F(TGridPlotTest, AResizedConditionGridKeepsTheReadoutInBounds)
{
    TConditionNumberPlot* plot = NewConditionPlot(100, 100, 200, 100);
    plot->GetPlatform()->SetGridSize(3, 2);
    // The outer vector runs over the columns and the inner one over the rows, so 3 x 2 gives three
    // vectors of two.
    ASSERT_EQ(plot->GetGrid().size(), 3u);
    ASSERT_EQ(plot->GetGrid()[0].size(), 2u);
    plot->GetPlatform()->SetGridSize(50, 60);
    ASSERT_EQ(plot->GetGrid().size(), 50u);
    // The last pixel inside the plot, where interpolation comes closest to the end of the grid. A
    // result of 0 rather than -9999 shows that the point counted as inside and read the resized,
    // zero-filled grid.
    EXPECT_DOUBLE_EQ(plot->ConditionNumberAt({299, 199}), 0.0);
    EXPECT_DOUBLE_EQ(plot->ConditionNumberAt({100, 100}), 0.0);
}

TEST_F(TGridPlotTest, TheTestTowerFollowsItsPlotAndStaysFifteenPixelsInside)
{
    TConditionNumberPlot* plot = NewConditionPlot(100, 100, 200, 100);
    TConditionNumberTower* tower = plot->GetTestTower();
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->Position, (TPoint{200, 150})) << "made at the centre";
    EXPECT_EQ(tower->Clone(), nullptr) << "cannot be copied";
    EXPECT_FALSE(tower->Deletable) << "goes only with its plot";
    // The plot moves 40 px to the right and the tower by the same amount, from 200 to 240.
    plot->SetPosition(140.0, 100.0);
    EXPECT_EQ(tower->Position, (TPoint{240, 150}));
    // Shrinking the plot to 60 px leaves the tower past its edge: it stops at 200 - 15.
    plot->SetWidth(100.0);
    // The far edge is now at 140 + 100 = 240, so the tower is pushed back to 240 - 15 = 225.
    EXPECT_EQ(tower->Position, (TPoint{225, 150}));
    plot->SetWidth(60.0);
    EXPECT_EQ(tower->Position, (TPoint{185, 150}));
    // Dragged with the pointer tool past the top, it stops 15 px inside.
    Project->SetMapTool(ToolCode(TMapTool::Pointer));
    // With no grab offset the tower's wanted position is the mouse point itself.
    tower->DragOffset = TDoublePoint{0.0, 0.0};
    TMessage drag = MouseAt({170, 20});
    tower->DragTo(drag);
    // Only y is limited, to 100 + 15 = 115; x = 170 lies within 155 to 185 and is kept.
    EXPECT_EQ(tower->Position, (TPoint{170, 115}));
}

// The tower lets go of the plot before the plot goes, and goes with it.
TEST_F(TGridPlotTest, DeletingAConditionPlotTakesItsTowerAndPlatformAlong)
{
    TConditionNumberPlot* plot = NewConditionPlot(100, 100, 200, 100);
    // The ids are taken beforehand, since the tower and platform pointers may not be used once the
    // plot is deleted.
    const int32_t towerId = plot->GetTestTower()->ObjectId;
    const int32_t platformId = plot->GetPlatform()->ObjectId;
    // A selected tower makes the deletion cope with a selection that refers to an object about to
    // go.
    plot->GetTestTower()->SetSelected(true);
    Delete(plot);
    EXPECT_EQ(FindMapObjectById(towerId), nullptr);
    EXPECT_EQ(FindMapObjectById(platformId), nullptr);
}

TEST_F(TGridPlotTest, PlotsSurviveSaveAndOpenAndFailWithoutTheirParts)
{
    TContourPlot* contour = NewContour(100, 100, 200, 100);
    contour->LabelText = "C";
    bool ok = false;
    auto* contourCopy = Load<TContourPlot>(Save(*contour), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(contourCopy->LabelText, "C");
    EXPECT_EQ(contourCopy->PlatformId, contour->GetPlatform()->ObjectId);
    EXPECT_EQ(contourCopy->GetIconSize(), 32);
    // Loading restores only the ids; this call turns them into pointers. The original is still in
    // the project, so the copy finds the original's platform.
    contourCopy->ResolveLinks();
    EXPECT_EQ(contourCopy->GetPlatform(), contour->GetPlatform());

    auto* section = new TCrossSectionPlot(Project.get(), {0, 0}, {100, 0});
    section->SetDrawLocations(true);
    auto* sectionCopy = Load<TCrossSectionPlot>(Save(*section), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(sectionCopy->DrawLocations, 1);
    EXPECT_EQ(sectionCopy->GetEndPoint().x, 100.0);

    TConditionNumberPlot* plot = NewConditionPlot(100, 100, 200, 100);
    auto* plotCopy = Load<TConditionNumberPlot>(Save(*plot), ok);
    ASSERT_TRUE(ok);
    auto* towerCopy = Load<TConditionNumberTower>(Save(*plot->GetTestTower()), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(towerCopy->PlotId, plot->ObjectId);
    // Reset so that the check below judges only the two ResolveLinks calls that follow.
    Project->LoadOK = true;
    plotCopy->ResolveLinks();
    towerCopy->ResolveLinks();
    EXPECT_TRUE(Project->LoadOK);
    // The tower's id was saved with the plot, so the copy links to the original tower and not to
    // the separately loaded one.
    EXPECT_EQ(plotCopy->GetTestTower(), plot->GetTestTower());
    EXPECT_EQ(plotCopy->GetGrid().size(), 20u);

    // Each missing part fails the load.
    for (TMapObject* object : std::initializer_list<TMapObject*>{contourCopy, sectionCopy, plotCopy, towerCopy}) {
        // Reset for each object, or one failure would carry over and hide a later object that
        // wrongly resolves.
        Project->LoadOK = true;
        // The casts are separate tests, not a chain, so an object that fits several of these types
        // has each matching id replaced by one that should match nothing.
        if (auto* p = dynamic_cast<TContourPlot*>(object))
            p->PlatformId = 987654;
        if (auto* p = dynamic_cast<TCrossSectionPlot*>(object))
            p->PlatformId = 987654;
        if (auto* p = dynamic_cast<TConditionNumberPlot*>(object))
            p->TestTowerId = 987654;
        if (auto* p = dynamic_cast<TConditionNumberTower*>(object))
            p->PlotId = 987654;
        object->ResolveLinks();
        EXPECT_FALSE(Project->LoadOK) << object->Name;
    }
}

// Files without the icon size take the size of a new plot instead of failing or leaving it unset.
class TContourPlotWithoutIconSize : public TContourPlot
{
public:
    using TContourPlot::TContourPlot;
    void Write(TProjectStream& stream) const override
    {
        // Calls the base's Write directly, skipping TContourPlot's own, and then writes just
        // fields 0 and 1 under the contour plot's class ID. The record therefore loads as an
        // ordinary contour plot that lacks the icon size.
        T2DMapObject::Write(stream);
        stream.SetClassID(TContourPlot::ClassID);
        stream.WriteInt32(0, 0);
        stream.WriteInt32(1, GetPlatform()->ObjectId);
    }
};

TEST_F(TGridPlotTest, AFileWithoutTheIconSizeGivesThirtyTwo)
{
    auto* plot = new TContourPlotWithoutIconSize(Project.get(), 300, 200, 100, 100);
    bool ok = false;
    auto* copy = Load<TContourPlot>(Save(*plot), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(copy->GetIconSize(), 32);
    // The default also reaches the geometry: the corner is again 32 px back from (300, 200).
    EXPECT_EQ(copy->GetIconCorner(2), (TPoint{268, 168}));
}

// An old file's cross-section plot: the two-point part, the platform id, the label, the copy counter;
// its end handles become 10 px.
TEST_F(TGridPlotTest, AnOldCrossSectionRecordFindsItsPlatformAndLabel)
{
    // The record has no field names, so the order and the exact type of each value below are its
    // layout; one value of another width would shift everything after it.
    TLegacyBytes w;
    w.Object(KindCode(TKind::CrossSectionPlot), 51, "Cross-section Plot 2", TPoint{10, 20}, {});
    w.Value(TDoublePoint{10.0, 20.0}); // reference position
    w.Value(TDoublePoint{10.0, 20.0}); // previous position
    for (double value : {0.0, 1.0, 0.0, 1.0}) // angle, scale and their references
        w.Value(value);
    // Deliberately not 10, so the handle size checked at the end cannot simply have been read from
    // the record.
    w.Value(int32_t{7}); // handle size
    // Agrees with the points: from (10, 20) to (110, 20) is 100 px.
    w.Value(100.0); // length
    w.Value(TPoint{110, 20}); // end point
    // The first three passes write the end point (110, 20), the last a zero drag offset.
    for (int i = 0; i < 4; ++i) // exact, previous and reference end, end drag offset
        w.Value(i < 3 ? TDoublePoint{110.0, 20.0} : TDoublePoint{0.0, 0.0});
    // No platform with this id is made here; the links are not resolved, so only the stored number
    // is checked.
    w.Value(int32_t{77}); // platform id
    w.Text("C");
    w.Value(int32_t{4}); // copy counter
    // A marker behind the record: reading it back as the next byte proves that the loader consumed
    // exactly the record, neither more nor less.
    w.Value(uint8_t{0xEE});
    std::stringstream bytes(w.Bytes);
    TLegacyStream legacy(Project.get(), bytes);
    auto* plot = dynamic_cast<TCrossSectionPlot*>(ReadLegacyObject(Project.get(), legacy));
    ASSERT_NE(plot, nullptr);
    ASSERT_TRUE(legacy.Ok);
    EXPECT_EQ(bytes.get(), 0xEE);
    EXPECT_EQ(plot->PlatformId, 77);
    EXPECT_EQ(plot->LabelText, "C");
    EXPECT_EQ(plot->HandleSize, 10);
    EXPECT_EQ(plot->DrawLocations, 0);
    // The counter is session state, not part of the plot: it takes the record's 4 although the
    // plot's name ends in 2.
    EXPECT_EQ(Session().Project.KindStates.Of<TKindNumber<TCrossSectionPlot>>().Value, 4);
}

} // namespace
} // namespace vortisan::test
