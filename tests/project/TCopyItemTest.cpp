// The "Copy" item is enabled exactly while a copyable object is selected, whatever order objects are
// selected, deselected and deleted in (the project follows it from each change, not by a look at the
// whole list each time).
#include "mapobjects/MapObjectFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using vortisan::test::ProjectFixture;
using vortisan::test::TCopyableTestObject;
using vortisan::test::TTestObject;

class TCopyItemTest : public ProjectFixture
{
protected:
    bool AnyCopyableSelected() const
    {
        const auto& objects = MapObjectList().Items();
        return std::any_of(objects.begin(), objects.end(),
                           [](const TMapObject* o) { return o->Selected && o->Copyable; });
    }
    void ExpectItemFollowsSelection(int step)
    {
        ASSERT_EQ(View.IsMenuItemEnabled("CopyMI"), AnyCopyableSelected()) << "after step " << step;
    }
};

TEST_F(TCopyItemTest, TheItemFollowsWhetherACopyableObjectIsSelected)
{
    std::vector<TTestObject*> objects;
    for (int i = 0; i < 12; ++i) {
        if (i % 3 == 0)
            objects.push_back(new TCopyableTestObject(Project.get(), TPoint{10 * i, 20}));
        else
            objects.push_back(new TTestObject(Project.get(), TPoint{10 * i, 40}));
    }
    // A fixed pseudo-random walk (a linear congruential generator) of selections, deselections,
    // deselect-all, deletion of the selection and deletion of unselected objects.
    uint32_t state = 12345;
    auto next = [&state](uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
    };
    for (int step = 0; step < 400; ++step) {
        if (objects.empty()) {
            for (int i = 0; i < 6; ++i)
                objects.push_back(i % 2 == 0 ? new TCopyableTestObject(Project.get(), TPoint{5 * i, 60})
                                             : new TTestObject(Project.get(), TPoint{5 * i, 80}));
        }
        const uint32_t action = next(20);
        TTestObject* object = objects[next(static_cast<uint32_t>(objects.size()))];
        if (action < 8) {
            object->SelectObject(true, false);
        } else if (action < 15) {
            object->SetSelected(false);
        } else if (action < 16) {
            Project->SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
        } else if (action < 17) {
            object->SelectObject(true, true); // this one alone
        } else if (action < 18) {
            Project->DeleteSelectedObjects();
            std::erase_if(objects, [this](TTestObject* o) { return !List().Contains(o); });
        } else if (!object->Selected) {
            Project->DeleteObject(object, true);
            std::erase(objects, object);
        }
        ExpectItemFollowsSelection(step);
    }
}

} // namespace
