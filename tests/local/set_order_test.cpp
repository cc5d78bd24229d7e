// The order of file sets by their first start: sets with equal starts stand as an exchange sort leaves them
// (for each place, every later smaller key swapped in at once), which is not the folder's order among them.
#include "SetOrder.h"

#include <gtest/gtest.h>

#include <random>

namespace
{

// The exchange sort itself, step by step: the order the result must equal.
std::vector<size_t> BySwapping(const std::vector<uint32_t>& keys)
{
    std::vector<size_t> at(keys.size());
    for (size_t i = 0; i < at.size(); ++i)
        at[i] = i;
    for (size_t i = 0; i + 1 < at.size(); ++i)
        for (size_t j = i + 1; j < at.size(); ++j)
            if (keys[at[j]] < keys[at[i]])
                std::swap(at[i], at[j]);
    return at;
}

} // namespace

TEST(SetOrder, EqualFirstStartsStandAsTheExchangeSortLeavesThem)
{
    const struct
    {
        std::vector<uint32_t> keys;
        std::vector<size_t> order;
    } cases[] = {
        {{}, {}},
        {{7}, {0}},
        // Two sets of one start before an earlier one: the first is swapped away behind the second.
        {{500, 500, 300}, {2, 1, 0}},
        {{500, 300, 500}, {1, 0, 2}},
        {{300, 500, 500}, {0, 1, 2}},
        {{5, 5, 5, 5}, {0, 1, 2, 3}},
        // Each smaller key sends the front of the equal ones met so far to their back.
        {{5, 5, 1, 5, 2, 3, 5}, {2, 4, 5, 3, 1, 0, 6}},
        {{9, 4, 9, 4, 1, 9, 4}, {4, 3, 1, 6, 2, 5, 0}},
        {{3, 2, 1}, {2, 1, 0}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ExchangeSortOrder(c.keys), c.order);
        EXPECT_EQ(BySwapping(c.keys), c.order);
    }
}

TEST(SetOrder, EveryFolderOrderComesOutAsBySwapping)
{
    std::mt19937 random(7400);
    for (int round = 0; round < 20000; ++round)
    {
        // Few distinct starts, so that most sets share theirs with others.
        std::vector<uint32_t> keys(random() % 48);
        const uint32_t nStarts = 1 + random() % 6;
        for (uint32_t& k : keys)
            k = random() % nStarts;
        ASSERT_EQ(ExchangeSortOrder(keys), BySwapping(keys)) << "round " << round;
    }
}

TEST(SetOrder, ItemsMoveWithTheirKeys)
{
    struct Set
    {
        std::string name;
        uint32_t tFirst;
    };
    std::vector<Set> sets = {{"s0", 500}, {"s1", 500}, {"s2", 300}};
    OrderAsExchangeSort(sets, [](const Set& s) { return s.tFirst; });
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0].name, "s2");
    EXPECT_EQ(sets[1].name, "s1");
    EXPECT_EQ(sets[2].name, "s0");
}
