#include "MapObjectFixtures.h"

#include "devices/TCerexDataFile.h"
#include "mapobjects/TTextBox.h"

using vortisan::test::ProjectFixture;
using vortisan::test::TChangeSeen;
using vortisan::test::TTestObject;

namespace {

// An object that logs the changes it receives. Each Id is a class of its own, which declares the
// codes it hears (none declared: every code).
template <int Id> class TListener : public TMoveableMapObject
{
public:
    TListener(TProject* project, int8_t layer, std::vector<TChangeSeen>& log, const TChangeCodes* heard = nullptr,
              const TSenderKinds& followed = {})
        : TMoveableMapObject(project, TPoint{10, 10}), Log(log)
    {
        if (heard != nullptr)
            DeclareChangeInterest(typeid(TListener), TChangeInterest{*heard, false, followed, {}});
        Kind = TTestObject::TestKind;
        Layer = layer;
        AddToProject(true);
    }
    void ObjectChanged(TMapObject* sender, uint8_t code) override { Log.push_back(TChangeSeen{this, sender, code}); }

    std::vector<TChangeSeen>& Log;
};

TChangeCodes Codes(std::initializer_list<uint8_t> codes)
{
    TChangeCodes set;
    for (uint8_t code : codes)
        set.set(code);
    return set;
}

class TChangeDeliveryTest : public ProjectFixture
{
protected:
    // The receivers of the code, in the order they received it.
    std::vector<const TMapObject*> Receivers(uint8_t code) const
    {
        std::vector<const TMapObject*> receivers;
        for (const TChangeSeen& seen : Log)
            if (seen.Code == code)
                receivers.push_back(seen.Receiver);
        return receivers;
    }
    std::vector<TChangeSeen> Log;
};

TEST_F(TChangeDeliveryTest, AnObjectHearsTheCodesItReactsToInListOrderAndIsNeverCalledForOthers)
{
    const TChangeCodes movedAndRenamed = Codes({ChangeCode::Moved, ChangeCode::Renamed});
    const TChangeCodes none;
    const TChangeCodes renamed = Codes({ChangeCode::Renamed});
    auto* late = new TListener<1>(Project.get(), 3, Log, &movedAndRenamed);
    auto* all = new TListener<2>(Project.get(), 1, Log);
    auto* deaf = new TListener<3>(Project.get(), 2, Log, &none);
    auto* lateRenamed = new TListener<4>(Project.get(), 3, Log, &renamed);
    auto* sender = new TTestObject(Project.get(), TPoint{50, 50});
    Log.clear();

    sender->MarkChanged(ChangeCode::Moved, false);
    sender->MarkChanged(ChangeCode::Renamed, false);
    sender->MarkChanged(250, false);
    EXPECT_EQ(Receivers(ChangeCode::Moved), (std::vector<const TMapObject*>{all, late}));
    EXPECT_EQ(Receivers(ChangeCode::Renamed), (std::vector<const TMapObject*>{all, late, lateRenamed}))
        << "by layer, then by arrival";
    EXPECT_EQ(Receivers(250), (std::vector<const TMapObject*>{all}));
    for (const TChangeSeen& seen : Log) {
        EXPECT_EQ(seen.Sender, sender);
        EXPECT_NE(seen.Receiver, deaf) << "an object that reacts to nothing is never called";
    }

    // Bringing an object to the front of its layer changes the order it hears in.
    Log.clear();
    List().Swap(List().IndexOf(late), List().IndexOf(lateRenamed));
    sender->MarkChanged(ChangeCode::Renamed, false);
    EXPECT_EQ(Receivers(ChangeCode::Renamed), (std::vector<const TMapObject*>{all, lateRenamed, late}));

    // A deleted listener hears nothing more.
    Log.clear();
    Project->DeleteObject(all, true);
    sender->MarkChanged(ChangeCode::Moved, false);
    EXPECT_EQ(Receivers(ChangeCode::Moved), (std::vector<const TMapObject*>{late}));
}

TEST_F(TChangeDeliveryTest, AnObjectHearsEveryChangeOfTheKindsItFollowsOnceInListOrder)
{
    constexpr uint8_t followedKind = 201;
    const TChangeCodes renamed = Codes({ChangeCode::Renamed});
    TSenderKinds followed;
    followed.set(followedKind);
    auto* follower = new TListener<5>(Project.get(), 3, Log, &renamed, followed);
    auto* all = new TListener<6>(Project.get(), 1, Log);
    auto* renamedOnly = new TListener<7>(Project.get(), 4, Log, &renamed);
    auto* followedSender = new TTestObject(Project.get(), TPoint{50, 50}, "Sensor", -1, true, followedKind);
    auto* otherSender = new TTestObject(Project.get(), TPoint{60, 60});
    Log.clear();

    followedSender->MarkChanged(250, false);
    EXPECT_EQ(Receivers(250), (std::vector<const TMapObject*>{all, follower}));
    Log.clear();
    otherSender->MarkChanged(250, false);
    EXPECT_EQ(Receivers(250), (std::vector<const TMapObject*>{all})) << "another kind's change is not followed";
    Log.clear();
    followedSender->MarkChanged(ChangeCode::Renamed, false);
    EXPECT_EQ(Receivers(ChangeCode::Renamed), (std::vector<const TMapObject*>{all, follower, renamedOnly}))
        << "heard by its code and by its sender's kind, and still once";
}

TEST(TDeclaredChangesTest, TheInstrumentFileDeviceFollowsItsSensorsAndIgnoresOtherChanges)
{
    // It checks its path and wind sensors again on every change of theirs, and answers the adding and
    // removal of any object; a text box's move or a grid's change of scale concern it not.
    const TChangeInterest heard = HeardChangesOf<TCerexDataFile>();
    for (TKind kind : {TKind::Laser, TKind::LSConcentrationSensor, TKind::SonicAnemometer, TKind::WindVane})
        EXPECT_TRUE(heard.SenderKinds.test(KindCode(kind))) << static_cast<int>(KindCode(kind));
    EXPECT_FALSE(heard.SenderKinds.test(KindCode(TKind::TextBox)));
    EXPECT_TRUE(heard.Codes.test(ChangeCode::Added));
    EXPECT_TRUE(heard.Codes.test(ChangeCode::Removed));
    EXPECT_TRUE(heard.Codes.test(ChangeCode::ErrorSetChanged)) << "the file device's own error list";
    EXPECT_FALSE(heard.Codes.test(ChangeCode::Moved));
    EXPECT_FALSE(heard.Codes.test(39));
}

TEST_F(TChangeDeliveryTest, TextBoxesHearNoChangesOfOthers)
{
    auto* box = new TTextBox(Project.get(), TPoint{40, 40});
    EXPECT_TRUE(ChangeInterestOf(*box).Codes.none());
    EXPECT_TRUE(ChangeInterestOf(*box).PlainName);
    auto* listener = new TListener<2>(Project.get(), 1, Log);
    Log.clear();
    box->MarkChanged(ChangeCode::Moved, false);
    EXPECT_EQ(Receivers(ChangeCode::Moved), (std::vector<const TMapObject*>{listener}));
}

class TUniqueNameTest : public ProjectFixture
{
protected:
    TTextBox* Box() { return new TTextBox(Project.get(), TPoint{40, 40}); }
};

TEST_F(TUniqueNameTest, IndexedNamesGiveTheLowestFreeNumberAfterDeletionsAndRenames)
{
    std::vector<TTextBox*> boxes;
    for (int i = 0; i < 5; ++i)
        boxes.push_back(Box());
    EXPECT_EQ(boxes[4]->Name, "Text Box 5");
    Project->DeleteObject(boxes[1], true);
    Project->DeleteObject(boxes[3], true);
    EXPECT_EQ(Box()->Name, "Text Box 2");
    EXPECT_EQ(Box()->Name, "Text Box 4");
    EXPECT_EQ(Box()->Name, "Text Box 6");

    // A rename frees the old number and takes the new one.
    boxes[4]->SetName("Text Box 9");
    EXPECT_TRUE(MapObjectNameExists("Text Box 9"));
    EXPECT_FALSE(MapObjectNameExists("Text Box 5"));
    EXPECT_EQ(UniqueObjectName("Text Box"), "Text Box 5");
    boxes[4]->SetName("Text Box 5");
    EXPECT_EQ(UniqueObjectName("Text Box"), "Text Box 7");

    // Another class's name or display name counts, asked afresh each time.
    auto* other = new TTestObject(Project.get(), TPoint{10, 10}, "Other", -1, false);
    other->DisplayName = "Text Box 7";
    EXPECT_EQ(UniqueObjectName("Text Box"), "Text Box 8");
    EXPECT_TRUE(MapObjectNameExists("Text Box 7"));
    other->DisplayName = "";
    other->Name = "Text Box 8";
    EXPECT_EQ(UniqueObjectName("Text Box"), "Text Box 7");
    // Numbers written otherwise are other names.
    boxes[0]->SetName("Text Box 01");
    EXPECT_EQ(UniqueObjectName("Text Box"), "Text Box 1");
}

TEST_F(TUniqueNameTest, RepeatedNamesAreRenamedWhenTheWalkReachesTheFirstHolder)
{
    // W repeats X's name and Z repeats Y's; both rename from the base "T". W goes first, because X comes
    // before Y, though Z comes before W in the list.
    auto make = [&](const std::string& name, const std::string& base) {
        auto* object = new TTestObject(Project.get(), TPoint{10, 10}, name, -1, false);
        object->BaseName = base;
        return object;
    };
    TTestObject* x = make("T 2", "T");
    TTestObject* y = make("U 1", "U");
    TTestObject* z = make("U 1", "T");
    TTestObject* w = make("T 2", "T");
    TTestObject* keep = make("T 2", "");
    MakeObjectNamesUnique();
    EXPECT_EQ(x->Name, "T 2");
    EXPECT_EQ(y->Name, "U 1");
    EXPECT_EQ(w->Name, "T 1");
    EXPECT_EQ(z->Name, "T 3");
    EXPECT_EQ(keep->Name, "T 2") << "an object without a base name keeps its name";
}

} // namespace
