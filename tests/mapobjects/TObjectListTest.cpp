// The object list's searches by kind answer from an index of each kind's objects, which follows the list
// as objects come, go and change places: the first of a kind is the first in list order, as a walk of
// the whole list finds it, while the project stands or goes object by object.
#include "MapObjectFixtures.h"

#include <string>
#include <vector>

using vortisan::test::ProjectFixture;
using vortisan::test::TTestObject;

namespace {

class TObjectListTest : public ProjectFixture
{
protected:
    static constexpr uint8_t Kind = TTestObject::TestKind;
    TTestObject* Make(const std::string& name, int8_t layer)
    {
        return new TTestObject(Project.get(), TPoint{10, 10}, name, layer, false, Kind);
    }
    // What a walk of the whole list finds.
    static TMapObject* FirstByWalk()
    {
        for (TMapObject* object : MapObjectList().Items())
            if (object->Kind == Kind)
                return object;
        return nullptr;
    }
};

TEST_F(TObjectListTest, TheFirstObjectOfAKindIsTheFirstInListOrderAsObjectsComeGoAndMove)
{
    EXPECT_EQ(FindMapObjectOfKind(Kind), nullptr);
    TTestObject* late = Make("late", 20);
    TTestObject* early = Make("early", -5);
    TTestObject* middle = Make("middle", 3);
    EXPECT_EQ(FindMapObjectOfKind(Kind), early) << "the lowest layer first, whatever the order of making";
    EXPECT_EQ(CountEnabledOfKind(static_cast<TKind>(Kind)), 3);

    Project->DeleteObject(early, true);
    EXPECT_EQ(FindMapObjectOfKind(Kind), middle);
    middle->SetEnabled(false);
    EXPECT_EQ(CountEnabledOfKind(static_cast<TKind>(Kind)), 1);
    EXPECT_EQ(FindMapObjectOfKind(Kind), middle) << "a switched-off object is still of its kind";

    List().Swap(List().IndexOf(middle), List().IndexOf(late));
    EXPECT_EQ(FindMapObjectOfKind(Kind), FirstByWalk());
    EXPECT_EQ(FindMapObjectOfKind(Kind), late);

    std::vector<TMapObject*> reversed(List().Items().rbegin(), List().Items().rend());
    List().Reorder(reversed);
    EXPECT_EQ(FindMapObjectOfKind(Kind), FirstByWalk());
    EXPECT_EQ(FindMapObjectOfKind(Kind), middle);

    // A project going object by object finds them by the walk.
    List().DropIndexes();
    EXPECT_EQ(FindMapObjectOfKind(Kind), middle);
    Project->DeleteObject(middle, true);
    EXPECT_EQ(FindMapObjectOfKind(Kind), late);
    EXPECT_EQ(CountEnabledOfKind(static_cast<TKind>(Kind)), 1);
}

} // namespace
