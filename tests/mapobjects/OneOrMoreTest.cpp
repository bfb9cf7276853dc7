/*
 * Checks that a container of pointers keeps insertion order and duplicates, and that removing a
 * value takes out each copy of it while the rest stay in order.
 */
#include "mapobjects/OneOrMore.h"

#include <gtest/gtest.h>

#include <vector>

TEST(TOneOrMoreTest, KeepsItsValuesInOrderAndTakesOutEveryCopyOfOne)
{
    int a = 0;
    int b = 0;
    int c = 0;
    TOneOrMore<int*> values;
    EXPECT_TRUE(values.Empty());
    for (int* value : {&a, &b, &a, &c})
        values.Add(value);
    auto contents = [&values] {
        std::vector<int*> seen;
        values.ForEach([&seen](int* value) { seen.push_back(value); });
        return seen;
    };
    EXPECT_EQ(contents(), (std::vector<int*>{&a, &b, &a, &c}));
    values.Remove(&a);
    EXPECT_EQ(contents(), (std::vector<int*>{&b, &c})) << "the first kept inside and a later copy both go";
    values.Remove(&c);
    values.Remove(&b);
    EXPECT_TRUE(values.Empty());
    // Removing a value that is no longer there must leave the container empty.
    values.Remove(&b);
    EXPECT_TRUE(values.Empty());
}
