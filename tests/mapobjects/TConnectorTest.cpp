/*
 * Exercises one cable between two channels through its whole life: being made or refused, the path
 * it takes, who hears a moved end, hit testing, menus, copying and deletion. The fixture gives
 * each test a sending and a receiving probe, and CreateConnector joins their channels. A cable is
 * reachable from the project's list, from the connector list and from both of its channels, so the
 * deletion tests check that these let go of it. Deleting a cable whose code is running waits until
 * ProcessMessages is called after the busy mark is gone.
 */
#include "DataBusFixtures.h"

#include "platform/TPopupMenu.h"
#include "project/TProjectImage.h"

using namespace vortisan::test;

namespace {

class TConnectorTest : public ProjectFixture
{
protected:
    // The base SetUp has to run first because the probes are made inside its project. The
    // positions fix the coordinates expected below: the lower end is at y 200, so the run lies at
    // 215.
    void SetUp() override
    {
        ProjectFixture::SetUp();
        Sender = new TProbe(Project.get(), "Tower", {{ChannelMode::Output, "U* (m/s)"}}, FamilyCode::Other,
                            TPoint{100, 100});
        Receiver = new TProbe(Project.get(), "Logger", {{ChannelMode::Input, "Column 1"}}, FamilyCode::DataDevice,
                              TPoint{300, 200});
    }
    // A second pair joined by a cable, away from the first, and an object with no cable.
    struct TOthers
    {
        TProbe* FarLogger;
        TConnector* Cable;
        TProbe* Loose;
    };
    // The far pair stands at (400, 300) and (500, 350), so its run lies at 365, clear of the first
    // cable. The loose probe has a channel but no cable, which makes it the case where nobody
    // should hear a move.
    TOthers MakeOthers() const
    {
        auto* far =
            new TProbe(Project.get(), "Far", {{ChannelMode::Output, "Out"}}, FamilyCode::Other, TPoint{400, 300});
        auto* farLogger = new TProbe(Project.get(), "Far Logger", {{ChannelMode::Input, "In"}}, FamilyCode::DataDevice,
                                     TPoint{500, 350});
        TConnector* cable = CreateConnector(Project.get(), far->Channel("Out"), farLogger->Channel("In"));
        return {farLogger, cable, new TProbe(Project.get(), "Loose", {{ChannelMode::Output, "Out"}})};
    }
    // Both look the channel up by its label at each call, so they may be used only while the probe
    // they ask is still alive.
    TDataChannel* Out() const { return Sender->Channel("U* (m/s)"); }
    TDataChannel* In() const { return Receiver->Channel("Column 1"); }

    TProbe* Sender = nullptr;
    TProbe* Receiver = nullptr;
};

TEST_F(TConnectorTest, TheFactoryRefusesSelfConnectionsMissingEndsAndDuplicates)
{
    struct TCase
    {
        TDataChannel* From;
        TDataChannel* To;
        const char* Message;
    };
    // A missing first channel is reported as a missing Input and a missing second one as a missing
    // Output, so the words follow the argument order and not the channel modes.
    const std::vector<TCase> refused{
        {Out(), Out(), "Error: attempt to connect object to itself is not allowed."},
        {nullptr, In(), "Error: invalid connector requested (missing Input)."},
        {Out(), nullptr, "Error: invalid connector requested (missing Output)."},
    };
    for (const TCase& c : refused) {
        // Emptied for each case, so that exactly one message can be demanded from each refusal.
        Prompts.Clear();
        EXPECT_EQ(CreateConnector(Project.get(), c.From, c.To), nullptr) << c.Message;
        ASSERT_EQ(Prompts.Messages().size(), 1u) << c.Message;
        EXPECT_EQ(Prompts.Messages()[0].Text, c.Message);
    }
    Prompts.Clear();
    TConnector* cable = CreateConnector(Project.get(), Out(), In());
    ASSERT_NE(cable, nullptr);
    EXPECT_EQ(CreateConnector(Project.get(), Out(), In()), nullptr) << "the same cable again";
    EXPECT_TRUE(Prompts.Messages().empty()) << "a duplicate is refused without a message";
    EXPECT_EQ(CableCount(), 1u);
    EXPECT_EQ(cable->Kind, 18);
    EXPECT_EQ(cable->Layer, 15);
    // Three refused requests came before this cable and it is still number 1: a refusal uses up no
    // number.
    EXPECT_EQ(cable->Name, "Data Connector 1");
    EXPECT_EQ(cable->GetSender(), Out());
    EXPECT_EQ(cable->GetReceiver(), In());
    EXPECT_FALSE(cable->Copyable) << "cables are never copied";
}

TEST_F(TConnectorTest, TheCableRunsBelowTheLowerEndAndItsRunNeverRisesByItself)
{
    TConnector* cable = CreateConnector(Project.get(), Out(), In());
    ASSERT_NE(cable, nullptr);
    // Six points make five segments. The first two points coincide at the sender and the last two
    // at the receiver, so segments 0 and 4 have no length; the run between them lies at 200 + 15 =
    // 215.
    const std::array<TPoint, 6> expected{TPoint{100, 100}, TPoint{100, 100}, TPoint{100, 215},
                                         TPoint{300, 215}, TPoint{300, 200}, TPoint{300, 200}};
    EXPECT_EQ(cable->Vertices, expected);
    EXPECT_EQ(cable->Position, (TPoint{100, 100}));
    // A rectangle reaches 2 before the segment and 3 past it: x from 100 - 2 to 100 + 3, y from
    // 100 - 2 to 215 + 3. That makes it five pixels wide, and a segment of no length still gets a
    // five by five square.
    EXPECT_EQ(cable->SegmentRects[1], (TRect{98, 98, 103, 218})) << "the run down from the sender";
    EXPECT_EQ(cable->SegmentRects[2], (TRect{98, 213, 303, 218})) << "the horizontal run";
    EXPECT_EQ(cable->SegmentRects[0], (TRect{98, 98, 103, 103})) << "a segment of no length";
    EXPECT_EQ(cable->HandleRects[0], (TRect{98, 98, 103, 103}));
    EXPECT_EQ(cable->HandleRects[1], (TRect{298, 198, 303, 203}));

    // The lower end is now the sender at y 100, which would put a fresh run at 115, but the old
    // one at 215 is already low enough and is kept.
    Receiver->SetPosition(300, 50); // moved: the cable follows
    EXPECT_EQ(cable->Vertices[5], (TPoint{300, 50}));
    EXPECT_EQ(cable->Vertices[3], (TPoint{300, 215})) << "the run stays where it was";
    // Now the sender at y 300 is the lower end and lies below the run, so the run has to go to 300
    // + 15 = 315.
    Sender->SetPosition(120, 300);
    EXPECT_EQ(cable->Vertices[0], (TPoint{120, 300}));
    EXPECT_EQ(cable->Vertices[2], (TPoint{120, 315})) << "the run moves down below the lower end";
}

TEST_F(TConnectorTest, AMoveIsHeardByTheMovedObjectsOwnCablesAndByNoOther)
{
    TConnector* own = CreateConnector(Project.get(), Out(), In());
    const TOthers others = MakeOthers();
    // Hearing lists exactly the cables that must react, and End is the vertex that has to land on
    // the new position: 0 for a moved sender, 5 for a moved receiver.
    struct TCase
    {
        TProbe* Moved;
        TPoint To;
        std::vector<const TMapObject*> Hearing;
        TConnector* Follows;
        std::size_t End;
    };
    const std::vector<TCase> cases{
        {Sender, TPoint{120, 130}, {own}, own, 0},
        {Receiver, TPoint{320, 220}, {own}, own, 5},
        {others.FarLogger, TPoint{520, 360}, {others.Cable}, others.Cable, 5},
        {others.Loose, TPoint{50, 60}, {}, nullptr, 0},
    };
    for (const TCase& c : cases) {
        // The stamp is taken just before the move, so what the earlier cases or the making of the
        // cables caused is not counted.
        const std::uint64_t stamp = TChangeJournal::Stamp();
        c.Moved->SetPosition(c.To.x, c.To.y);
        EXPECT_EQ(CablesThatHeardSince(stamp), c.Hearing) << c.Moved->Name;
        if (c.Follows != nullptr) {
            EXPECT_EQ(c.Follows->Vertices[c.End], c.To) << c.Moved->Name;
        }
    }
}

// A snapshot taken on an unchanged project tells afterwards whether the project would save otherwise,
// writing again only what the change journal names. A cable whose end dropped and came back keeps the
// lower run: its end's bytes are as they were, the cable's are not, and the journal must name the cable.
TEST_F(TConnectorTest, AfterAnEndMovedAndCameBackTheProjectSavesOtherwiseExactlyWhenItsCableKeptAnotherRun)
{
    TConnector* own = CreateConnector(Project.get(), Out(), In());
    const TOthers others = MakeOthers();
    // Messages left from making the objects are handled first, so that they cannot change the
    // project between two images.
    Project->ProcessMessages();
    struct TCase
    {
        const char* Name;
        TProbe* Moved;
        TPoint Via;
        bool SavesOtherwise;
    };
    // The run lies 15 below the lower end: the tower dropped to 300 takes it from 215 to 315, and it
    // stays there when the tower rises back to 100. A far logger moved sideways and back takes its run
    // along and back (its lower end stays at 350).
    const std::vector<TCase> cases{
        {"the tower dropped and raised again", Sender, TPoint{100, 300}, true},
        {"the far logger moved aside and back", others.FarLogger, TPoint{450, 350}, false},
        {"a loose object moved and back", others.Loose, TPoint{200, 400}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Two independent answers are compared: the full bytes written before and after, and the
        // snapshot taken before. The snapshot must agree with the bytes in each case, whether they
        // changed or not.
        TProjectImage before;
        ASSERT_TRUE(WriteComparableProjectImage(*Project, before));
        TComparableSnapshot snapshot;
        ASSERT_TRUE(snapshot.Take(*Project));
        const TPoint at = c.Moved->GetPosition();
        c.Moved->SetPosition(c.Via.x, c.Via.y);
        // The object returns to where it stood, so any difference in the saved bytes has to come
        // from something that followed it.
        c.Moved->SetPosition(at.x, at.y);
        EXPECT_EQ(c.Moved->GetPosition(), at);
        TProjectImage after;
        ASSERT_TRUE(WriteComparableProjectImage(*Project, after));
        EXPECT_EQ(!after.SameBytes(before), c.SavesOtherwise);
        EXPECT_EQ(snapshot.SameNow(), !c.SavesOtherwise) << "the snapshot tells what the bytes tell";
    }
    // The first cable keeps 300 + 15 from the drop. The far run is back at 350 + 15, and its
    // vertex 2 has the x of the far sender, which was never moved.
    EXPECT_EQ(own->Vertices[2], (TPoint{100, 315}));
    EXPECT_EQ(others.Cable->Vertices[2], (TPoint{400, 365}));
}

TEST_F(TConnectorTest, ACableIsHitOnlyInThePointerInfoAndTapeMeasureTools)
{
    TConnector* cable = CreateConnector(Project.get(), Out(), In());
    // The tool number is written straight into the project, so the cable is told to look at it
    // again through UpdateVisibility before each hit test.
    const std::vector<std::pair<uint8_t, bool>> tools{{1, true}, {2, true}, {8, true}, {3, false}, {33, false}};
    for (const auto& [tool, visible] : tools) {
        Project->MapTool = tool;
        cable->UpdateVisibility();
        EXPECT_EQ(cable->HitTest(200, 215), visible) << int(tool);
    }
    Project->MapTool = 1;
    cable->UpdateVisibility();
    // The point lies inside the box around the whole cable, x 100 to 300 and y 100 to 215, but on
    // no segment: hits are decided segment by segment.
    EXPECT_FALSE(cable->HitTest(200, 150)) << "between the runs";
    EXPECT_TRUE(cable->HitTest(300, 210));
    // This rectangle spans the height of the run but ends at x 50, left of where the cable begins;
    // the next one just covers the sender's end.
    EXPECT_FALSE(cable->IntersectsRect(TRect{0, 214, 50, 500}));
    EXPECT_TRUE(cable->IntersectsRect(TRect{90, 90, 101, 101}));
}

TEST_F(TConnectorTest, NewCablesFollowTheDataConnectionsViewItem)
{
    TConnector* hidden = CreateConnector(Project.get(), Out(), In());
    EXPECT_FALSE(hidden->Shown);
    // The item is read when a cable is made, so only the cable created after this line is expected
    // to be shown.
    View.SetMenuItemChecked("VDCMI", true);
    auto* other = new TProbe(Project.get(), "Other", {{ChannelMode::Input, "In"}});
    TConnector* shown = CreateConnector(Project.get(), Out(), other->Channel("In"));
    EXPECT_TRUE(shown->Shown);
}

TEST_F(TConnectorTest, TheListNameAndTheSummaryNameBothEnds)
{
    TConnector* cable = CreateConnector(Project.get(), Out(), In());
    // The list name gives the two objects only; the summary adds the channel labels, which tell
    // apart cables between the same objects.
    EXPECT_EQ(cable->GetListName(), "Data Connector 1: Tower -> Logger");
    TStringList summary;
    cable->WriteSummary(summary);
    ASSERT_EQ(summary.Count(), 3u);
    EXPECT_EQ(summary.Text(0), " Data Connector 1");
    EXPECT_EQ(summary[0].Tag, HeadingLineTag);
    EXPECT_EQ(summary.Text(1), " Sender: Tower: U* (m/s)");
    EXPECT_EQ(summary.Text(2), " Receiver: Logger: Column 1");

    {
        // While the cable's code runs it cannot be deleted: the dying ends only let go of it.
        TMapObject::TBusy busy(*cable);
        Project->DeleteObject(Sender, true);
        // A lost sender is written as a single blank, which together with the blanks around it
        // gives three in a row before the arrow.
        EXPECT_EQ(cable->GetListName(), "Data Connector 1:   -> Logger");
        EXPECT_FALSE(cable->RequestFromSender(nullptr));
        Project->DeleteObject(Receiver, true);
        // With both ends gone the calls must return quietly: transmitting reports failure, and
        // invalidating has no receiver to reach.
        EXPECT_FALSE(cable->TransmitThroughConnector("1"));
        cable->InvalidateReceiver();
        summary.Clear();
        cable->WriteSummary(summary);
        ASSERT_EQ(summary.Count(), 2u);
        EXPECT_EQ(summary.Text(1), " This cable is not properly connected; please delete");
    }
    // The busy mark ended with the block above, so the deletion that was put off can be carried
    // out here.
    Project->ProcessMessages();
    EXPECT_EQ(CableCount(), 0u);
}

TEST_F(TConnectorTest, ItsPopupMenuHasNoPropertiesAndOffersDeleteWhenSelected)
{
    TConnector* cable = CreateConnector(Project.get(), Out(), In());
    cable->BuildPopupMenu();
    std::vector<std::string> captions;
    for (const auto& item : Project->GetPopupMenu().GetItems())
        captions.push_back(item.Caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Bring to &Front", "Send to &Back", "-", "Zoom &In", "Zoom &Out"}));
    // Selected is set as a bare field, without SetSelected, and is put back at the end so that the
    // test leaves no selected cable behind.
    cable->Selected = true;
    cable->BuildPopupMenu();
    EXPECT_EQ(Project->GetPopupMenu().GetItems().back().Caption, "&Delete");
    cable->Selected = false;
}

TEST_F(TConnectorTest, TheMenusOfDataConnectionsShowWithTheFirstCableAndHideWithTheLast)
{
    TConnector* cable = CreateConnector(Project.get(), Out(), In());
    EXPECT_TRUE(View.IsMenuItemVisible("VDCMI"));
    EXPECT_TRUE(View.IsMenuItemVisible("SDCMI"));
    DeleteConnector(cable);
    EXPECT_EQ(CableCount(), 0u);
    EXPECT_FALSE(View.IsMenuItemVisible("VDCMI"));
    EXPECT_FALSE(View.IsMenuItemVisible("SDCMI"));
}

TEST_F(TConnectorTest, DeleteConnectorLeavesACableOutsideTheListAlone)
{
    TConnector* cable = CreateConnector(Project.get(), Out(), In());
    // The cable leaves the connector list but still exists in the project's list. DeleteConnector
    // goes by the connector list, so it must not touch a cable it does not find there.
    ClearConnectorList();
    DeleteConnector(cable);
    EXPECT_TRUE(List().Contains(cable));
    // The channels still cut it loose when they go.
    Project->DeleteObject(Sender, true);
    EXPECT_EQ(cable->GetSender(), nullptr);
    // Only the receiving end is still attached at this point, and deleting the cable has to clear
    // that channel's pointer to it.
    Project->DeleteObject(cable, true);
    EXPECT_EQ(In()->InputConnector, nullptr);
}

TEST_F(TConnectorTest, ASecondCableIsRefusedExactlyWhileAListedCableStillJoinsTheSameTwoChannels)
{
    TConnector* first = CreateConnector(Project.get(), Out(), In());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CreateConnector(Project.get(), Out(), In()), nullptr);
    // A cable whose deletion has to wait lets go of the receiving channel: it no longer joins the two,
    // and a new cable between them is made.
    TConnector* second = nullptr;
    {
        TMapObject::TBusy busy(*first);
        // Disconnecting deletes the cable, but the busy mark makes that wait. The cable has
        // dropped its receiver already, so it no longer blocks a new one, while the second cable
        // at once does.
        In()->DisconnectInput();
        ASSERT_EQ(first->GetReceiver(), nullptr);
        second = CreateConnector(Project.get(), Out(), In());
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(CreateConnector(Project.get(), Out(), In()), nullptr);
    }
    Project->ProcessMessages();
    // Deleted, the cable no longer counts either.
    Project->DeleteObject(second, true);
    Project->ProcessMessages();
    EXPECT_FALSE(AnyCableJoins(In()));
    EXPECT_NE(CreateConnector(Project.get(), Out(), In()), nullptr);
    EXPECT_EQ(CreateConnector(Project.get(), Out(), In()), nullptr);
}

TEST_F(TConnectorTest, ACopyJoinsNothingAndCountsTheCopy)
{
    TConnector* cable = CreateConnector(Project.get(), Out(), In());
    // Taken before the copy, because a clone uses up a number of its own even though it joins no
    // channels.
    const int32_t counter = Session().Project.ConnectorCounter;
    TMapObject* copy = cable->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Session().Project.ConnectorCounter, counter + 1);
    EXPECT_EQ(static_cast<TConnector*>(copy)->GetSender(), nullptr);
    EXPECT_EQ(CableCount(), 2u);
    // The sending channel still counts one cable: the copy is in the connector list but is not
    // attached to the channel it was copied from.
    EXPECT_EQ(Out()->GetOutputCount(), 1);
    Project->DeleteObject(copy, true);
    EXPECT_EQ(CableCount(), 1u);
}

} // namespace
