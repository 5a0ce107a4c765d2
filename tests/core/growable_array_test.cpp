/*
 * Tests the array's growth, removal and move rules. Appending to a full array reallocates to twice
 * the count needed. Removing swaps the last element into the gap without shrinking the storage.
 * Moving hands the buffer over and leaves the source empty with a null pointer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/core/growable_array.h"

namespace {

using framework::GrowableArray;

std::vector<int> contents(const GrowableArray<int>& a) { return {a.begin(), a.end()}; }

TEST(GrowableArray, GrowsToTwiceTheNeededCountWhenFull) {
    GrowableArray<int> a;
    std::vector<int32_t> capacities;
    for (int i = 0; i < 15; ++i) {
        a.append(i);
        capacities.push_back(a.capacity());
    }
    // Each growth doubles the count needed: the 1st append needs 1 and gets 2, the 3rd needs 3 and
    // gets 6, the 7th needs 7 and gets 14, and the 15th needs 15 and gets 30.
    EXPECT_EQ(capacities, (std::vector<int32_t>{2, 2, 6, 6, 6, 6, 14, 14, 14, 14, 14, 14, 14, 14, 30}));
    EXPECT_EQ(a.size(), 15);
    EXPECT_EQ(a[14], 14);
}

TEST(GrowableArray, StartsWithAGivenRoom) {
    GrowableArray<unsigned char> bytes(2);
    EXPECT_EQ(bytes.capacity(), 2);
    for (int i = 0; i < 3; ++i) bytes.append(0);
    // A starting room of 2 only grows on the third append, which needs 3 and so gets 6.
    EXPECT_EQ(bytes.capacity(), 6);
}

struct RemoveCase {
    int removed;
    std::vector<int> expected;
};

class GrowableArrayRemove : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(GrowableArrayRemove, MovesTheLastIntoTheGapAndKeepsTheStorage) {
    GrowableArray<int> a;
    for (int v : {10, 20, 30}) a.append(v);
    const int32_t capacity = a.capacity();
    const int32_t at = a.indexOf(GetParam().removed);
    // indexOf gives a negative index for a missing value, so the 99 case removes nothing and the
    // order stays 10, 20, 30.
    if (at >= 0) a.removeSwapLast(at);
    EXPECT_EQ(contents(a), GetParam().expected);
    EXPECT_EQ(a.capacity(), capacity);
}

INSTANTIATE_TEST_SUITE_P(Cases, GrowableArrayRemove,
                         ::testing::Values(RemoveCase{10, {30, 20}}, RemoveCase{20, {10, 30}},
                                           RemoveCase{30, {10, 20}}, RemoveCase{99, {10, 20, 30}}));

TEST(GrowableArray, MoveHandsOverTheStorage) {
    GrowableArray<int> a;
    a.append(1);
    a.append(2);
    const int* storage = a.data();
    GrowableArray<int> b(std::move(a));
    EXPECT_EQ(b.data(), storage);
    EXPECT_EQ(contents(b), (std::vector<int>{1, 2}));
    EXPECT_EQ(a.size(), 0);
    EXPECT_EQ(a.data(), nullptr);
}

}  // namespace
