// Node chains: the node items of the popup menu, insertion and deletion at their limits, picking nodes
// at the edges of their squares, dragging one node or the whole chain, group rotation, the single-chain
// rescale, and the record with its bounded node count.
#include "GeometryFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace vortisan::test;

namespace {

class TNPointMapObjectTest : public GeometryFixture
{
protected:
    TTestNPoint* Make(const std::vector<TPoint>& points) { return new TTestNPoint(Project.get(), points); }
    // A straight chain of `count` nodes from (x0, y) to the east, `step` apart.
    TTestNPoint* MakeRow(int count, int x0 = 100, int y = 100, int step = 100)
    {
        std::vector<TPoint> points;
        for (int i = 0; i < count; ++i)
            points.push_back(TPoint{x0 + i * step, y});
        return Make(points);
    }
    // The captions that follow the root's items; a right click selects the chain, so the root's last
    // item is "&Delete".
    std::vector<std::string> MenuAfterRightClick(TTestNPoint* chain, TPoint at)
    {
        // The click fills the project's popup menu, whose captions are copied in order and cut
        // behind the delete item.
        Click(chain, at, WM_RBUTTONDOWN);
        std::vector<std::string> captions;
        for (const TPopupMenuItem& item : Project->GetPopupMenu().GetItems())
            captions.push_back(item.Caption);
        const auto rootEnd = std::find(captions.begin(), captions.end(), DeleteItem);
        EXPECT_NE(rootEnd, captions.end());
        // Without a delete item the whole list is returned, since rootEnd + 1 would step past the
        // end. The expectation above has then already failed.
        return rootEnd == captions.end() ? captions : std::vector<std::string>(rootEnd + 1, captions.end());
    }
};

TEST_F(TNPointMapObjectTest, ThePopupMenuOffersTheNodeItemsThatTheNodeAllows)
{
    const std::string sep = SeparatorItem;
    const std::string del = TNPointMapObject::DeleteNodeItem;
    const std::string before = TNPointMapObject::InsertNodeBeforeItem;
    const std::string after = TNPointMapObject::InsertNodeAfterItem;

    // The first node has nothing before it and the last nothing after it, so each lacks one insert
    // item; the middle node gets both. A click that hits no node adds not even the separator.
    TTestNPoint* three = MakeRow(3);
    EXPECT_EQ(MenuAfterRightClick(three, TPoint{100, 100}), (std::vector<std::string>{sep, del, after}));
    EXPECT_EQ(MenuAfterRightClick(three, TPoint{200, 100}), (std::vector<std::string>{sep, del, before, after}));
    EXPECT_EQ(MenuAfterRightClick(three, TPoint{300, 100}), (std::vector<std::string>{sep, del, before}));
    EXPECT_EQ(MenuAfterRightClick(three, TPoint{150, 150}), (std::vector<std::string>{})) << "no node hit";

    TTestNPoint* two = MakeRow(2, 100, 300);
    EXPECT_EQ(MenuAfterRightClick(two, TPoint{100, 300}), (std::vector<std::string>{sep, after}))
        << "two nodes are the least a chain keeps";
}

TEST_F(TNPointMapObjectTest, InsertingAfterTheFirstNodeTakesTheMidpointTruncatedInTheIntegerNodes)
{
    // The midpoint of (0, 0) and (11, 5) is (5.5, 2.5). ExactNodes keeps it, while Nodes holds it
    // truncated to (5, 2); rounding would give (6, 3).
    TTestNPoint* chain = Make({TPoint{0, 0}, TPoint{11, 5}});
    Click(chain, TPoint{0, 0}, WM_RBUTTONDOWN);
    ASSERT_EQ(chain->GrabbedNode, 0);
    ASSERT_TRUE(Project->GetPopupMenu().Click(TNPointMapObject::InsertNodeAfterItem));
    ASSERT_EQ(chain->NodeCount, 3);
    EXPECT_EQ(chain->Nodes, (std::vector<TPoint>{{0, 0}, {5, 2}, {11, 5}}));
    EXPECT_EQ(chain->ExactNodes[1], (TDoublePoint{5.5, 2.5}));
    // These lists run parallel to Nodes, so an insertion must lengthen every one of them, or an
    // index valid in Nodes would run past the end of another.
    for (const auto* list : {&chain->PreviousNodes, &chain->ReferenceNodes, &chain->NodeDragOffsets})
        EXPECT_EQ(list->size(), 3u);
    EXPECT_EQ(chain->SegmentLengths.size(), 3u);

    // The new node lies inside the first node's square, which wins a right click there; delete it directly.
    chain->DeleteNode(1);
    EXPECT_EQ(chain->Nodes, (std::vector<TPoint>{{0, 0}, {11, 5}}));
    EXPECT_EQ(chain->ExactNodes, (std::vector<TDoublePoint>{{0, 0}, {11, 5}}));
}

TEST_F(TNPointMapObjectTest, InsertionStopsAt2048NodesAndDeletionAtTwo)
{
    // One node short of the limit, so the first insertion must succeed and the second must change
    // nothing.
    TTestNPoint* chain = MakeRow(2047, 0, 100, 1);
    chain->InsertNode(1);
    EXPECT_EQ(chain->NodeCount, 2048);
    chain->InsertNode(1);
    EXPECT_EQ(chain->NodeCount, 2048) << "no insertion at 2048";
    EXPECT_EQ(chain->Nodes.size(), 2048u);

    TTestNPoint* chain3 = MakeRow(3, 100, 300);
    // The index is the place the new node would take, so a chain of three accepts 1 and 2 only.
    chain3->InsertNode(0); // no insertion before the first node
    chain3->InsertNode(3); // nor after the last
    EXPECT_EQ(chain3->NodeCount, 3);
    chain3->DeleteNode(3);
    chain3->DeleteNode(-1);
    EXPECT_EQ(chain3->NodeCount, 3) << "indexes outside the chain change nothing";
    // Removing the first node makes (200, 300) the new first node, and ScreenPosition follows it.
    // The next call finds two nodes and is refused.
    chain3->DeleteNode(0);
    EXPECT_EQ(chain3->Nodes, (std::vector<TPoint>{{200, 300}, {300, 300}}));
    chain3->DeleteNode(0);
    EXPECT_EQ(chain3->NodeCount, 2) << "a chain keeps two nodes";
    EXPECT_EQ(chain3->ScreenPosition, (TPoint{200, 300})) << "the first node stands for the chain";
}

TEST_F(TNPointMapObjectTest, ANodeIsPickedInsideItsSquareAndTheLowerIndexWinsWhereSquaresOverlap)
{
    TTestNPoint* chain = Make({TPoint{100, 100}, TPoint{200, 100}, TPoint{210, 100}});
    struct Case
    {
        TPoint At;
        int Grabbed;
    };
    // The squares include their left and top edges but not their right and bottom ones: around
    // node 1 x runs from 192 to 207. The squares of nodes 1 and 2 share 202 to 207, and there the
    // lower index wins. A grabbed value of 3, the node count, means that no node was hit.
    for (const Case& c : {Case{{208, 100}, 2}, // exactly HandleSize right of node 1: node 2 only
                          Case{{192, 100}, 1}, // exactly HandleSize left of node 1
                          Case{{205, 100}, 1}, // in both squares of nodes 1 and 2
                          Case{{108, 100}, 3}, // right of node 0: no node, GrabbedNode = NodeCount
                          Case{{100, 108}, 3}, Case{{100, 92}, 0}}) {
        Click(chain, c.At);
        EXPECT_EQ(chain->GrabbedNode, c.Grabbed) << c.At.x << "," << c.At.y;
    }
}

TEST_F(TNPointMapObjectTest, OneSelectedChainMovesItsGrabbedNodeTwoSelectedMoveWhole)
{
    TTestNPoint* chain = MakeRow(3);
    // Both scales start away from 1, so that the drag's reset of Scale can be seen.
    chain->Scale = chain->ReferenceScale = 3.0;
    Click(chain, TPoint{302, 101});
    ASSERT_EQ(chain->GrabbedNode, 2);
    // The pointer holds node 2 at an offset of (2, 1), which the drag keeps: the pointer ends at
    // (302, 201) and the node at (300, 200).
    Drag(TPoint{302, 101}, TPoint{302, 201});
    EXPECT_EQ(chain->Nodes, (std::vector<TPoint>{{100, 100}, {200, 100}, {300, 200}}));
    EXPECT_EQ(chain->Scale, 1.0);
    // Entry 2 is the length of the segment that ends at node 2, here from (200, 100) to (300,
    // 200).
    EXPECT_NEAR(chain->SegmentLengths[2], std::hypot(100.0, 100.0), 1e-9);
    EXPECT_NEAR(chain->Angle, 1.5 * Pi + std::atan2(100.0, 200.0), 1e-12) << "last -> first points west and up";

    TTestNPoint* other = MakeRow(2, 100, 400);
    // With a second object selected, grabbing node 2 no longer singles it out: the pointer's shift
    // of (10, -10) goes to all nodes of both chains.
    SelectOnly({chain, other});
    Drag(TPoint{300, 200}, TPoint{310, 190});
    EXPECT_EQ(chain->Nodes, (std::vector<TPoint>{{110, 90}, {210, 90}, {310, 190}}));
    EXPECT_EQ(other->Nodes, (std::vector<TPoint>{{110, 390}, {210, 390}}));
}

TEST_F(TNPointMapObjectTest, AGroupTurnMovesEveryNodeFromItsReference)
{
    TTestNPoint* chain = MakeRow(3, 100, 200);
    auto* other = new TTestRotatable(Project.get(), TPoint{200, 300});
    SetTool(RotateTool);
    SelectOnly({chain, other});
    // The pivot lies midway between the row's middle node (200, 200) and the other object (200,
    // 300).
    ExpectNear(Pivot().ExactPosition, TDoublePoint{200, 250});
    // Only the direction from the pivot counts: the pointer goes from 100 pixels east to 80 pixels
    // south, and the distances still do not shrink. An offset (x, y) becomes (-y, x), so node 0 at
    // (-100, -50) goes to (50, -100), which is (250, 150) on the map.
    Drag(TPoint{300, 250}, TPoint{200, 330}); // a quarter turn clockwise
    EXPECT_EQ(chain->Nodes, (std::vector<TPoint>{{250, 150}, {250, 250}, {250, 350}}));
    // The row's angle was 1.5 Pi, last to first node pointing west. The quarter turn adds Pi / 2,
    // and the sum stays at 2 Pi instead of wrapping to 0.
    EXPECT_NEAR(chain->Angle, 2.0 * Pi, 1e-12);
    EXPECT_EQ(chain->ScreenPosition, (TPoint{250, 150}));
    EXPECT_EQ(other->Position, (TPoint{150, 250}));
}

TEST_F(TNPointMapObjectTest, RescalingOneChainSpreadsItFromTheGrabbedNode)
{
    TTestNPoint* chain = MakeRow(3);
    SetTool(RescaleTool);
    Click(chain, TPoint{100, 100});
    ASSERT_EQ(chain->GrabbedNode, 0);
    // For a single chain the grabbed node is the pivot, so it stays in place while the others
    // spread from it.
    ExpectNear(Pivot().ExactPosition, TDoublePoint{100, 100});
    Project->ProcessMessages();
    Drag(TPoint{300, 100}, TPoint{400, 100}); // 200 -> 300 pixels from the pivot: 1.5 times
    ExpectNear(chain->ExactNodes[0], TDoublePoint{100, 100});
    ExpectNear(chain->ExactNodes[1], TDoublePoint{250, 100}, 1e-9);
    ExpectNear(chain->ExactNodes[2], TDoublePoint{400, 100}, 1e-9);
    EXPECT_DOUBLE_EQ(chain->Scale, 1.5);

    // The typed scale lays the chain out from its first node.
    double scale = 0.5;
    TMessage rescale;
    rescale.Msg = WM_USER_RESCALE_SELECTED;
    // Data points at the local variable, which has to live until SendMessage returns; the message
    // is handled within that call.
    rescale.Data = &scale;
    Project->SendMessage(rescale);
    // The factor applies to the chain as the drag left it: segments of 150 shrink to 75, which
    // gives 175 and 250. Scale takes the typed 0.5 itself, not 1.5 times 0.5.
    ExpectNear(chain->ExactNodes[1], TDoublePoint{175, 100}, 1e-9);
    ExpectNear(chain->ExactNodes[2], TDoublePoint{250, 100}, 1e-9);
    EXPECT_DOUBLE_EQ(chain->Scale, 0.5);
}

TEST_F(TNPointMapObjectTest, TheOutlineMarksEveryNodeJoinsThemAndCrossesTheCentroid)
{
    TTestNPoint* chain = Make({TPoint{100, 100}, TPoint{200, 100}, TPoint{200, 200}});
    TInvertedPixels expected;
    for (const TPoint c : chain->Nodes) {
        expected.Rectangle(c.x - 4, c.y - 4, c.x + 4, c.y + 4); // 6 x 6 around the node, one pixel out
        expected.CrossMarks(c);
        expected.Rectangle(c.x - 8, c.y - 8, c.x + 9, c.y + 9); // the grab square
    }
    // Two lines for three nodes: the chain is open, and nothing joins the last node to the first.
    expected.Line(TPoint{100, 100}, TPoint{200, 100});
    expected.Line(TPoint{200, 100}, TPoint{200, 200});
    const TPoint centroid{166, 133}; // trunc(500 / 3), trunc(400 / 3)
    expected.Line(TPoint{centroid.x, centroid.y - 5}, TPoint{centroid.x, centroid.y + 6});
    expected.Line(TPoint{centroid.x - 5, centroid.y}, TPoint{centroid.x + 6, centroid.y});
    EXPECT_EQ(SelectionMarks({chain}), expected.Pixels);
}

// The offset of the 4-byte field 0 of class ID 102 (NodeCount) in a written stream.
std::size_t NodeCountOffset(const std::string& bytes)
{
    // The key is 102 * 200 + 0 = 20400 = 0x4FB0, written low byte first, and the 4 is the field's
    // length in bytes. The array has no terminator, so the search string is built with an explicit
    // size.
    const unsigned char header[] = {TProjectStream::ShortFieldMarker, 0xB0, 0x4F, 4}; // key 20400
    const auto at = bytes.find(std::string(reinterpret_cast<const char*>(header), sizeof header));
    // A failed search is passed on as npos. Adding the header's size of 4 would wrap round to 3,
    // which looks like a valid offset.
    return at == std::string::npos ? at : at + sizeof header;
}

TEST_F(TNPointMapObjectTest, AChainOf150NodesWritesFieldsUpTo300AndReadsBackUnchanged)
{
    std::vector<TPoint> points;
    for (int i = 0; i < 150; ++i)
        points.push_back(TPoint{i * 5, 100 + (i % 7)});
    TTestNPoint* chain = Make(points);
    // Fractions in the last node show that the exact nodes are stored on their own: they could not
    // be rebuilt from the integer ones.
    chain->MoveNode(149, 747.25, 99.5);
    // Taken by value before the project is saved and opened, because the comparison below is with
    // an object looked up afresh after the reading.
    const std::vector<TPoint> nodes = chain->Nodes;
    const std::vector<TDoublePoint> exact = chain->ExactNodes;

    std::stringstream bytes;
    ASSERT_TRUE(SaveAndOpen(&bytes));
    const std::string written = bytes.str();
    const auto hasShortField = [&](uint16_t key, uint8_t length) {
        const char field[] = {static_cast<char>(TProjectStream::ShortFieldMarker), static_cast<char>(key & 0xFF),
                              static_cast<char>(key >> 8), static_cast<char>(length)};
        return written.find(std::string(field, sizeof field)) != std::string::npos;
    };
    EXPECT_TRUE(hasShortField(102 * 200 + 150, 8)) << "the last node";
    // Field 300 runs beyond the 200 keys of one class: 102 * 200 + 300 = 20700, which equals 103 *
    // 200 + 100. The reader has to take it as the chain's own all the same.
    EXPECT_TRUE(hasShortField(102 * 200 + 300, 16)) << "the last exact node, under the key of class 103";
    EXPECT_FALSE(hasShortField(102 * 200 + 301, 16));

    auto* read = FindOfKind<TTestNPoint>(NPointKind);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->NodeCount, 150);
    EXPECT_EQ(read->Nodes, nodes);
    EXPECT_EQ(read->ExactNodes, exact);
    EXPECT_EQ(read->GetExactNode(149), (TDoublePoint{747.25, 99.5}));
    EXPECT_EQ(read->GetExactNode(150), (TDoublePoint{})) << "outside the chain";
    // The grabbed node starts at none after a load, while the working lists must already have one
    // entry per node.
    EXPECT_EQ(read->GrabbedNode, -1);
    EXPECT_EQ(read->ReferenceNodes.size(), 150u);
    EXPECT_EQ(read->SegmentLengths.size(), 150u);
}

TEST_F(TNPointMapObjectTest, ANodeCountOutsideOneToTheNodesPresentFailsTheLoad)
{
    MakeRow(3);
    std::stringstream bytes;
    ASSERT_TRUE(SaveAndOpen(&bytes));
    const std::string good = bytes.str();
    const std::size_t at = NodeCountOffset(good);
    ASSERT_NE(at, std::string::npos);

    // Three nodes are stored, so 4 is the first count too many and 0 the first too few. The huge
    // values must fail in the same way.
    for (int32_t count : {0, -1, 4, 7, 1000000, INT32_MAX}) {
        std::string bad = good;
        // Overwrites just the four bytes of the count and leaves the stored nodes as they are, so
        // that the two disagree.
        std::memcpy(bad.data() + at, &count, sizeof count);
        EXPECT_FALSE(Open(bad)) << count;
    }
    // The unchanged bytes still open after all the refusals, so it was the count that failed them
    // and a failed load does not spoil the next one.
    EXPECT_TRUE(Open(good));
}

} // namespace
