/*
 * Covers data channels and the bus that holds them for an object. Values are pushed down the
 * cables with WriteValue and pulled up them with ReadValue; a refused value marks the channel bad
 * and invalidates what lies downstream. The probes play the owners and record what they received,
 * who asked and what was invalidated, so a test wires channels, moves one value and reads these
 * records. Further tests cover which modes fit together, connecting and disconnecting, channel
 * ids, and both stored forms of a bus. The session's channel id counter is shared by all channels,
 * so the persistence tests set or save it.
 */
#include "DataBusFixtures.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TProjectStream.h"

#include <sstream>

using namespace vortisan::test;

namespace {

// Several tests label channels "0" to "3" after the mode they have: input, given or calculated,
// output, calculated output.
constexpr uint8_t In = ChannelMode::Input;
constexpr uint8_t GivenOrCalculated = ChannelMode::GivenOrCalculated;
constexpr uint8_t Out = ChannelMode::Output;
constexpr uint8_t CalculatedOut = ChannelMode::CalculatedOutput;

class TDataChannelTest : public ProjectFixture
{
protected:
    // The default family makes a plain object. Only probes made with the DataDevice family pass on
    // what reaches them or hand a request upstream, so the choice decides which route a value
    // takes.
    TProbe* Probe(const std::string& name, std::vector<TChannelSpec> specs, uint8_t family = FamilyCode::Other)
    {
        return new TProbe(Project.get(), name, std::move(specs), family);
    }
};

// ---- Push ---------------------------------------------------------------------------------------------

TEST_F(TDataChannelTest, TransmitWithoutCablesSucceeds)
{
    // With no cable there is no receiver that could refuse, so the result is success and not
    // failure.
    TProbe* a = Probe("A", {{Out, "Out"}});
    EXPECT_TRUE(a->Channel("Out")->Transmit("3"));
}

TEST_F(TDataChannelTest, AValueOfADeviceOutputReachesEveryReceiverWithoutAskingTheDevice)
{
    TProbe* device = Probe("Device", {{Out, "Column 1"}}, FamilyCode::DataDevice);
    TProbe* first = Probe("First", {{In, "In"}});
    TProbe* second = Probe("Second", {{GivenOrCalculated, "Value"}});
    TDataChannel* column = device->Channel("Column 1");
    ASSERT_TRUE(column->ConnectTo(first->Channel("In")));
    ASSERT_TRUE(column->ConnectTo(second->Channel("Value")));

    EXPECT_TRUE(column->WriteValue("12.5"));
    EXPECT_TRUE(device->Received.empty()) << "a device's own output is not offered to the device";
    EXPECT_EQ(first->Received, (std::vector<std::pair<std::string, std::string>>{{"In", "12.5"}}));
    EXPECT_EQ(second->Received, (std::vector<std::pair<std::string, std::string>>{{"Value", "12.5"}}));

    // The result is false as soon as one receiver refuses, but the round goes on, so false does
    // not mean that nobody took the value.
    second->Accepts = false;
    EXPECT_FALSE(column->WriteValue("13")) << "one receiver refused";
    EXPECT_EQ(first->Received.back().second, "13") << "every receiver is tried";
    EXPECT_TRUE(second->Channel("Value")->Bad);
    EXPECT_FALSE(column->Bad) << "an output carries only what its owner produces";
}

TEST_F(TDataChannelTest, SendChannelValuePublishesTheOwnersTextToEveryReceiver)
{
    TProbe* sensor = Probe("Sensor", {{Out, "Speed (m/s)"}});
    sensor->Value = "4.25";
    TProbe* a = Probe("A", {{In, "In"}});
    TProbe* b = Probe("B", {{In, "In"}});
    sensor->Channel("Speed (m/s)")->ConnectTo(a->Channel("In"));
    sensor->Channel("Speed (m/s)")->ConnectTo(b->Channel("In"));

    // The text comes from the owner's Value and not from the caller; no requester is named, and
    // both cables still get it.
    EXPECT_TRUE(sensor->SendChannelValue(sensor->Channel("Speed (m/s)"), nullptr));
    EXPECT_EQ(a->Received.back().second, "4.25");
    EXPECT_EQ(b->Received.back().second, "4.25");
}

TEST_F(TDataChannelTest, AnInputTakesAValueOnlyWhenItsOwnerAcceptsIt)
{
    TProbe* sink = Probe("Sink", {{In, "In"}});
    TDataChannel* in = sink->Channel("In");
    EXPECT_TRUE(in->WriteValue("7"));
    EXPECT_FALSE(in->Bad);
    sink->Accepts = false;
    EXPECT_FALSE(in->WriteValue("8"));
    // Bad and NonNumeric are separate marks: here the owner refused a proper number, so only the
    // first is set, and the owner hears of the invalidation once.
    EXPECT_TRUE(in->Bad);
    EXPECT_FALSE(in->NonNumeric) << "a number refused by its owner is still a number";
    EXPECT_EQ(sink->Invalidated, std::vector<std::string>{"In"});
}

TEST_F(TDataChannelTest, ARefusedValueMarksTheChannelBadAndInvalidatesEverythingDownstream)
{
    // Sensor (given, numeric) -> Relay device -> Logger. The sensor refuses a text that is not a
    // number without being asked; the invalidation runs down the cables.
    TProbe* sensor = Probe("Sensor", {{GivenOrCalculated, "Value"}});
    TProbe* relay = Probe("Relay", {{In, "In"}}, FamilyCode::DataDevice);
    TProbe* logger = Probe("Logger", {{In, "Column"}}, FamilyCode::DataDevice);
    sensor->Channel("Value")->ConnectTo(relay->Channel("In"));
    relay->Channel("In")->ConnectTo(logger->Channel("Column"));

    // The text is checked before the owner is asked, so "abc" leaves Received empty. The
    // invalidation still starts at the sensor itself, then goes through the relay to the logger.
    EXPECT_FALSE(sensor->Channel("Value")->WriteValue("abc"));
    EXPECT_TRUE(sensor->Channel("Value")->Bad);
    EXPECT_TRUE(sensor->Channel("Value")->NonNumeric);
    EXPECT_TRUE(sensor->Received.empty()) << "a text that is not a number never reaches the owner";
    EXPECT_EQ(sensor->Invalidated, std::vector<std::string>{"Value"});
    EXPECT_EQ(relay->Invalidated, std::vector<std::string>{"In"});
    EXPECT_EQ(logger->Invalidated, std::vector<std::string>{"Column"});
    EXPECT_TRUE(sensor->GetDataBus().AnyNonNumeric());

    // The next good value clears the marks.
    EXPECT_TRUE(sensor->Channel("Value")->WriteValue("2e3"));
    // One accepted value is enough to clear the marks on the channel, and a number in exponent
    // form counts as numeric.
    EXPECT_FALSE(sensor->Channel("Value")->Bad);
    EXPECT_FALSE(sensor->GetDataBus().AnyNonNumeric());
}

TEST_F(TDataChannelTest, ADeviceForwardsWhatReachesItWhetherOrNotItAcceptedIt)
{
    TProbe* device = Probe("Device", {{In, "In"}}, FamilyCode::DataDevice);
    // The third entry of a channel's description turns the number check off, which is why "Text"
    // can take "n/a" further down.
    TProbe* sink = Probe("Sink", {{In, "In"}, {In, "Text", false}});
    device->Channel("In")->ConnectTo(sink->Channel("In"));
    device->Accepts = false;
    // The sink hears the invalidation first and the value afterwards. In the other order the sink
    // would be left invalid although it holds a fresh 5.
    EXPECT_FALSE(device->Channel("In")->WriteValue("5"));
    EXPECT_EQ(sink->Received.back().second, "5") << "passed on after the invalidation";
    // A text channel takes any text.
    EXPECT_TRUE(sink->Channel("Text")->WriteValue("n/a"));
}

// ---- Pull ---------------------------------------------------------------------------------------------

TEST_F(TDataChannelTest, APullTravelsUpstreamThroughDevicesToTheProducer)
{
    TProbe* sensor = Probe("Sensor", {{Out, "Out"}});
    sensor->Value = "3.25";
    TProbe* relay = Probe("Relay", {{In, "In"}}, FamilyCode::DataDevice);
    TProbe* logger = Probe("Logger", {{In, "Column"}}, FamilyCode::DataDevice);
    sensor->Channel("Out")->ConnectTo(relay->Channel("In"));
    relay->Channel("In")->ConnectTo(logger->Channel("Column"));

    // The request climbs from logger to relay to sensor, and the answer comes back as a push down
    // the same cables, so both devices end up with 3.25 among their received values.
    EXPECT_TRUE(logger->Channel("Column")->ReadValue(logger));
    ASSERT_EQ(sensor->Requesters.size(), 1u) << "the producer renders its value once";
    EXPECT_EQ(sensor->Requesters[0], logger) << "the requester reaches the producer unchanged";
    EXPECT_TRUE(relay->Requesters.empty()) << "a device in between only passes the request on";
    EXPECT_EQ(relay->Received.back().second, "3.25");
    EXPECT_EQ(logger->Received.back().second, "3.25");
}

TEST_F(TDataChannelTest, APullOnAnUnfedInputOrAPlainObjectAsksTheOwnerItself)
{
    // A device with no cable on its input has nobody to pass the request to, so it is asked for
    // the value itself.
    TProbe* logger = Probe("Logger", {{In, "Column"}}, FamilyCode::DataDevice);
    EXPECT_TRUE(logger->Channel("Column")->ReadValue(logger));
    EXPECT_EQ(logger->Requesters, std::vector<TMapObject*>{logger});

    // A plain object answers with its own value even when its channel is fed from elsewhere.
    TProbe* source = Probe("Source", {{Out, "Out"}});
    TProbe* plain = Probe("Plain", {{In, "In"}});
    source->Channel("Out")->ConnectTo(plain->Channel("In"));
    // Being fed does not matter for a plain object: its own value is rendered and the source is
    // not troubled. Only devices hand the request on.
    EXPECT_TRUE(plain->Channel("In")->ReadValue(nullptr));
    EXPECT_TRUE(source->Requesters.empty());
    EXPECT_EQ(plain->Requesters.size(), 1u);
}

TEST_F(TDataChannelTest, ACycleOfCablesBetweenDevicesEndsInsteadOfRecursing)
{
    TProbe* a = Probe("A", {{In, "In"}}, FamilyCode::DataDevice);
    TProbe* b = Probe("B", {{In, "In"}}, FamilyCode::DataDevice);
    // A feeds B and B feeds A, so a push, a pull and an invalidation would each go round without
    // end if the channels did not notice that they are already at work.
    a->Channel("In")->ConnectTo(b->Channel("In"));
    b->Channel("In")->ConnectTo(a->Channel("In"));
    EXPECT_FALSE(a->Channel("In")->WriteValue("1"));
    EXPECT_FALSE(a->Channel("In")->ReadValue(nullptr));
    a->Channel("In")->Invalidate();
    // Invalidate gives no result to check; getting this far is the proof that it returned.
    SUCCEED();
}

// ---- Compatibility ------------------------------------------------------------------------------------

struct TCompatibilityCase
{
    // The candidate is the channel whose CanConnectTo is called. Only its owner is switched to
    // calculated; the other owner keeps its initial given mode.
    uint8_t CandidateMode;
    bool CandidateCalculated;
    uint8_t OtherMode;
    bool Expected;
};

class TDataChannelCompatibilityTest : public ProjectFixture, public ::testing::WithParamInterface<TCompatibilityCase>
{};

TEST_P(TDataChannelCompatibilityTest, FollowsTheTableOfModes)
{
    const TCompatibilityCase& c = GetParam();
    auto* candidate = new TProbe(Project.get(), "Candidate", {{c.CandidateMode, "C"}});
    auto* other = new TProbe(Project.get(), "Other", {{c.OtherMode, "O"}});
    // Set as a bare field, which is enough here because there are no connections that a change of
    // mode would have to drop.
    candidate->GivenMode = c.CandidateCalculated ? 1 : 0;
    EXPECT_EQ(candidate->Channel("C")->CanConnectTo(other->Channel("O")), c.Expected);
}

// The relation depends on which side asks: a given channel accepts an input, yet an input asked
// about a given channel says no. Rows therefore cannot be mirrored, and the candidate's given mode
// can turn an answer round, as it does for a calculated output asked about an input.
INSTANTIATE_TEST_SUITE_P(
    Modes, TDataChannelCompatibilityTest,
    ::testing::Values(
        TCompatibilityCase{In, false, Out, true}, TCompatibilityCase{In, false, In, false},
        TCompatibilityCase{In, false, GivenOrCalculated, false}, TCompatibilityCase{GivenOrCalculated, false, In, true},
        TCompatibilityCase{GivenOrCalculated, false, Out, true},
        TCompatibilityCase{GivenOrCalculated, false, GivenOrCalculated, false},
        TCompatibilityCase{GivenOrCalculated, true, In, false}, TCompatibilityCase{GivenOrCalculated, true, Out, false},
        TCompatibilityCase{Out, false, In, true}, TCompatibilityCase{Out, false, Out, true},
        TCompatibilityCase{Out, true, CalculatedOut, true}, TCompatibilityCase{CalculatedOut, true, In, true},
        TCompatibilityCase{CalculatedOut, true, Out, false}, TCompatibilityCase{CalculatedOut, false, In, false}));

TEST_F(TDataChannelTest, NullIsCompatibleWithEveryChannelButAnUncalculatedCalculatedOutput)
{
    TProbe* p = Probe("P", {{In, "0"}, {GivenOrCalculated, "1"}, {Out, "2"}, {CalculatedOut, "3"}});
    EXPECT_TRUE(p->Channel("0")->CanConnectTo(nullptr));
    EXPECT_TRUE(p->Channel("1")->CanConnectTo(nullptr));
    EXPECT_TRUE(p->Channel("2")->CanConnectTo(nullptr));
    EXPECT_FALSE(p->Channel("3")->CanConnectTo(nullptr));
    // The calculated output is the one channel whose answer to null depends on the owner's mode,
    // so it is asked again after the switch.
    p->GivenMode = 1;
    EXPECT_TRUE(p->Channel("3")->CanConnectTo(nullptr));
}

TEST_F(TDataChannelTest, ChannelsAlreadyJoinedAreNotCompatibleAgain)
{
    TProbe* a = Probe("A", {{Out, "Out"}});
    TProbe* b = Probe("B", {{In, "In"}});
    // Shows that the modes fit, so the refusals after connecting can only come from the cable that
    // already joins the two.
    ASSERT_TRUE(b->Channel("In")->CanConnectTo(a->Channel("Out")));
    a->Channel("Out")->ConnectTo(b->Channel("In"));
    EXPECT_FALSE(b->Channel("In")->CanConnectTo(a->Channel("Out")));
    EXPECT_FALSE(a->Channel("Out")->CanConnectTo(b->Channel("In")));
}

// ---- Connecting and disconnecting ---------------------------------------------------------------------

TEST_F(TDataChannelTest, ConnectToTheSameReceiverTwiceMakesOneCable)
{
    TProbe* a = Probe("A", {{Out, "Out"}});
    TProbe* b = Probe("B", {{In, "In"}});
    // Marked by hand, to show that connecting clears the mark without any value being sent.
    a->Channel("Out")->Bad = true;
    EXPECT_TRUE(a->Channel("Out")->ConnectTo(b->Channel("In")));
    EXPECT_FALSE(a->Channel("Out")->Bad) << "a connection clears the bad mark";
    EXPECT_FALSE(a->Channel("Out")->ConnectTo(b->Channel("In")));
    EXPECT_EQ(CableCount(), 1u);
    EXPECT_EQ(a->Channel("Out")->GetOutputCount(), 1);
    EXPECT_EQ(a->Channel("Out")->GetOutputTarget(0), b->Channel("In"));
    // Indexes past the end and below zero give null, so a caller may count up until it gets null.
    EXPECT_EQ(a->Channel("Out")->GetOutputTarget(1), nullptr);
    EXPECT_EQ(a->Channel("Out")->GetOutputTarget(-1), nullptr);
    EXPECT_EQ(b->Channel("In")->GetInputSource(), a->Channel("Out"));
    EXPECT_TRUE(b->Channel("In")->IsConnectedToObject(a));
    EXPECT_TRUE(b->Channel("In")->IsConnectedToKind(TProbe::ProbeKind));
    EXPECT_TRUE(a->GetDataBus().IsConnectedToObject(b));
}

TEST_F(TDataChannelTest, ConnectingAChannelToItsOwnObjectIsRefusedWithAMessage)
{
    // Two different channels of one object: ConnectTo compares the owners, not just the channels,
    // and answers with its own text before the factory is reached.
    TProbe* a = Probe("A", {{Out, "Out"}, {In, "In"}});
    EXPECT_FALSE(a->Channel("Out")->ConnectTo(a->Channel("In")));
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].Text, "Internal error: attempt to connect channel to itself.");
    EXPECT_EQ(CableCount(), 0u);
}

TEST_F(TDataChannelTest, ConnectFromReplacesTheCableThatFedTheChannel)
{
    TProbe* first = Probe("First", {{Out, "Out"}});
    TProbe* second = Probe("Second", {{Out, "Out"}});
    TProbe* sink = Probe("Sink", {{In, "In"}});
    TDataChannel* in = sink->Channel("In");
    EXPECT_TRUE(in->ConnectFrom(first->Channel("Out")));
    EXPECT_FALSE(in->ConnectFrom(first->Channel("Out"))) << "already fed by that sender";
    // An input holds one cable at a time, so the old one is deleted and not kept beside the new.
    // The cable count stays at 1 and the first sender loses its output.
    EXPECT_TRUE(in->ConnectFrom(second->Channel("Out")));
    EXPECT_EQ(in->GetInputSource(), second->Channel("Out"));
    EXPECT_EQ(CableCount(), 1u);
    EXPECT_EQ(first->Channel("Out")->GetOutputCount(), 0);

    // The factory refuses a cable from a channel to itself; the channel is left unfed.
    TProbe* other = Probe("Other", {{In, "In"}});
    // ConnectFrom does not stop this case itself; the refusal comes from the factory, which is why
    // the text differs from the one ConnectTo gives.
    EXPECT_FALSE(other->Channel("In")->ConnectFrom(other->Channel("In")));
    EXPECT_EQ(other->Channel("In")->InputConnector, nullptr);
    EXPECT_EQ(CableCount(), 1u);
    ASSERT_FALSE(Prompts.Messages().empty());
    EXPECT_EQ(Prompts.Messages().back().Text, "Error: attempt to connect object to itself is not allowed.");
}

TEST_F(TDataChannelTest, DisconnectingTellsTheOwnersAndTheUnfedOwnerSendsItsOwnValue)
{
    TProbe* source = Probe("Source", {{Out, "Out"}});
    TProbe* sink = Probe("Sink", {{In, "In"}});
    source->Channel("Out")->ConnectTo(sink->Channel("In"));
    sink->Channel("In")->Bad = true;
    // One call deletes the cable, clears the mark, tells both owners and makes the sink render its
    // own value again, since nothing feeds it any more.
    sink->Channel("In")->DisconnectInput();
    EXPECT_EQ(CableCount(), 0u);
    EXPECT_EQ(sink->Channel("In")->InputConnector, nullptr);
    EXPECT_EQ(source->Channel("Out")->GetOutputCount(), 0);
    EXPECT_FALSE(sink->Channel("In")->Bad);
    // Each side has to be told at least once; how often is left open.
    EXPECT_GE(sink->Disconnected, 1);
    EXPECT_GE(source->Disconnected, 1);
    EXPECT_FALSE(sink->Requesters.empty()) << "the sink rendered its own value again";

    TProbe* other = Probe("Other", {{In, "In"}});
    source->Channel("Out")->ConnectTo(sink->Channel("In"));
    source->Channel("Out")->ConnectTo(other->Channel("In"));
    // Takes away only the cable to the given receiver, so the one to the sink keeps index 0.
    source->Channel("Out")->DisconnectOutput(other->Channel("In"));
    EXPECT_EQ(source->Channel("Out")->GetOutputTarget(0), sink->Channel("In"));
    source->Channel("Out")->DisconnectAll();
    EXPECT_EQ(CableCount(), 0u);
}

TEST_F(TDataChannelTest, ADestroyedChannelDeletesEveryCableEvenBeyondAHundred)
{
    TProbe* source = Probe("Source", {{Out, "Out"}});
    std::vector<TProbe*> sinks;
    for (int i = 0; i < 150; ++i) {
        sinks.push_back(Probe("Sink" + std::to_string(i), {{In, "In"}}));
        ASSERT_TRUE(source->Channel("Out")->ConnectTo(sinks.back()->Channel("In")));
    }
    TDataChannel* out = source->Channel("Out");
    ASSERT_EQ(CableCount(), 150u);
    // Deleting a cable also takes it out of the channel's own list, so that list shrinks while the
    // channel is clearing it. With 150 cables, a pass that skipped or capped entries would leave
    // some behind.
    source->GetDataBus().DeleteChannel(out);
    EXPECT_EQ(CableCount(), 0u);
    for (TProbe* sink : sinks)
        EXPECT_EQ(sink->Channel("In")->InputConnector, nullptr);
}

TEST_F(TDataChannelTest, ACableThatCannotBeDeletedNowIsCutLooseFromTheDyingChannel)
{
    TProbe* source = Probe("Source", {{Out, "Out"}});
    TProbe* sink = Probe("Sink", {{In, "In"}});
    source->Channel("Out")->ConnectTo(sink->Channel("In"));
    // The front entry is the cable just made, because this test makes no other.
    auto* cable = static_cast<TConnector*>(ConnectorList().front());
    TDataChannel* out = source->Channel("Out");
    {
        // The cable's own code is on the stack: its deletion has to wait.
        TMapObject::TBusy busy(*cable);
        source->GetDataBus().DeleteChannel(out);
        // Only the end that is dying is cleared. The receiver stays attached until the cable
        // itself goes, and one missing end is enough for the summary to call the cable not
        // properly connected.
        EXPECT_EQ(cable->GetSender(), nullptr) << "no cable points at the destroyed channel";
        EXPECT_EQ(cable->GetReceiver(), sink->Channel("In"));
        EXPECT_FALSE(AnyCableJoins(out));
        TStringList summary;
        cable->WriteSummary(summary);
        EXPECT_EQ(summary.Text(summary.Count() - 1), " This cable is not properly connected; please delete");
    }
    Project->ProcessMessages();
    EXPECT_EQ(CableCount(), 0u) << "the waiting deletion is carried out once the cable's code returned";
    EXPECT_EQ(sink->Channel("In")->InputConnector, nullptr);
}

TEST_F(TDataChannelTest, DeletingAnObjectDeletesTheCablesOfItsChannels)
{
    TProbe* source = Probe("Source", {{Out, "Out"}});
    TProbe* sink = Probe("Sink", {{In, "In"}});
    source->Channel("Out")->ConnectTo(sink->Channel("In"));
    // The same cleaning as for a single channel, now started from the object: its channels go with
    // it and take their cables along.
    Project->DeleteObject(source, true);
    EXPECT_EQ(CableCount(), 0u);
    EXPECT_EQ(sink->Channel("In")->InputConnector, nullptr);
    EXPECT_FALSE(List().Contains(source));
}

TEST_F(TDataChannelTest, AChangedGivenModeDropsTheConnectionsThatNoLongerFit)
{
    // One channel of each mode, each fed by a source and feeding a sink.
    TProbe* owner = Probe("Owner", {{In, "0"}, {GivenOrCalculated, "1"}, {Out, "2"}, {CalculatedOut, "3"}});
    TProbe* source = Probe("Source", {{Out, "Out"}});
    TProbe* sink = Probe("Sink", {{In, "0"}, {In, "1"}, {In, "2"}, {In, "3"}});
    // Run again before the second change to restore what the first one dropped; connections that
    // still exist are refused as duplicates and stay as they are. Connecting does not consult the
    // table of modes: channel "3" of a given owner is wired to an input here although CanConnectTo
    // would say no.
    auto wire = [&] {
        for (const char* label : {"0", "1", "2", "3"}) {
            owner->Channel(label)->ConnectFrom(source->Channel("Out"));
            owner->Channel(label)->ConnectTo(sink->Channel(label));
        }
    };
    auto fed = [&](const char* label) { return owner->Channel(label)->InputConnector != nullptr; };
    auto feeds = [&](const char* label) { return owner->Channel(label)->GetOutputCount() > 0; };

    wire();
    // Going to calculated cuts only what comes in, and leaves the plain input "0" alone; outgoing
    // cables stay for channels "1" to "3".
    owner->SetGivenMode(1); // calculated: nothing may feed modes 1 to 3
    EXPECT_TRUE(fed("0"));
    EXPECT_FALSE(fed("1"));
    EXPECT_FALSE(fed("2"));
    EXPECT_FALSE(fed("3"));
    EXPECT_TRUE(feeds("1") && feeds("2") && feeds("3"));

    wire();
    // Going back to given cuts both directions for "0", "1" and "3", so the input that survived
    // the first change loses its cables now. Only the plain output keeps both.
    owner->SetGivenMode(0); // given: modes 0, 1 and 3 lose every connection, outputs keep theirs
    for (const char* label : {"0", "1", "3"}) {
        EXPECT_FALSE(fed(label)) << label;
        EXPECT_FALSE(feeds(label)) << label;
    }
    EXPECT_TRUE(fed("2"));
    EXPECT_TRUE(feeds("2"));
}

TEST_F(TDataChannelTest, AChannelThatFollowsAnotherByteIsChangedOnlyThroughThatByte)
{
    TProbe* owner = Probe("Owner", {{GivenOrCalculated, "Linked"}, {GivenOrCalculated, "Own"}});
    TProbe* source = Probe("Source", {{Out, "Out"}});
    // The channel keeps the address of this byte and not its value, so the byte must outlive the
    // link; the test ends the link before the byte goes out of scope.
    uint8_t flag = 0;
    owner->Channel("Linked")->SetGivenFlag(&flag);
    EXPECT_FALSE(owner->Channel("Linked")->IsCalculated());
    owner->Channel("Linked")->ConnectFrom(source->Channel("Out"));
    owner->Channel("Own")->ConnectFrom(source->Channel("Out"));

    flag = 1;
    // Channels are chosen by the address they follow. "Own" follows the owner's byte, which is
    // still 0, and a change applied to it would have cut its cable as well.
    owner->GetDataBus().ApplyGivenMode(&flag);
    EXPECT_TRUE(owner->Channel("Linked")->IsCalculated());
    EXPECT_EQ(owner->Channel("Linked")->InputConnector, nullptr);
    EXPECT_NE(owner->Channel("Own")->InputConnector, nullptr) << "it follows the owner's byte";
    // Null puts the channel back on its owner's byte. That one is still 0, so the channel counts
    // as given again although the flag is 1.
    owner->Channel("Linked")->SetGivenFlag(nullptr);
    EXPECT_FALSE(owner->Channel("Linked")->IsCalculated());
}

TEST_F(TDataChannelTest, MovingAChannelToAnotherOwnerKeepsItsCablesAndTellsBothEnds)
{
    TProbe* from = Probe("From", {{Out, "Out"}, {Out, "Other"}});
    TProbe* to = Probe("To", {{Out, "First"}});
    TProbe* sink = Probe("Sink", {{In, "In"}});
    TDataChannel* out = from->Channel("Out");
    out->ConnectTo(sink->Channel("In"));
    // Making the cable has already raised this count, so the move is judged by a further increase
    // and not by a fixed number.
    const int before = sink->Connected;
    // Index 0 places the channel ahead of "First". It is the same channel object in another bus,
    // which is why the sink's source pointer stays good.
    out->SetOwner(to, 0);
    EXPECT_EQ(out->GetOwner(), to);
    EXPECT_EQ(to->GetDataBus().IndexOf(out), 0);
    EXPECT_EQ(from->GetDataBus().IndexOf(out), -1);
    EXPECT_EQ(from->GetDataBus().Count(), 1);
    EXPECT_EQ(sink->Channel("In")->GetInputSource(), out);
    EXPECT_GT(sink->Connected, before);
}

// ---- Labels and the bus -------------------------------------------------------------------------------

TEST(TDataChannelLabelTest, ShortLabels)
{
    // The unit in brackets, a leading "Tower 1" and outer blanks are cut off. "Tower 1: Ta (C)"
    // first loses " (C)" and then "Tower 1", which leaves the colon: ": Ta". A bracket needs no
    // blank before it, and an empty label stays empty.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"U* (m/s)", "U*"}, {"  Speed  ", "Speed"}, {"Tower 1: Ta (C)", ": Ta"}, {"Rate(g/s)", "Rate"}, {"", ""},
    };
    for (const auto& [label, shortLabel] : cases)
        EXPECT_EQ(TDataChannel::DeriveShortLabel(label), shortLabel) << label;
}

class TDataBusTest : public ProjectFixture
{};

TEST_F(TDataBusTest, ChannelsAreFoundByExactLabelAndByIndex)
{
    auto* p = new TProbe(Project.get(), "P", {{Out, "U* (m/s)"}, {In, "L (m)"}});
    TDataBus& bus = p->GetDataBus();
    // "U*" is the short label of an existing channel, but a search compares the full label with
    // its unit.
    EXPECT_EQ(bus.FindChannel("U*"), nullptr);
    EXPECT_EQ(bus.FindChannel("U* (m/s)"), bus.GetChannel(0));
    EXPECT_EQ(bus.GetChannel(2), nullptr);
    EXPECT_EQ(bus.GetChannel(-1), nullptr);
    // Inserted at 1 it pushes "L (m)" to 2, and a new channel starts with a value count of 1.
    // Moving it to 5 then makes it last, at index 2.
    TDataChannel* inserted = bus.InsertChannel(In, "Zo (m)", true, 1);
    EXPECT_EQ(bus.IndexOf(inserted), 1);
    EXPECT_EQ(inserted->ValueCount, 1);
    EXPECT_TRUE(bus.MoveChannel(inserted, 5)) << "an index past the end moves it last";
    EXPECT_EQ(bus.IndexOf(inserted), 2);
    EXPECT_FALSE(bus.MoveChannel(nullptr, 0));
    // An index outside the bus deletes nothing, so all three channels are still there.
    bus.DeleteChannelAt(7);
    EXPECT_EQ(bus.Count(), 3);
    // Copied before the deletion, because the channel cannot be asked for its id afterwards.
    const int32_t id = inserted->Id;
    bus.DeleteChannelAt(2);
    EXPECT_EQ(bus.Count(), 2);
    EXPECT_EQ(TDataChannel::FindById(id), nullptr) << "a destroyed channel leaves the registry";
    bus.SetValueCounts(4);
    EXPECT_EQ(bus.GetChannel(1)->ValueCount, 4);
}

TEST_F(TDataBusTest, ADroppedChannelIdIndexIsBuiltAgainFromTheLiveChannels)
{
    // A closing project drops the id index; channels that go meanwhile are not looked for in it, and a
    // search or a new channel builds it again from the channels still alive.
    auto* a = new TProbe(Project.get(), "A", {{Out, "Out"}});
    auto* b = new TProbe(Project.get(), "B", {{In, "In"}, {In, "In 2"}});
    // Both ids are noted while the channels live, since b is deleted before its id is searched
    // for.
    const int32_t aId = a->GetChannel(0)->Id;
    const int32_t bId = b->GetChannel(1)->Id;
    // From here b's channels die while there is no index to remove them from. The search that
    // follows has to build it from live channels, or it could return a dead one.
    DropChannelIdIndex();
    delete b;
    EXPECT_EQ(TDataChannel::FindById(bId), nullptr) << "a channel gone while the index was dropped";
    EXPECT_EQ(TDataChannel::FindById(aId), a->GetChannel(0));
    EXPECT_EQ(FindDataChannelById(aId), a->GetChannel(0));

    // Dropped a second time so that the rebuild is now set off around a new channel; older ones
    // such as a's must be found again too.
    DropChannelIdIndex();
    auto* c = new TProbe(Project.get(), "C", {{In, "In"}});
    EXPECT_EQ(TDataChannel::FindById(c->GetChannel(0)->Id), c->GetChannel(0)) << "a channel made meanwhile";
    EXPECT_EQ(TDataChannel::FindById(aId), a->GetChannel(0));
    EXPECT_EQ(FindDataChannelById(bId), nullptr);
}

TEST_F(TDataBusTest, ChannelIdsComeFromOneCounterAndCopiesTakeNewOnesWithoutCables)
{
    auto* a = new TProbe(Project.get(), "A", {{Out, "Out"}, {In, "In"}});
    auto* b = new TProbe(Project.get(), "B", {{In, "In"}});
    // Ids are handed out in the order of creation: a's two channels take first and first + 1, b's
    // takes first + 2, so the copy made later starts at first + 3.
    const int32_t first = a->GetChannel(0)->Id;
    EXPECT_EQ(a->GetChannel(1)->Id, first + 1);
    EXPECT_EQ(b->GetChannel(0)->Id, first + 2);
    EXPECT_EQ(TDataChannel::FindById(first + 2), b->GetChannel(0));
    a->GetChannel(0)->ConnectTo(b->GetChannel(0));
    a->GetChannel(0)->Bad = true;

    // The copy belongs to b although it was taken from a's bus. Label and bad mark come along, but
    // the cable stays with the original, as an input can have only one feeder.
    TDataBus copy(b, a->GetDataBus());
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.GetChannel(0)->Id, first + 3);
    EXPECT_EQ(copy.GetChannel(0)->Label, "Out");
    EXPECT_TRUE(copy.GetChannel(0)->Bad);
    EXPECT_EQ(copy.GetChannel(0)->GetOutputCount(), 0);
    EXPECT_EQ(copy.GetChannel(0)->GetOwner(), b);
}

TEST_F(TDataBusTest, InfoLinesShowGivenAndCalculatedValuesAndSkipHiddenOutputs)
{
    auto* p = new TProbe(Project.get(), "P", {{GivenOrCalculated, "Speed (m/s)"}, {Out, "Out"}});
    // Both channels render the owner's same text, so the lines differ only in the label and in the
    // ending that tells given from calculated.
    p->Value = "2.5";
    TStringList lines;
    p->GetDataBus().AddInfoLines(lines, 0);
    ASSERT_EQ(lines.Count(), 1u) << "an output of a given object shows nothing";
    EXPECT_EQ(lines.Text(0), "     Speed (m/s): 2.5  (given)");
    // The owner's mode decides whether its output is listed at all: one line while it is given,
    // two once it is calculated.
    p->GivenMode = 1;
    lines.Clear();
    p->GetDataBus().AddInfoLines(lines, 0);
    ASSERT_EQ(lines.Count(), 2u);
    EXPECT_EQ(lines.Text(1), "     Out: 2.5  (calculated)");
}

// ---- Persistence --------------------------------------------------------------------------------------

// Reads one record through the stream's reader and hands it to `read`.
template <class Read> bool ReadOneRecord(const std::string& bytes, TProject* project, Read read)
{
    std::stringstream file(bytes);
    TProjectStream stream(project, file);
    // Starts as true and is handed to ReadProject, so a false result means that the reader found
    // the load to have failed.
    bool loadOK = true;
    stream.ReadProject(
        [&](TProjectStream& s, uint8_t) {
            read(s);
            return true;
        },
        loadOK);
    return loadOK;
}

TEST_F(TDataBusTest, TheTaggedRecordKeepsTheChannelsInOrderAndTheCounterAdvances)
{
    auto* p = new TProbe(Project.get(), "P", {{Out, "U* (m/s)"}, {In, "Text", false}});
    // A value count of 3 and a bad mark differ from what a new channel has, so they can only turn
    // up in the bus below if they were stored and read.
    p->GetChannel(1)->ValueCount = 3;
    p->GetChannel(0)->Bad = true;
    std::stringstream file;
    {
        TProjectStream writer(Project.get(), file);
        writer.WriteSignature();
        writer.BeginObject(TProbe::ProbeKind);
        p->GetDataBus().Write(writer);
        writer.WriteData(199, "padding!!!", 10);
    }
    const int32_t counter = Session().Project.ChannelIdCounter;
    // Cleared after writing, so that the old number can come back only from the record. Without
    // this the last check would pass even if the reader ignored it.
    Session().Project.ChannelIdCounter = 0;
    TDataBus bus(p);
    EXPECT_TRUE(ReadOneRecord(file.str(), Project.get(), [&](TProjectStream& s) { bus.Read(s); }));
    ASSERT_EQ(bus.Count(), 2);
    EXPECT_EQ(bus.GetChannel(0)->Label, "U* (m/s)");
    EXPECT_EQ(bus.GetChannel(0)->ShortLabel, "U*");
    // The id is read and not drawn anew, so this channel shares its id with the one still held by
    // p.
    EXPECT_EQ(bus.GetChannel(0)->Id, p->GetChannel(0)->Id);
    EXPECT_TRUE(bus.GetChannel(0)->Bad);
    EXPECT_EQ(bus.GetChannel(0)->Mode, Out);
    EXPECT_TRUE(bus.GetChannel(0)->Numeric);
    EXPECT_EQ(bus.GetChannel(1)->ValueCount, 3);
    EXPECT_FALSE(bus.GetChannel(1)->Numeric);
    EXPECT_EQ(bus.GetChannel(1)->GetOwner(), p);
    EXPECT_EQ(Session().Project.ChannelIdCounter, counter) << "the stored counter is taken over";
}

TEST_F(TDataBusTest, AStoredCountOfAThousandLoadsAndOneMoreFailsTheLoad)
{
    auto* p = new TProbe(Project.get(), "P", {});
    // The two sides of the limit: a thousand is the largest count accepted.
    for (int32_t count : {1000, 1001}) {
        std::stringstream file;
        {
            TProjectStream writer(Project.get(), file);
            writer.WriteSignature();
            writer.BeginObject(TProbe::ProbeKind);
            // The head of the bus is written by hand and each channel writes itself. The count is
            // true in both rounds, so the second load fails because of the limit and not for lack
            // of data.
            writer.SetClassID(ClassIDs::TDataBus);
            writer.WriteInt32(0, count);
            TDataBus source(p);
            for (int32_t i = 0; i < count; ++i)
                source.AddChannel(In, "C" + std::to_string(i), true)->Write(writer);
            writer.WriteData(199, "padding!!!", 10);
        }
        // Set for each round, because a failed load is recorded in the project and would stay
        // there.
        Project->LoadOK = true;
        TDataBus bus(p);
        const bool loadOK = ReadOneRecord(file.str(), Project.get(), [&](TProjectStream& s) { bus.Read(s); });
        if (count == 1000) {
            EXPECT_TRUE(loadOK && Project->LoadOK);
            EXPECT_EQ(bus.Count(), 1000);
            EXPECT_EQ(bus.GetChannel(999)->Label, "C999");
        } else {
            EXPECT_FALSE(Project->LoadOK);
            EXPECT_FALSE(loadOK);
            // The count is refused before any channel is kept, so the bus is empty and does not
            // hold the first thousand.
            EXPECT_EQ(bus.Count(), 0);
        }
    }
}

TEST_F(TDataBusTest, AChannelWithoutItsValueCountReadsOneAndNotesTheDefault)
{
    auto* p = new TProbe(Project.get(), "P", {});
    std::stringstream file;
    {
        TProjectStream writer(Project.get(), file);
        writer.WriteSignature();
        writer.BeginObject(TProbe::ProbeKind);
        writer.SetClassID(ClassIDs::TDataBus);
        writer.WriteInt32(0, 1);
        writer.SetClassID(ClassIDs::TDataChannel);
        // Each channel stores the shared counter beside its own id: 7700 goes to the session and
        // 4200 to the channel. No value count is written after the label, which is the gap this
        // test is about.
        writer.WriteInt32(0, 7700);
        writer.WriteInt32(1, 4200);
        writer.WriteBool(2, true);
        writer.WriteBool(3, false);
        writer.WriteByte(4, GivenOrCalculated);
        writer.WriteString(5, "Ta (C)");
        writer.WriteData(199, "padding!!!", 10);
    }
    TDataBus bus(p);
    bool defaults = false;
    EXPECT_TRUE(ReadOneRecord(file.str(), Project.get(), [&](TProjectStream& s) {
        // The stream exists only inside ReadOneRecord, so its mark has to be copied out while the
        // callback runs.
        bus.Read(s);
        defaults = s.DefaultsUsed;
    }));
    ASSERT_EQ(bus.Count(), 1);
    EXPECT_EQ(bus.GetChannel(0)->ValueCount, 1);
    EXPECT_TRUE(defaults);
    EXPECT_EQ(bus.GetChannel(0)->Id, 4200);
    EXPECT_EQ(Session().Project.ChannelIdCounter, 7700);
    EXPECT_EQ(TDataChannel::FindById(4200), bus.GetChannel(0));
}

TEST_F(TDataBusTest, TheLegacyRecordReadsEachChannelAndBoundsItsCount)
{
    auto* p = new TProbe(Project.get(), "P", {});
    // Builds the older form, which has no tags: a four-byte count, then for each channel the
    // counter, the id, three single bytes and the label. Count and channels are separate
    // arguments, so the head can promise more than follows.
    auto legacyBus = [](int32_t count, int channels) {
        std::ostringstream out;
        out.write(reinterpret_cast<const char*>(&count), 4);
        for (int i = 0; i < channels; ++i) {
            const int32_t counter = 90;
            // Ids run from 80, so the second channel must come back as 81, while each channel
            // carries the same counter of 90.
            const int32_t id = 80 + i;
            out.write(reinterpret_cast<const char*>(&counter), 4);
            out.write(reinterpret_cast<const char*>(&id), 4);
            out.put(1).put(1).put(static_cast<char>(Out));
            WriteStreamString(out, "Column " + std::to_string(i + 1) + " (m)");
        }
        return out.str();
    };
    {
        std::istringstream in(legacyBus(2, 2));
        TLegacyStream legacy(Project.get(), in);
        TDataBus bus(p);
        bus.ReadLegacy(legacy);
        ASSERT_EQ(bus.Count(), 2);
        EXPECT_EQ(bus.GetChannel(1)->Label, "Column 2 (m)");
        EXPECT_EQ(bus.GetChannel(1)->ShortLabel, "Column 2");
        EXPECT_EQ(bus.GetChannel(1)->Id, 81);
        EXPECT_TRUE(bus.GetChannel(1)->Bad);
        // The older form has no place for a value count, so the channel falls back to 1.
        EXPECT_EQ(bus.GetChannel(1)->ValueCount, 1);
        EXPECT_EQ(Session().Project.ChannelIdCounter, 90);
        EXPECT_TRUE(Project->LoadOK);
    }
    // A count that the remaining bytes cannot hold fails before anything is made.
    for (int32_t count : {4, 1001, -1}) {
        // Put back to true for each count, so that every failure is seen on its own. Only two
        // channels follow each time: 4 is within the limit but promises too many, 1001 is past it,
        // and -1 is no count at all.
        Project->LoadOK = true;
        std::istringstream in(legacyBus(count, 2));
        TLegacyStream legacy(Project.get(), in);
        TDataBus bus(p);
        bus.ReadLegacy(legacy);
        EXPECT_EQ(bus.Count(), 0) << count;
        EXPECT_FALSE(Project->LoadOK) << count;
    }
}

} // namespace
