#include "mapobjects/FlatTable.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Hashes that crowd keys together, so that runs of used slots are long, wrap past the array's end and
// are cut by erasures in every place: where a table goes wrong, it goes wrong there.
struct TFewHomes
{
    std::size_t operator()(int key) const { return static_cast<std::size_t>(key % 3); }
};
struct TOneHome
{
    std::size_t operator()(int) const { return 7; }
};

// Runs the same random insertions, erasures and lookups on the table and on the library's map and
// compares every answer and, at the end and after every hundredth step, the whole contents.
template <class Hash> void CompareWithTheLibrarysMap(int keyRange, int steps, unsigned seed)
{
    TFlatTable<int, int, Hash> table;
    std::unordered_map<int, int> model;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> keyOf(0, keyRange - 1);
    std::uniform_int_distribution<int> action(0, 9);
    auto sameContents = [&] {
        ASSERT_EQ(table.Size(), model.size());
        std::size_t seen = 0;
        table.ForEach([&](int key, int value) {
            ++seen;
            auto found = model.find(key);
            ASSERT_NE(found, model.end()) << "key " << key;
            EXPECT_EQ(value, found->second) << "key " << key;
        });
        EXPECT_EQ(seen, model.size());
        for (const auto& [key, value] : model) {
            const int* found = table.Find(key);
            ASSERT_NE(found, nullptr) << "key " << key;
            EXPECT_EQ(*found, value);
        }
    };
    for (int step = 0; step < steps; ++step) {
        const int key = keyOf(random);
        switch (action(random)) {
        case 0:
        case 1:
        case 2:
        case 3: {
            auto [value, added] = table.TryEmplace(key);
            const bool modelAdded = model.try_emplace(key, 0).second;
            ASSERT_EQ(added, modelAdded) << "step " << step;
            *value = step;
            model[key] = step;
            break;
        }
        case 4:
        case 5:
        case 6: ASSERT_EQ(table.Erase(key), model.erase(key) == 1) << "step " << step; break;
        case 7:
            table[key] += 1;
            model[key] += 1;
            break;
        default: ASSERT_EQ(table.Contains(key), model.contains(key)) << "step " << step;
        }
        if (step % 100 == 0)
            sameContents();
    }
    sameContents();
}

TEST(TFlatTableTest, AnswersAsTheLibrarysMapThroughRandomInsertionsAndErasures)
{
    // Keys spread by the standard hash, crowded on three homes, and all on one home (every run wraps).
    CompareWithTheLibrarysMap<std::hash<int>>(5000, 200000, 1);
    CompareWithTheLibrarysMap<std::hash<int>>(40, 20000, 2);
    CompareWithTheLibrarysMap<TFewHomes>(300, 30000, 3);
    CompareWithTheLibrarysMap<TOneHome>(60, 20000, 4);
}

TEST(TFlatTableTest, AGrownTableStillFindsEveryKeyAndAClearedOneNone)
{
    TFlatTable<std::string, int> table;
    for (int i = 0; i < 10000; ++i)
        table["Location Label " + std::to_string(i)] = i;
    EXPECT_EQ(table.Size(), 10000u);
    for (int i = 0; i < 10000; i += 7) {
        const int* found = table.Find("Location Label " + std::to_string(i));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, i);
    }
    EXPECT_FALSE(table.Contains("Location Label 10000"));
    table.Clear();
    EXPECT_TRUE(table.Empty());
    EXPECT_FALSE(table.Contains("Location Label 1"));
    EXPECT_FALSE(table.Erase("Location Label 1"));
    table["again"] = 1;
    EXPECT_EQ(table.Size(), 1u);
}

} // namespace
