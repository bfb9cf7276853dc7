/*
 * Exercises a map object from creation to deletion inside a live project: ids, names, status
 * codes, change broadcasts, messages, copying and the popup menu. Test objects register with the
 * fixture's project and are found again through List() or FindMapObjectById, while a vector hung
 * on their Log pointer records which object received which change from whom. Project->DeleteObject
 * removes an object within the call, whereas RequestDeletion only posts a message that a later
 * ProcessMessages carries out, so several tests assert on both sides of that call. Project totals
 * are checked as differences from a value read beforehand.
 */
#include "MapObjectFixtures.h"

#include "mapobjects/TDataBus.h"
#include "mapobjects/TStringList.h"
#include "project/TProjectStatus.h"

using vortisan::test::ProjectFixture;
using vortisan::test::TChangeSeen;
using vortisan::test::TTestObject;

namespace {

class TMapObjectTest : public ProjectFixture
{
protected:
    // No test deletes the returned pointer itself: the object is registered with the project, and
    // a test that wants it gone goes through DeleteObject or RequestDeletion.
    TTestObject* Make(const std::string& base = "Sensor", int8_t layer = -1)
    {
        return new TTestObject(Project.get(), TPoint{10, 10}, base, layer);
    }
};

TEST_F(TMapObjectTest, IdsCountUpFromTheLastAndRestartAfterReset)
{
    TTestObject* a = Make();
    TTestObject* b = Make();
    EXPECT_EQ(b->ObjectId, a->ObjectId + 1);
    EXPECT_EQ(Session().Project.ObjectIdCounter, b->ObjectId);

    // A new project resets the counter; its owned objects take ids from 1 on.
    Project.reset();
    // The old project is gone before this line; assigning without the reset would run the new
    // constructor while the old project still existed. Neither a nor b is used from here on.
    Project = std::make_unique<TProject>(800, 600);
    // Starts at the largest value, so an empty object list fails the check below as well: the new
    // project must bring objects of its own.
    int32_t smallest = INT32_MAX;
    for (const TMapObject* object : List().Items())
        smallest = std::min(smallest, object->ObjectId);
    EXPECT_EQ(smallest, 1);
}

TEST_F(TMapObjectTest, UniqueNamesTakeTheFirstFreeNumber)
{
    TTestObject* first = Make();
    TTestObject* second = Make();
    EXPECT_EQ(first->Name, "Sensor 1");
    EXPECT_EQ(second->Name, "Sensor 2");

    // The third object puts the gap in the middle. With only Sensor 1 left, the first free number
    // and the number after the highest in use would both be 2, and the test could not tell them
    // apart.
    TTestObject* third = Make();
    ASSERT_EQ(third->Name, "Sensor 3");
    Project->DeleteObject(second, false);
    EXPECT_EQ(UniqueObjectName("Sensor"), "Sensor 2") << "the gap between Sensor 1 and Sensor 3 is filled";
    EXPECT_EQ(UniqueObjectName(" \tSensor  "), "Sensor 2") << "blanks and control characters are trimmed";
    EXPECT_EQ(UniqueObjectName("Tower"), "Tower 1");
}

TEST_F(TMapObjectTest, RenamingRefusesNamesInUseAndNotifiesOtherwise)
{
    TTestObject* a = Make();
    TTestObject* b = Make();
    b->DisplayName = "Shown As";
    std::vector<TChangeSeen> log;
    a->Log = &log;

    // Sensor 2 is b's Name and Shown As its DisplayName. Each refusal shows one message, hence the
    // two below, and sends no change, hence the empty log.
    a->SetName("Sensor 2");
    a->SetName("Shown As"); // only another object's display name
    EXPECT_EQ(a->Name, "Sensor 1");
    ASSERT_EQ(Prompts.Messages().size(), 2u);
    EXPECT_EQ(Prompts.Messages()[0].Text, "The specified name already exists.");
    EXPECT_EQ(Prompts.Messages()[0].Caption, "Vortisan - Error");
    EXPECT_TRUE(log.empty());

    a->SetName("Sensor 1"); // its own name: nothing at all
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Prompts.Messages().size(), 2u);

    // Drains what creating the objects may have queued, so that the repaint count below speaks for
    // the rename alone.
    Project->ProcessMessages();
    a->SetName("Upwind");
    EXPECT_EQ(a->Name, "Upwind");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().Code, ChangeCode::Renamed);
    EXPECT_EQ(Project->GetQueue().Count(WM_USER_REPAINT), 0u) << "a rename is not posted for a repaint";
}

TEST_F(TMapObjectTest, StatusCodesMoveTheProjectTotalsOnlyWhileEnabled)
{
    const int32_t errors0 = GetProjectErrorCount();
    const int32_t warnings0 = GetProjectWarningCount();
    const int32_t notices0 = GetProjectNoticeCount();
    TTestObject* a = Make();

    a->SetErrorCode(3, true);
    a->SetErrorCode(3, true); // already set: nothing
    a->SetErrorCode(7, true);
    a->SetWarningCode(12, true);
    a->SetErrorCode(247, true); // out of range: ignored
    a->SetWarningCode(99, false); // not set: nothing
    EXPECT_EQ(a->ErrorCount, 2);
    EXPECT_EQ(a->WarningCount, 1);
    EXPECT_EQ(GetProjectErrorCount(), errors0 + 2);
    EXPECT_EQ(GetProjectWarningCount(), warnings0 + 1);

    // Disabling takes 2 errors and 1 warning off and raises notice 4, which does not count while off.
    a->SetEnabled(false);
    EXPECT_EQ(GetProjectErrorCount(), errors0);
    EXPECT_EQ(GetProjectWarningCount(), warnings0);
    EXPECT_TRUE(a->NoticeCodes.Has(NotEnabledNotice));
    EXPECT_EQ(a->NoticeCount, 1);
    EXPECT_EQ(GetProjectNoticeCount(), notices0);

    // An error set while disabled counts on the object only.
    a->SetErrorCode(9, true);
    EXPECT_EQ(a->ErrorCount, 3);
    EXPECT_EQ(GetProjectErrorCount(), errors0);

    // Enabling brings back the object's present count, not the one taken off: codes 3, 7 and 9
    // make 3. Notice 4 leaves the set at the same time, so the notice total does not move.
    a->SetEnabled(true);
    EXPECT_EQ(GetProjectErrorCount(), errors0 + 3);
    EXPECT_EQ(GetProjectWarningCount(), warnings0 + 1);
    EXPECT_FALSE(a->NoticeCodes.Has(NotEnabledNotice));
    EXPECT_EQ(GetProjectNoticeCount(), notices0);

    // Deleting the object takes its counts off.
    Project->DeleteObject(a, true);
    EXPECT_EQ(GetProjectErrorCount(), errors0);
    EXPECT_EQ(GetProjectWarningCount(), warnings0);
}

TEST_F(TMapObjectTest, AnErrorSetByAConstructorCountsOnceFromRegistration)
{
    struct TFaultyBeforeRegistration : TMoveableMapObject
    {
        // The code is set while the object is not yet registered, so the total must stay as it
        // was; AddToProject then brings in the count of 1. Counting at both places would end at
        // before + 2.
        explicit TFaultyBeforeRegistration(TProject* p) : TMoveableMapObject(p, TPoint{})
        {
            SetErrorCode(5, true);
            EXPECT_EQ(GetProjectErrorCount(), Before);
            AddToProject(true);
        }
        // A member initializer runs after the base constructor and before the constructor's body,
        // so this holds the total from just before SetErrorCode.
        int32_t Before = GetProjectErrorCount();
    };
    const int32_t before = GetProjectErrorCount();
    new TFaultyBeforeRegistration(Project.get());
    EXPECT_EQ(GetProjectErrorCount(), before + 1);
}

TEST_F(TMapObjectTest, RootMessageLinesAndSummary)
{
    TTestObject* a = Make();
    TStringList lines;
    a->AppendErrorMessages(lines);
    a->AppendNoticeMessages(lines);
    EXPECT_TRUE(lines.Empty());

    // The lines gathered below are one for errors 20 and 21 together, none for warnings and one
    // for notice 4, which disabling raises.
    a->SetErrorCode(20, true);
    a->SetErrorCode(21, true);
    a->SetEnabled(false);
    a->AppendErrorMessages(lines);
    a->AppendWarningMessages(lines);
    a->AppendNoticeMessages(lines);
    ASSERT_EQ(lines.Count(), 2u);
    EXPECT_EQ(lines.Text(0), "Sensor 1: unspecified error.") << "one line for any number of errors";
    EXPECT_EQ(lines[0].Object, a);
    EXPECT_EQ(lines.Text(1), "Sensor 1: not enabled");
    EXPECT_EQ(lines[1].Object, a);

    // The summary holds the heading and the disabled state only; the two errors set above do not
    // appear in it.
    TStringList summary;
    a->WriteSummary(summary);
    ASSERT_EQ(summary.Count(), 2u);
    EXPECT_EQ(summary.Text(0), " Sensor 1:           ");
    EXPECT_EQ(summary[0].Tag, HeadingLineTag);
    EXPECT_EQ(summary.Text(1), " Not enabled");
    EXPECT_EQ(summary[1].Tag, NotEnabledLineTag);
}

TEST_F(TMapObjectTest, AChangeReachesEveryObjectInListOrderWithSenderAndCode)
{
    std::vector<TChangeSeen> log;
    // Created in the order of layers 3, -1, 2, so neither creation order nor its reverse gives the
    // expected -1, 2, 3. The logs are attached after all three exist, which keeps notices of their
    // creation out.
    TTestObject* late = Make("Late", 3);
    TTestObject* early = Make("Early", -1);
    TTestObject* middle = Make("Middle", 2);
    for (TTestObject* o : {late, early, middle})
        o->Log = &log;

    middle->SetDialogPage(4);
    std::vector<const TMapObject*> receivers;
    for (const TChangeSeen& seen : log) {
        EXPECT_EQ(seen.Sender, middle);
        EXPECT_EQ(seen.Code, ChangeCode::DialogPage);
        receivers.push_back(seen.Receiver);
    }
    EXPECT_EQ(receivers, (std::vector<const TMapObject*>{early, middle, late})) << "by layer, the sender too";
    EXPECT_TRUE(middle->Modified);
    EXPECT_TRUE(middle->ChangeCodes.Has(ChangeCode::DialogPage));
    EXPECT_TRUE(Project->IsModified());
}

TEST_F(TMapObjectTest, ChangeCodeFiveDoesNotMarkTheProjectModified)
{
    TTestObject* a = Make();
    Project->SetModified(false);
    a->MarkChanged(ChangeCode::Selection, false);
    EXPECT_FALSE(Project->IsModified());
    EXPECT_EQ(a->LastChange, ChangeCode::Selection);
    // Read after the selection change, so the rise by one belongs to code 250 alone.
    const int32_t count = Project->ChangeCount;
    a->MarkChanged(250, false); // beyond the set: stored as last change, not in the set
    EXPECT_EQ(a->LastChange, 250);
    EXPECT_TRUE(Project->IsModified());
    EXPECT_EQ(Project->ChangeCount, count + 1);
}

TEST_F(TMapObjectTest, BroadcastsSkipObjectsDeletedAndCreatedByTheirHandlers)
{
    std::vector<TChangeSeen> log;
    TTestObject* a = Make();
    TTestObject* victim = Make();
    TTestObject* c = Make();
    for (TTestObject* o : {a, victim, c})
        o->Log = &log;
    TTestObject* born = nullptr;
    // The guard lets changes with other codes pass, such as those that creating or deleting an
    // object may send; only 77 runs the body.
    a->OnChange = [&](TMapObject*, uint8_t code) {
        if (code != 77)
            return;
        // A handler that deletes another object at once (a nested pump) and creates a new one.
        Project->DeleteObject(victim, true);
        // The log is attached inside the handler, before the broadcast goes on, so a delivery of
        // 77 to the new object would show up among the receivers.
        born = Make();
        born->Log = &log;
    };

    // The three share a layer and a stands first in the list, so its handler removes the victim
    // before the victim's turn. The sender c comes last and must still be reached.
    c->MarkChanged(77, false);
    std::vector<const TMapObject*> receivers;
    for (const TChangeSeen& seen : log)
        if (seen.Code == 77)
            receivers.push_back(seen.Receiver);
    EXPECT_EQ(receivers, (std::vector<const TMapObject*>{a, c}));
    ASSERT_NE(born, nullptr);
    EXPECT_TRUE(List().Contains(born));
}

TEST_F(TMapObjectTest, DeletionIsDeferredUntilTheQueueIsDrained)
{
    TTestObject* a = Make();
    // The id is kept because the pointer must not be followed once the queue has been drained; a
    // lookup by id answers without touching the object.
    const int32_t id = a->ObjectId;
    bool stillThere = false;
    a->OnChange = [&](TMapObject* sender, uint8_t code) {
        if (sender == a && code == 90) {
            a->RequestDeletion();
            stillThere = FindMapObjectById(id) == a; // asking does not delete
        }
    };
    a->MarkChanged(90, false);
    EXPECT_TRUE(stillThere);
    // The end of the broadcast does not delete either; only ProcessMessages below does.
    EXPECT_EQ(FindMapObjectById(id), a);
    Project->ProcessMessages();
    EXPECT_EQ(FindMapObjectById(id), nullptr);
}

TEST_F(TMapObjectTest, ADeletionRequestOfAnObjectDeletedMeanwhileIsDropped)
{
    TTestObject* a = Make();
    a->RequestDeletion();
    // Requests are not merged: two calls leave two messages, and the direct deletion has to remove
    // both.
    a->RequestDeletion();
    EXPECT_EQ(Project->GetQueue().Count(WM_USER_DELETE_OBJECT), 2u);
    Project->DeleteObject(a, true);
    EXPECT_EQ(Project->GetQueue().Count(WM_USER_DELETE_OBJECT), 0u) << "no message may name a freed object";
    Project->ProcessMessages();
}

TEST_F(TMapObjectTest, ChangeFinishedOfCodeOneDeletesOnlyWhenItWasTheLastChange)
{
    TTestObject* a = Make();
    // The message says Added while the last change is Renamed, so the object has moved on and no
    // deletion is posted. The second round makes the two agree.
    a->MarkChanged(ChangeCode::Renamed, false);
    a->HandleMessageWrapper(WM_USER_CHANGE_FINISHED, ChangeCode::Added, 0);
    EXPECT_EQ(Project->GetQueue().Count(WM_USER_DELETE_OBJECT), 0u);
    a->MarkChanged(ChangeCode::Added, false);
    a->HandleMessageWrapper(WM_USER_CHANGE_FINISHED, ChangeCode::Added, 0);
    EXPECT_EQ(Project->GetQueue().Count(WM_USER_DELETE_OBJECT), 1u);
}

TEST_F(TMapObjectTest, ACopyHasANewIdIsNotSelectedAndOwnsItsBus)
{
    TTestObject* a = Make();
    a->SetSelected(true);
    a->SetErrorCode(2, true);
    auto* copy = new TTestObject(*a);
    EXPECT_NE(copy->ObjectId, a->ObjectId);
    EXPECT_FALSE(copy->Selected);
    // The copy keeps the name as it is, without a new number, so two objects now share it. Only
    // the id and the channels are made anew.
    EXPECT_EQ(copy->Name, a->Name);
    EXPECT_EQ(copy->ErrorCount, 1);
    ASSERT_EQ(copy->GetChannelCount(), 2);
    EXPECT_NE(copy->GetChannel(0), a->GetChannel(0));
    EXPECT_NE(copy->GetChannel(0)->Id, a->GetChannel(0)->Id);
    EXPECT_EQ(copy->GetChannel(0)->Label, "Input (m/s)");
    EXPECT_EQ(copy->GetChannel(0)->GetOwner(), copy);
}

TEST_F(TMapObjectTest, PassThirtySevenClearsTheChangeSetOfEnabledModifiedObjectsOnly)
{
    TTestObject* on = Make();
    TTestObject* off = Make();
    // Disabled before code 40 is marked, so the change set is filled while the object is off and
    // pass 37 then leaves it alone.
    off->SetEnabled(false);
    on->MarkChanged(40, false);
    off->MarkChanged(40, false);
    on->DispatchClockEvent(0.0f, 37);
    off->DispatchClockEvent(0.0f, 37);
    EXPECT_FALSE(on->Modified);
    EXPECT_TRUE(on->ChangeCodes.Empty());
    EXPECT_EQ(on->LastChange, 0);
    EXPECT_TRUE(off->Modified) << "a disabled object keeps its change set";
}

TEST_F(TMapObjectTest, RightClickSendsChangeFiveAndOffersDeleteOnlyWhenSelectedAndDeletable)
{
    TTestObject* a = Make();
    // Creating the object may have marked the project modified; cleared here, the flag shows that
    // the click's selection change leaves it alone.
    Project->SetModified(false);
    a->HandleMessageWrapper(WM_RBUTTONDOWN, 0, MakeLParam(12, 12));
    EXPECT_EQ(a->LastChange, ChangeCode::Selection);
    EXPECT_FALSE(Project->IsModified());
    const TPopupMenu& menu = Project->GetPopupMenu();
    EXPECT_NE(menu.Find("Sensor &Properties..."), nullptr);
    EXPECT_NE(menu.Find("Bring to &Front"), nullptr);
    ASSERT_NE(menu.Find("Zoom &Out"), nullptr);
    EXPECT_TRUE(menu.Find("Zoom &Out")->Enabled) << "zoom 1 can still zoom out to 0.5";
    EXPECT_NE(menu.Find("&Delete"), nullptr) << "the click selected the object";

    a->SetDeletable(false);
    // The object is still selected and the menu is built afresh, so only the withdrawn permission
    // can account for the missing item.
    a->BuildPopupMenu();
    EXPECT_EQ(Project->GetPopupMenu().Find("&Delete"), nullptr);
}

TEST_F(TMapObjectTest, InvisibleObjectsGetProjectMessagesButNoMouseMessages)
{
    TTestObject* a = Make();
    Project->MapTool = 5; // a drawing tool: the root is not visible in it
    Project->SendMessage(WM_USER_TOOL_CHANGED, 5);
    EXPECT_FALSE(a->Visible);
    // The same point hits the object in the test above; here the object took the tool message but
    // must ignore the click.
    a->HandleMessageWrapper(WM_RBUTTONDOWN, 0, MakeLParam(12, 12));
    EXPECT_NE(a->LastChange, ChangeCode::Selection);
}

TEST(TCodeSetTest, BitsFollowTheFileLayout)
{
    TCodeSet set;
    // Code / 8 picks the byte and code % 8 the bit: 9 is bit 1 of byte 1 (0x02), 246 is bit 6 of
    // byte 30 (0x40). Set returns true only when the bit changes, so codes outside 0 to 246 and
    // repeats return false.
    EXPECT_TRUE(set.Set(0, true));
    EXPECT_TRUE(set.Set(9, true));
    EXPECT_TRUE(set.Set(246, true));
    EXPECT_FALSE(set.Set(247, true));
    EXPECT_FALSE(set.Set(-1, true));
    EXPECT_EQ(set.Bytes[0], 0x01);
    EXPECT_EQ(set.Bytes[1], 0x02);
    EXPECT_EQ(set.Bytes[30], 0x40);
    EXPECT_EQ(set.Count(), 3);
    EXPECT_FALSE(set.Set(9, true));
    EXPECT_TRUE(set.Set(9, false));
    EXPECT_EQ(set.Count(), 2);
}

} // namespace

namespace {

class TMapObjectBusyTest : public vortisan::test::ProjectFixture
{};

TEST_F(TMapObjectBusyTest, AnObjectIsNotFreedWhileItsOwnCodeRunsANestedPump)
{
    auto* a = new TTestObject(Project.get(), TPoint{1, 1});
    const int32_t id = a->ObjectId;
    bool aliveAfterPump = false;
    // The object asks for its deletion, then a nested pump (a modal dialog, a pause) drains the queue
    // while the object's handler is still on the stack.
    a->OnChange = [&](TMapObject* sender, uint8_t code) {
        if (sender != a || code != 91)
            return;
        // Unlike the deferred deletion above, the queue is drained here before the handler
        // returns. Freeing the object now would leave its running code, this lambda included,
        // without an object.
        a->RequestDeletion();
        Project->ProcessMessages();
        aliveAfterPump = FindMapObjectById(id) == a;
    };
    a->MarkChanged(91, false);
    EXPECT_TRUE(aliveAfterPump);
    EXPECT_EQ(FindMapObjectById(id), a) << "still there once its code has returned";
    // No second request is made: the one passed over by the nested pump must have been kept for
    // this call.
    Project->ProcessMessages();
    EXPECT_EQ(FindMapObjectById(id), nullptr) << "deleted at the next safe point";
}

} // namespace
