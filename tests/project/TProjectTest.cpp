/*
 * Checks a project as a whole: the objects it makes for itself, the order and searches of its
 * object list, and what becomes of them on closing, deleting, copying, pasting, saving and
 * loading. An object constructed on a project joins its list and is deleted with it, so the tests
 * hold plain pointers and free nothing at the end. Deletions chosen in the popup menu wait for
 * ProcessMessages(). The session, the seed source and the kind registry outlive a project, so some
 * tests put them back. A second fixture covers messages sent to the project and its objects.
 */
#include "../mapobjects/MapObjectFixtures.h"

#include "atmosphere/TAtmosphere.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TRotationPoint.h"
#include "platforms/TPointPlatform.h"
#include "project/TClock.h"
#include "project/TProjectStatus.h"
#include "shapes/TMapSurface.h"

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using vortisan::test::ProjectFixture;
using vortisan::test::TChangeSeen;
using vortisan::test::TCopyableTestObject;
using vortisan::test::TTestObject;

namespace {

class TProjectTest : public ProjectFixture
{
protected:
    // The object enters the project's list by being constructed and is deleted when the project
    // closes, so a caller may ignore the pointer. With the default kind it shows up in
    // TestOrder(); with another kind it does not.
    TTestObject* Make(const std::string& base, int8_t layer = -1, uint8_t kind = TTestObject::TestKind)
    {
        return new TTestObject(Project.get(), TPoint{10, 10}, base, layer, false, kind);
    }
    // The names of the test objects, in list order.
    std::string TestOrder() const
    {
        std::string order;
        // The project's own objects are in the same list and are left out by their kind, so four
        // test objects A to D read as "ABCD".
        for (const TMapObject* object : MapObjectList().Items())
            if (object->Kind == TTestObject::TestKind)
                order += object->Name;
        return order;
    }
};

TEST_F(TProjectTest, ANewProjectOwnsItsObjectsOnceEachInLayerOrder)
{
    EXPECT_EQ(Project->MapWidth, 800);
    EXPECT_EQ(Project->MapHeight, 600);
    const std::vector<std::pair<uint8_t, const char*>> owned{{3, "Project Clock"},
                                                             {2, "Project Status"},
                                                             {6, "Map Surface (Bare Soil)"},
                                                             {9, "Map Grid"},
                                                             {10, "North Indicator"},
                                                             {7, "Pivot/Rescale Point"},
                                                             {59, "Atmosphere"},
                                                             {33, "Point Platform"},
                                                             {61, "Moisture Field"},
                                                             {63, "Radiation Field"},
                                                             {64, "Sound Field"},
                                                             {60, "Concentration Field"},
                                                             {62, "Pressure Field"},
                                                             {65, "Temperature Field"},
                                                             {66, "Wind Field"},
                                                             {8, "Surface Layer Model"},
                                                             {25, "Background Concentration"}};
    for (const auto& [kind, name] : owned) {
        EXPECT_EQ(CountOfKind(kind), 1) << "kind " << int(kind);
        const TMapObject* object = FindMapObjectOfKind(kind);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->Name, name);
        EXPECT_FALSE(object->Deletable) << name;
    }
    // The loop found one object for each of the seventeen kinds; a list of seventeen therefore
    // holds nothing that the table leaves out.
    EXPECT_EQ(List().Count(), static_cast<int>(owned.size()));
    EXPECT_EQ(Project->Clock, FindMapObjectOfKind(3));
    EXPECT_EQ(Project->ProjectStatus, FindMapObjectOfKind(2));
    EXPECT_EQ(&Project->MapSurface->AsMapObject(), FindMapObjectOfKind(6));
    EXPECT_EQ(Project->MapGrid, FindMapObjectOfKind(9));
    EXPECT_EQ(Project->Compass, FindMapObjectOfKind(10));
    EXPECT_EQ(Project->RotationPoint, FindMapObjectOfKind(7));
    EXPECT_EQ(Project->Atmosphere, FindMapObjectOfKind(59));
    EXPECT_EQ(Project->Atmosphere->PointPlatformId, FindMapObjectOfKind(33)->ObjectId);

    // Comparing neighbours is enough to show the whole list sorted. Equal layers pass, so the
    // order within a layer is left open here.
    for (int i = 1; i < List().Count(); ++i)
        EXPECT_LE(List().At(i - 1)->Layer, List().At(i)->Layer);
    EXPECT_EQ(List().At(List().Count() - 1), Project->RotationPoint) << "layer 17 comes last";
    EXPECT_EQ(Project->ProjectStatus->GetPosition().x, CurrentShellView().ScrollBoxClientWidth() - 30);

    EXPECT_TRUE(Project->NotifyChanges);
    EXPECT_FALSE(Project->IsModified());
    // Reads as "ready implies no errors": a status that is not ready passes whatever the count is.
    EXPECT_TRUE(Project->ProjectStatus->SimulationReady == false || GetProjectErrorCount() == 0);
    EXPECT_EQ(GetProjectErrorCount(), 0);
}

TEST_F(TProjectTest, TheRandomSeedComesFromTheInjectedSource)
{
    // The fixture's project was constructed before this source was set, so a new project has to be
    // made to see it used.
    TProject::SetSeedSource([] { return 4242u; });
    // Closing comes first because a plain assignment would construct the new project while the old
    // one was still alive, and the session has room for one current project.
    Project.reset();
    Project = std::make_unique<TProject>(800, 600);
    EXPECT_EQ(Project->GetRandomSeed(), 4242u);
    // The source is static and outlives the project; left in place, it would hand 4242 to projects
    // of later tests.
    TProject::SetSeedSource({});
}

TEST_F(TProjectTest, ClosingDestroysEveryObjectLastFirstAndTheStatusObjectLast)
{
    int destroyed = 0;
    bool statusAlive = true;
    TProject* project = Project.get(); // the unique pointer is null while it deletes
    for (const char* name : {"A", "B", "C"}) {
        TTestObject* o = Make(name, 20); // behind the status object's layer
        // The callbacks hold references to locals of this test, so the project has to be closed
        // before the test returns, as it is below.
        o->OnDestroy = [&](TTestObject*) {
            ++destroyed;
            // Once false it stays false, so a single object that finds the status object gone is
            // enough to fail the test.
            statusAlive = statusAlive && project->ProjectStatus != nullptr;
        };
    }
    Project.reset();
    EXPECT_EQ(destroyed, 3);
    EXPECT_TRUE(statusAlive);
    EXPECT_EQ(MapObjectList().Count(), 0);
    // The session must not keep a pointer to the deleted project.
    EXPECT_EQ(Session().Project.CurrentProject, nullptr);
}

TEST_F(TProjectTest, WhileAProjectClosesItsObjectsStillFindTheNamesOfTheRest)
{
    // The list drops its name index at once when the project closes; a name asked meanwhile is answered
    // from the objects still listed. C goes first, then B, then A.
    std::vector<std::string> answers;
    // A name that is found is recorded as itself and one that is not as "-", so a single vector
    // shows both the answers and the order in which the objects were destroyed.
    auto ask = [&answers](const char* name) { answers.push_back(MapObjectNameExists(name) ? name : "-"); };
    for (const char* name : {"A", "B", "C"}) {
        TTestObject* o = Make(name, 20);
        o->OnDestroy = [&ask, own = std::string(name)](TTestObject*) {
            if (own == "C") {
                ask("A");
                ask("C");
            } else if (own == "B") {
                ask("C");
                ask("A");
            }
        };
    }
    Project.reset();
    // C finds A and itself ("A", "C"); B then misses C and finds A ("-", "A"); A asks nothing.
    EXPECT_EQ(answers, (std::vector<std::string>{"A", "C", "-", "A"}))
        << "an object in its own destructor is still listed; one gone is not";
}

TEST_F(TProjectTest, DroppedListIndexesAreBuiltAgainForNamesBroadcastsAndInsertions)
{
    // The indexes are dropped before each group of calls below, so that a deletion with name
    // searches, a broadcast, an insertion and a rename each start without them.
    TTestObject* first = Make("Tower 1", 5);
    TTestObject* second = Make("Tower 2", 3);
    TTestObject* mast = Make("Mast 1", 5);
    std::vector<TChangeSeen> log;
    for (TTestObject* o : {first, second, mast})
        o->Log = &log;
    List().DropIndexes();
    // The destructor takes the object out of the list, here directly after the indexes were
    // dropped.
    delete second;
    EXPECT_TRUE(MapObjectNameExists("Tower 1"));
    EXPECT_FALSE(MapObjectNameExists("Tower 2")) << "the deleted object's name is free";
    // The lowest free number is given: "Tower 1" is taken and the deletion freed 2. For "Mast" 1
    // is taken, so 2 follows as well.
    EXPECT_EQ(UniqueObjectName("Tower"), "Tower 2");
    EXPECT_EQ(UniqueObjectName("Mast"), "Mast 2");

    List().DropIndexes();
    // Whatever was logged up to now has to go, or the count of two below would include it.
    log.clear();
    // The sender receives its own change too. Both receivers are on layer 5, where the one made
    // first comes first.
    BroadcastObjectChanged(first, ChangeCode::Moved);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].Receiver, first) << "in list order";
    EXPECT_EQ(log[1].Receiver, mast);

    List().DropIndexes();
    TTestObject* third = Make("Tower 3", 4);
    // The insertion place is asked for after the object is in, so it lies directly behind it, one
    // past its index.
    EXPECT_EQ(List().IndexOf(third) + 1, FindLayerInsertIndex(4)) << "at the end of its layer";
    EXPECT_LT(List().IndexOf(third), List().IndexOf(first));
    EXPECT_EQ(UniqueObjectName("Tower"), "Tower 2");
    // The new object gets its log after construction, and the clearing below removes what the
    // other two may have logged about its arrival.
    third->Log = &log;
    log.clear();
    BroadcastObjectChanged(mast, ChangeCode::Moved);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].Receiver, third);
    EXPECT_EQ(log[1].Receiver, first);
    EXPECT_EQ(log[2].Receiver, mast);

    List().DropIndexes();
    // Assigning the name does not inform the list, so Renamed() has to follow. "Tower 1" is then
    // free again and is given before "Tower 2", which is free as well.
    first->Name = "Pole 1";
    List().Renamed(first);
    EXPECT_TRUE(MapObjectNameExists("Pole 1"));
    EXPECT_EQ(UniqueObjectName("Tower"), "Tower 1");
}

TEST_F(TProjectTest, WithItsIndexesDroppedTheListKeepsItsOrderThroughRemovalsMovesAndInsertions)
{
    // Sixty objects over four layers; the list is checked against a copy of it after every step: the same
    // objects in the same order and, at the end of each stretch, each found at its place and the deleted
    // ones not found (a search builds the dropped indexes again, so it waits until then).
    const int8_t layers[] = {-3, 2, 5, 100};
    // Item i goes to layer i % 4 of the table: fifteen items per layer, with items 3, 7, 11 up to
    // 59 on layer 100.
    std::vector<TTestObject*> made;
    for (int i = 0; i < 60; ++i)
        made.push_back(Make("Item " + std::to_string(i), layers[i % 4], TTestObject::TestKind));
    // The copy includes the project's own objects, so a place in the model is the same place in
    // the list.
    std::vector<TMapObject*> model = List().Items();
    ASSERT_EQ(model.back(), made[59]) << "layer 100 is the last";
    std::vector<const TMapObject*> deleted;
    // A fatal assertion leaves the lambda it stands in, not the test, so the steps after a failed
    // one still run.
    auto checkOrder = [&](const std::string& step) { ASSERT_EQ(List().Items(), model) << step; };
    auto check = [&](const std::string& step) {
        checkOrder(step);
        for (std::size_t i = 0; i < model.size(); ++i)
            ASSERT_EQ(List().IndexOf(model[i]), static_cast<int>(i)) << step;
        for (const TMapObject* gone : deleted) {
            // A later object may be given the address of a deleted one; that address is then in
            // the model again and is rightly found. The pointers in `deleted` are compared and not
            // followed.
            if (std::find(model.begin(), model.end(), gone) == model.end()) {
                ASSERT_FALSE(List().Contains(gone)) << step;
            }
        }
    };
    auto remove = [&](TMapObject* object, const std::string& step) {
        // The pointer leaves the model and is noted down before the delete; the list is updated by
        // the object's destruction, which is what the check afterwards looks at.
        std::erase(model, object);
        deleted.push_back(object);
        delete object;
        checkOrder(step);
    };

    // As in a closing project, which sends no changes: a broadcast would build the indexes again at once.
    Project->Destroying = true;
    List().DropIndexes();
    remove(made[59], "the last");
    // Layer 100 now ends with made[55]: the one before it, then the one before that.
    remove(made[51], "inside the list");
    // The end of layer 100 was 47, 51, 55; with 51 gone, item 47 stands directly before 55.
    remove(made[47], "just before the last one taken from inside");
    remove(made[0], "the first test object, walked for");
    // From the front onwards, each walked for, until the walks have cost more than building the keys again.
    for (int i = 1; i < 37; ++i)
        if (i % 4 != 3)
            remove(made[static_cast<std::size_t>(i)], "from the front, item " + std::to_string(i));
    // The loop removed 27 items, those from 1 to 36 that are not on layer 100. Items 41, 42, 45
    // and 58, needed below, are still there.
    Project->Destroying = false;
    check("the removals");

    List().DropIndexes();
    // Exchanging two objects of one layer keeps the list sorted by layer, which the insertion at
    // the end of this test relies on.
    const int a = List().IndexOf(made[41]); // both layer 2
    const int b = List().IndexOf(made[45]);
    List().Swap(a, b);
    std::swap(model[static_cast<std::size_t>(a)], model[static_cast<std::size_t>(b)]);
    check("a swap");

    List().DropIndexes();
    const int from = List().IndexOf(made[42]); // layer 5, moved to the end of its layer
    const int to = List().IndexOf(made[58]);
    List().Move(from, to);
    // The model repeats the move: out at `from`, then in at `to`, counted in the shortened list.
    // As `from` is the smaller, item 42 ends where item 58 stood and 58 moves down by one.
    TMapObject* moved = model[static_cast<std::size_t>(from)];
    model.erase(model.begin() + from);
    model.insert(model.begin() + to, moved);
    check("a move");

    List().DropIndexes();
    // In a list sorted by layer, the end of layer 5 is the number of objects on layer 5 or lower;
    // counting them in the model gives the place without asking the list.
    int atOrBelowFive = 0;
    for (const TMapObject* object : model)
        atOrBelowFive += object->Layer <= 5 ? 1 : 0;
    EXPECT_EQ(FindLayerInsertIndex(5), atOrBelowFive) << "at the end of layer 5";
    TTestObject* added = Make("Added", 5, TTestObject::TestKind);
    model.insert(model.begin() + atOrBelowFive, added);
    check("an insertion");
}

TEST_F(TProjectTest, DeletingTheSelectionSparesObjectsThatAreNotDeletable)
{
    TTestObject* a = Make("A");
    TTestObject* fixed = Make("Fixed");
    TTestObject* b = Make("B");
    TTestObject* unselected = Make("U");
    fixed->SetDeletable(false);
    for (TTestObject* o : {a, fixed, b})
        o->SetSelected(true);
    // The object that is not deletable can be selected and counts here; its protection takes
    // effect at the deletion.
    EXPECT_EQ(Project->GetSelectionCount(), 3);

    // The popup's "&Delete" posts the request; the deletion happens when the queue is drained.
    a->BuildPopupMenu();
    ASSERT_TRUE(Project->GetPopupMenu().Click("&Delete"));
    EXPECT_EQ(TestOrder(), "AFixedBU");
    Project->ProcessMessages();
    EXPECT_EQ(TestOrder(), "FixedU");
    // The spared object keeps its selection, so the count falls from 3 to 1 and not to 0.
    EXPECT_TRUE(fixed->Selected);
    EXPECT_FALSE(unselected->Selected);
    EXPECT_EQ(Project->GetSelectionCount(), 1);
}

TEST_F(TProjectTest, DeleteObjectNeedsForceForObjectsThatAreNotDeletable)
{
    TMapObject* grid = Project->MapGrid;
    // Without force the call leaves a protected object alone. With force the object goes and the
    // project's own pointer becomes null, so code using MapGrid has to expect that.
    Project->DeleteObject(grid, false);
    EXPECT_EQ(FindMapObjectOfKind(9), grid);
    Project->DeleteObject(grid, true);
    EXPECT_EQ(FindMapObjectOfKind(9), nullptr);
    EXPECT_EQ(Project->MapGrid, nullptr) << "the project forgets its reference";
}

TEST_F(TProjectTest, BringToFrontAndSendToBackReorderWithinTheLayer)
{
    // Later in the list is further to the front. A passes B and C but stops at D, which is on a
    // higher layer; sending A back passes the same two again.
    TTestObject* a = Make("A", 3);
    Make("B", 3);
    Make("C", 3);
    Make("D", 4);
    a->SetSelected(true);
    Project->BringSelectedToFront();
    EXPECT_EQ(TestOrder(), "BCAD");
    Project->SendSelectedToBack();
    EXPECT_EQ(TestOrder(), "ABCD");
}

TEST_F(TProjectTest, BringToFrontAndSendToBackGiveTheOrderOfNeighbourSwapsWithinALayer)
{
    // The order is checked against passes of swaps of neighbours on one layer, a selected one past an
    // unselected one: towards the end of the list (the front of the drawing) or towards its start, each
    // pass one shorter, as many passes as objects but one.
    auto swapped = [](std::vector<TMapObject*> order, bool toFront) {
        // `order` is a copy, so the list itself is untouched. With A selected in A B C, the first
        // pass gives B A C and then B C A. Two selected objects do not pass each other and so keep
        // their order.
        const int n = static_cast<int>(order.size());
        // Returns a reference, so that std::swap exchanges the entries themselves.
        auto at = [&order](int i) -> TMapObject*& { return order[static_cast<std::size_t>(i)]; };
        if (toFront) {
            for (int i = 0; i <= n - 2; ++i)
                for (int j = 0; j <= n - 2 - i; ++j)
                    if (at(j)->Selected && !at(j + 1)->Selected && at(j)->Layer == at(j + 1)->Layer)
                        std::swap(at(j), at(j + 1));
        } else {
            // The mirror image: pairs are taken from the end down to n - i, and the pass with i =
            // 0 has no pairs, which leaves n - 1 passes.
            for (int i = n - 1; i >= 0; --i)
                for (int j = n - 1; j >= n - i; --j)
                    if (at(j)->Selected && !at(j - 1)->Selected && at(j - 1)->Layer == at(j)->Layer)
                        std::swap(at(j - 1), at(j));
        }
        return order;
    };
    std::vector<TTestObject*> made;
    for (int i = 0; i < 14; ++i)
        made.push_back(Make(std::string(1, static_cast<char>('A' + i)), static_cast<int8_t>(3 + i % 3)));
    // The fixed seed gives the same sequence in each run, so a failure shows up again in the same
    // round.
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        // Now and then an object is moved out of its layer's stretch, so that a layer has several.
        if (round % 5 == 0) {
            const int from = List().IndexOf(made[random() % made.size()]);
            // The target may be any place in the list, whatever its layer, and the displacements
            // add up over the rounds. Rounds 0, 5, 10 and so on are even and odd in turn, so both
            // directions follow a fresh displacement.
            List().Move(from, static_cast<int>(random() % static_cast<unsigned>(List().Count())));
        }
        for (TTestObject* object : made)
            object->SetSelected(random() % 3 == 0);
        // Makes sure that something is selected even if the draw above picked nothing.
        made[random() % made.size()]->SetSelected(true);
        const bool toFront = round % 2 == 0;
        // Worked out before the call below, which changes the list.
        const std::vector<TMapObject*> expected = swapped(List().Items(), toFront);
        if (toFront)
            Project->BringSelectedToFront();
        else
            Project->SendSelectedToBack();
        ASSERT_EQ(List().Items(), expected) << "round " << round;
        // Besides the order, the search for an object's place has to agree with the list after the
        // reordering.
        for (int i = 0; i < List().Count(); ++i)
            ASSERT_EQ(List().IndexOf(List().At(i)), i) << "round " << round;
    }
}

TEST_F(TProjectTest, TheListIsSortedBySignedLayerAndSearchedByIdKindNameAndChannel)
{
    // Read as an unsigned byte, -1 would be 255 and sort behind 12; the signed comparison puts it
    // in front.
    TTestObject* high = Make("High", 12);
    TTestObject* low = Make("Low", -1);
    EXPECT_LT(List().IndexOf(low), List().IndexOf(high)) << "layer -1 goes before layer 12";
    EXPECT_EQ(FindLayerInsertIndex(-1), List().IndexOf(low) + 1);
    // 127 is the largest signed byte, so no layer can follow it and the insertion place is the end
    // of the list.
    EXPECT_EQ(FindLayerInsertIndex(127), List().Count());

    EXPECT_EQ(FindMapObjectById(high->ObjectId), high);
    EXPECT_EQ(FindMapObjectById(999999), nullptr);
    EXPECT_EQ(FindMapObjectOfKind(TTestObject::TestKind), low) << "the first in list order";
    EXPECT_EQ(FindMapObjectOfKind(99), nullptr);

    // A display name counts as a taken name, beside the object's Name.
    low->DisplayName = "Low (display)";
    EXPECT_TRUE(MapObjectNameExists("High"));
    EXPECT_TRUE(MapObjectNameExists("Low (display)"));
    EXPECT_FALSE(MapObjectNameExists("high")) << "exact and case-sensitive";

    TDataChannel* channel = high->GetChannel(1);
    ASSERT_NE(channel, nullptr);
    // Both lookups have to lead to the same channel, and an unknown id gives null.
    EXPECT_EQ(FindDataChannelById(channel->Id), channel);
    EXPECT_EQ(TDataChannel::FindById(channel->Id), channel);
    EXPECT_EQ(FindDataChannelById(-5), nullptr);
}

TEST_F(TProjectTest, LegacyDuplicateNamesAreMadeUniqueFromTheirBaseNames)
{
    TTestObject* first = Make("Tower 1");
    TTestObject* second = Make("Tower 1");
    // The number is chosen for the base name and not for "Tower 1" as a whole. The first object
    // keeps its name, so the second gets the next free number, 2.
    second->BaseName = "Tower";
    MakeObjectNamesUnique();
    EXPECT_EQ(first->Name, "Tower 1");
    EXPECT_EQ(second->Name, "Tower 2");
}

TEST_F(TProjectTest, CopyAndPasteMakeOneCopyPerPaste)
{
    auto* source = new TCopyableTestObject(Project.get(), TPoint{40, 50});
    source->SetSelected(true);
    EXPECT_TRUE(View.IsMenuItemEnabled("CopyMI"));
    Project->CopySelection();
    EXPECT_TRUE(View.IsMenuItemEnabled("PasteMI"));

    const int before = CountOfKind(TTestObject::TestKind);
    Project->PasteSelection();
    EXPECT_EQ(CountOfKind(TTestObject::TestKind), before + 1);
    EXPECT_FALSE(source->Selected) << "paste deselects everything first";
    // The copy is expected directly behind its source in the list; the cast also checks that it
    // has the source's class.
    auto* copy = dynamic_cast<TCopyableTestObject*>(List().At(List().IndexOf(source) + 1));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->Pasted);
    EXPECT_NE(copy->ObjectId, source->ObjectId);
    // A single object is its own group's corner, so its (40, 50) cancels out and (10, 10) is left.
    EXPECT_EQ(copy->Position, (TPoint{10, 10})) << "placed relative to the copied group's corner";
    EXPECT_FALSE(View.IsMenuItemEnabled("PasteMI"));

    Project->PasteSelection(); // a list is pasted once
    EXPECT_EQ(CountOfKind(TTestObject::TestKind), before + 1);
}

TEST_F(TProjectTest, PasteAfterTheOriginalWasDeletedPastesNothing)
{
    auto* source = new TCopyableTestObject(Project.get(), TPoint{40, 50});
    source->SetSelected(true);
    Project->CopySelection();
    source->RequestDeletion();
    // The requested deletion is carried out here; from now on `source` dangles, and the copy list
    // must no longer refer to it.
    Project->ProcessMessages();
    ASSERT_EQ(CountOfKind(TTestObject::TestKind), 0);
    EXPECT_TRUE(Session().Project.CopyList.empty()) << "the object left the copy list";
    Project->PasteSelection();
    EXPECT_EQ(CountOfKind(TTestObject::TestKind), 0);
}

TEST_F(TProjectTest, PasteAfterANewProjectPastesNothing)
{
    auto* source = new TCopyableTestObject(Project.get(), TPoint{40, 50});
    source->SetSelected(true);
    Project->CopySelection();
    // The copy list belongs to the session and not to the project, so closing has to empty it;
    // otherwise it would refer to objects of the closed project.
    Project.reset();
    Project = std::make_unique<TProject>(800, 600);
    EXPECT_TRUE(Session().Project.CopyList.empty());
    Project->PasteSelection();
    EXPECT_EQ(CountOfKind(TTestObject::TestKind), 0);
}

TEST_F(TProjectTest, TheStatusObjectFollowsReadinessAndListsMessages)
{
    TProjectStatus* status = Project->ProjectStatus;
    TTestObject* a = Make("A");
    EXPECT_TRUE(status->SimulationReady);
    a->SetErrorCode(4, true);
    EXPECT_FALSE(status->SimulationReady);
    // The error code is not touched while the object is disabled, so enabling it brings the error
    // back into the count.
    a->SetEnabled(false);
    EXPECT_TRUE(status->SimulationReady) << "a disabled object's errors do not count";
    a->SetEnabled(true);
    EXPECT_FALSE(status->SimulationReady);

    TStringList errors;
    TStringList notices;
    status->ListErrorMessages(errors);
    status->ListNoticeMessages(notices);
    ASSERT_EQ(errors.Count(), 1u);
    EXPECT_EQ(errors.Text(0), "A: unspecified error.");
    for (const TTextLine& line : notices)
        EXPECT_NE(line.Object, a) << line.Text;

    a->SetErrorCode(4, false);
    EXPECT_TRUE(status->SimulationReady);

    // During a run only the error-set change counts, and it is taken directly.
    Session().Project.SimulationAtRest = false;
    // Code 4 was cleared above, so this is the one error now set on the object.
    a->SetErrorCode(8, true);
    EXPECT_FALSE(status->SimulationReady);
}

TEST_F(TProjectTest, TheStatusObjectCountsModelsAndStaysHidden)
{
    TProjectStatus* status = Project->ProjectStatus;
    // The base constructor has finished before Family is set, so the test enters the object in the
    // model list and sends its Added change by hand.
    struct TModel : TTestObject
    {
        explicit TModel(TProject* p) : TTestObject(p, TPoint{}, "Model") { Family = FamilyCode::Model; }
    };
    EXPECT_EQ(status->ModelCount, 1) << "the surface-layer model of a new project";
    auto* model = new TModel(Project.get());
    Session().Project.ModelList.push_back(model);
    // The status object counts again on this change: the project's own model and this one make 2.
    model->MarkChanged(ChangeCode::Added, false);
    EXPECT_EQ(status->ModelCount, 2);

    // The request to show the object is expected to have no effect; its window is opened through
    // the popup menu instead.
    status->SetShown(true);
    EXPECT_FALSE(status->Shown);
    status->BuildPopupMenu();
    EXPECT_NE(Project->GetPopupMenu().Find("&Show status"), nullptr);
    Project->GetPopupMenu().Click("&Show status");
    EXPECT_TRUE(View.StatusWindowVisible());
    // The menu is built again after the click, and its caption now follows the visible window.
    status->BuildPopupMenu();
    EXPECT_NE(Project->GetPopupMenu().Find("&Hide status"), nullptr);
}

TEST_F(TProjectTest, MenusFollowTheKindsPresent)
{
    // The object is an ordinary test object with kind 18, so the menu items go by the kind number
    // and not by the class.
    TTestObject* connector = Make("Cable", -1, 18);
    EXPECT_TRUE(View.IsMenuItemVisible("VDCMI"));
    EXPECT_TRUE(View.IsMenuItemVisible("SDCMI"));
    Project->DeleteObject(connector, true);
    EXPECT_FALSE(View.IsMenuItemVisible("VDCMI"));

    Make("Background", -1, 25);
    EXPECT_TRUE(View.IsMenuItemVisible("PBGCSMI"));
    EXPECT_TRUE(View.IsMenuItemVisible("PSDMI"));
}

TEST_F(TProjectTest, ReportErrorRecordsTheStandardTextForAnEmptyText)
{
    // An empty text is replaced by a standard one chosen by the error code, here 20 and then 6; a
    // text that is given wins over it. The object may be null.
    Project->ReportError(nullptr, 20, "", 1);
    EXPECT_EQ(GetLastProjectErrorText(), "unspecified run-time error occurred;");
    Project->ReportError(nullptr, 6, "", 1);
    EXPECT_EQ(GetLastProjectErrorText(), "assigned non-valid data");
    Project->ReportError(nullptr, 6, "custom", 1);
    EXPECT_EQ(GetLastProjectErrorText(), "custom");
}

TEST_F(TProjectTest, WaitWhilePausedReturnsWhenNothingCanEndThePause)
{
    Session().Project.SimulationPaused = true;
    Project->WaitWhilePaused(); // the headless pump has nothing scripted: no hang
    SUCCEED();
    // The session is shared by the whole program, so the pause is taken back before the test ends.
    Session().Project.SimulationPaused = false;
}

// A project read back from its own stream: the stand-ins write and read their records.
class TLoadedProject : public TProject
{
public:
    // The tag makes the project start without its own objects. They come from the stream, and
    // creating them here as well would give two of each.
    TLoadedProject() : TProject(800, 600, NoOwnedObjects{}) {}
};

TEST_F(TProjectTest, ANewProjectSurvivesSaveAndOpen)
{
    TTestObject* extra = Make("Extra", 2);
    // The error is set before saving, so that the count after loading shows whether it went
    // through the file.
    extra->SetErrorCode(7, true);
    // Kind, id, name, screen position and channel count of each object, in list order, so that a
    // changed order fails the comparison as well.
    std::vector<std::tuple<uint8_t, int32_t, std::string, TPoint, int>> saved;
    for (const TMapObject* o : List().Items())
        saved.emplace_back(o->Kind, o->ObjectId, o->Name, o->ScreenPosition, o->GetChannelCount());

    std::stringstream file;
    {
        // This stream refers to the project, so it lives in a block that ends before the project
        // is closed.
        TProjectStream stream(Project.get(), file);
        stream.WriteProject(List().Items());
    }
    // The reader creates objects by their kind number, so the test's own kind has to be registered
    // before ReadProject() meets the record of "Extra".
    TKindRegistry::Instance().RegisterTestKind(TTestObject::TestKind, [](TProject* p, TProjectStream& s) {
        return static_cast<TMapObject*>(new TTestObject(p, s));
    });
    Project.reset();
    Project = std::make_unique<TLoadedProject>();
    file.seekg(0);
    TProjectStream stream(Project.get(), file);
    bool loadOK = true;
    // The callback reports whether an object could be made for the kind; its result is false when
    // the creation gives null.
    stream.ReadProject(
        [](TProjectStream& s, uint8_t kind) { return CreateObjectOfKind(s.Project, s, kind) != nullptr; }, loadOK);
    // Taken out before the assertion below, which could end the test and leave the kind registered
    // for later ones.
    TKindRegistry::Instance().RemoveTestKind(TTestObject::TestKind);
    ASSERT_TRUE(loadOK);
    EXPECT_TRUE(stream.Ok);
    // Links are resolved in a separate pass after reading, when the objects they point to exist
    // whatever their order in the file. The atmosphere's PointPlatform pointer is checked below.
    List().ForEach([](TMapObject* o) { o->ResolveLinks(); });
    EXPECT_TRUE(Project->LoadOK);

    std::vector<std::tuple<uint8_t, int32_t, std::string, TPoint, int>> loaded;
    for (const TMapObject* o : List().Items())
        loaded.emplace_back(o->Kind, o->ObjectId, o->Name, o->ScreenPosition, o->GetChannelCount());
    EXPECT_EQ(loaded, saved);
    EXPECT_NE(Project->Clock, nullptr);
    EXPECT_NE(Project->ProjectStatus, nullptr);
    EXPECT_NE(Project->MapSurface, nullptr);
    ASSERT_NE(Project->Atmosphere, nullptr);
    EXPECT_EQ(static_cast<TMapObject*>(Project->Atmosphere->PointPlatform), FindMapObjectOfKind(33));
    EXPECT_EQ(GetProjectErrorCount(), 1) << "the loaded error counts in the totals";
    EXPECT_EQ(Session().Project.ObjectIdCounter, extra == nullptr ? 0 : static_cast<int32_t>(saved.size()));
}

} // namespace

namespace {

class TProjectMessageTest : public ProjectFixture
{};

TEST_F(TProjectMessageTest, ShowLayerReachesAllMoveableObjectsOrOneLayerAndHidingDeselects)
{
    auto* three = new TTestObject(Project.get(), TPoint{}, "Three", 3);
    auto* four = new TTestObject(Project.get(), TPoint{}, "Four", 4);
    three->SetSelected(true);
    // The first parameter is the layer, with -1 for all, and the second shows (1) or hides (0).
    // Hiding also makes the object unselectable and drops its selection.
    Project->SendMessage(WM_USER_SHOW_LAYER, 3, 0);
    EXPECT_FALSE(three->Shown);
    EXPECT_FALSE(three->Selectable);
    EXPECT_FALSE(three->Selected);
    EXPECT_TRUE(four->Shown);
    Project->SendMessage(WM_USER_SHOW_LAYER, -1, 0);
    EXPECT_FALSE(four->Shown);
    Project->SendMessage(WM_USER_SHOW_LAYER, -1, 1);
    EXPECT_TRUE(three->Shown);
    EXPECT_TRUE(four->Shown);
}

TEST_F(TProjectMessageTest, MouseMessagesAreScaledToMapPixelsWithSignedHalves)
{
    // Zoom and its inverse are separate fields, so the test sets both to keep them reciprocal.
    Project->Zoom = 2.0f;
    Project->InverseZoom = 0.5f;
    TMessage message;
    message.Msg = WM_MOUSEMOVE;
    // The coordinates are packed into 16-bit halves. Without its sign -10 would read as 65526;
    // with it, -10 x 0.5 = -5. For y, 41 x 0.5 = 20.5 ends as 20.
    message.LParam = MakeLParam(-10, 41);
    Project->ScaleMouseMessage(message);
    EXPECT_EQ(LParamX(message.LParam), -5);
    EXPECT_EQ(LParamY(message.LParam), 20);
}

TEST_F(TProjectMessageTest, APlainClickSelectsOnlyTheObjectAndShiftClickDeselectsIt)
{
    auto* a = new TTestObject(Project.get(), TPoint{});
    auto* b = new TTestObject(Project.get(), TPoint{});
    a->SetSelected(true);
    // Without a modifier key the click replaces the selection: a is dropped and b taken.
    b->HandleMessageWrapper(WM_LBUTTONDOWN, 0, 0);
    EXPECT_FALSE(a->Selected);
    EXPECT_TRUE(b->Selected);
    a->HandleMessageWrapper(WM_LBUTTONDOWN, MK_SHIFT, 0);
    EXPECT_FALSE(a->Selected) << "Shift on an unselected object adds nothing";
    b->HandleMessageWrapper(WM_LBUTTONDOWN, MK_SHIFT, 0);
    EXPECT_FALSE(b->Selected);
    EXPECT_EQ(Project->GetSelectionCount(), 0);
}

TEST_F(TProjectMessageTest, RescalingTheSelectionMakesThePivotsPendingTurnItsBaseAngle)
{
    // A reference to the project's own pivot, so the checks below see what the message changed.
    TRotationPoint& pivot = *Project->RotationPoint;
    pivot.BaseAngle = 0.25;
    pivot.DeltaAngle = 0.5;
    Project->LockPositions = true;
    Project->SendMessage(WM_USER_RESCALE_SELECTED);
    EXPECT_DOUBLE_EQ(pivot.BaseAngle, 0.25) << "locked positions: nothing moved, nothing to commit";
    EXPECT_DOUBLE_EQ(pivot.DeltaAngle, 0.5);
    Project->LockPositions = false;
    Project->SendMessage(WM_USER_RESCALE_SELECTED);
    // The pending turn is added to the base and then cleared, 0.25 + 0.5 = 0.75, so that it is not
    // applied twice.
    EXPECT_DOUBLE_EQ(pivot.BaseAngle, 0.75);
    EXPECT_DOUBLE_EQ(pivot.DeltaAngle, 0.0);
}

} // namespace
