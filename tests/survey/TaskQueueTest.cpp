// The queue's order and the task's ownership of its request.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "joining/KeyBlocks.h"
#include "joining/TaskQueue.h"
#include "platform/log/Log.h"

namespace {

// The queue's storage is shared by all TaskQueue objects, so the fixture empties it before and
// after each test by constructing one. Log lines are collected in `lines`.
class Queue : public ::testing::Test {
protected:
    void SetUp() override {
        TaskQueue fresh;
        // Set after the queue is made, so nothing logged by that step is collected. The sink
        // captures this fixture and must be removed before it is destroyed, which TearDown does.
        qwlog::setSinkForTests([this](std::string_view line) { lines.emplace_back(line); });
    }
    void TearDown() override {
        qwlog::setSinkForTests({});
        TaskQueue fresh;
    }
    // The marker goes into the first BSSID byte, so a test can tell which request it got back.
    static ProfileData task(int type, UCHAR marker) {
        PROFILE_DATA r;
        r.BSSID[0] = marker;
        ProfileData t = ProfileData::setProfileData(std::move(r));
        t.setTaskType(type);
        return t;
    }
    std::vector<std::string> lines;
};

TEST_F(Queue, OldestTaskComesFirstAndStaysUntilRemoved) {
    EXPECT_EQ(TaskQueue::GetTaskObject(), nullptr);
    TaskQueue::InsertTaskObject(task(3, 1));
    TaskQueue::InsertTaskObject(task(4, 2));
    const ProfileData* first = TaskQueue::GetTaskObject();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTaskType(), 3);
    // The same pointer twice: reading neither removes the task nor hands out a copy.
    EXPECT_EQ(TaskQueue::GetTaskObject(), first);
    TaskQueue::RemoveTaskObject();
    ASSERT_NE(TaskQueue::GetTaskObject(), nullptr);
    EXPECT_EQ(TaskQueue::GetTaskObject()->Profile().BSSID[0], 2);
    TaskQueue::RemoveTaskObject();
    EXPECT_EQ(TaskQueue::GetTaskObject(), nullptr);
    TaskQueue::RemoveTaskObject();  // on an empty queue: nothing happens
    EXPECT_TRUE(TaskQueue::isEmpty());
}

TEST_F(Queue, NewQueueObjectStartsTheStorageAnew) {
    TaskQueue::InsertTaskObject(task(1, 0));
    TaskQueue again;
    EXPECT_TRUE(TaskQueue::isEmpty());
}

TEST_F(Queue, SettingARequestWritesItsTwoLinesAndReplacesTheKeys) {
    ProfileData t;
    EXPECT_EQ(t.getTaskType(), 0);
    EXPECT_EQ(t.Profile().lWPAKeyLen(), 0u);
    PROFILE_DATA withKey;
    const std::array<UCHAR, 13> material{};
    withKey.pWEPKey2 = *MakeWepKeyBlock(2, false, material);
    t.setProfile(std::move(withKey));
    // Thirteen bytes of key make a block of 52, eight more than the 44 that five bytes make in the
    // test below.
    EXPECT_EQ(t.Profile().lWEPKeyLen(2), 52u);
    // An empty request replaces the old one whole: key 2 is gone, not merged.
    t.setProfile(PROFILE_DATA{});
    EXPECT_EQ(t.Profile().lWEPKeyLen(2), 0u);
    // Two calls give two pairs of lines, so constructing the ProfileData wrote none.
    EXPECT_EQ(lines, (std::vector<std::string>{"ProfileDat - setProfile - start\n", "ProfileDat - setProfile - end\n",
                                               "ProfileDat - setProfile - start\n",
                                               "ProfileDat - setProfile - end\n"}));
}

// Keys are numbered from 1 but stored from 0: key 3 becomes index 2, and the transmit flag sets
// the top bit, giving 0x80000002.
TEST(KeyBlocks, WepBlocksCarryIndexTransmitBitBroadcastAndMaterial) {
    const std::array<UCHAR, 5> material = {'h', 'e', 'l', 'l', 'o'};
    const KeyBlock block = *MakeWepKeyBlock(3, true, material);
    ASSERT_EQ(block.size(), 44u);
    NDIS_802_11_KEY header{};
    std::memcpy(&header, block.data(), sizeof(header));
    EXPECT_EQ(header.Length, 44u);
    EXPECT_EQ(header.KeyIndex, 0x80000002u);
    EXPECT_EQ(header.KeyLength, 5u);
    EXPECT_EQ(header.BSSID[0], 0xFF);
    EXPECT_EQ(header.BSSID[5], 0xFF);
    // The material starts at byte 28, so five letters fill bytes 28 to 32 and the remaining 11
    // bytes up to 44 must be zero.
    EXPECT_EQ(block[28], std::byte{'h'});
    EXPECT_EQ(block[32], std::byte{'o'});
    for (std::size_t i = 33; i < block.size(); ++i) {
        EXPECT_EQ(block[i], std::byte{0}) << i;
    }
    // Material that is too long, a key number out of range and empty material each yield no block,
    // rather than a shortened or adjusted one.
    const std::array<UCHAR, 14> tooLong{};
    EXPECT_FALSE(MakeWepKeyBlock(1, false, tooLong));
    EXPECT_FALSE(MakeWepKeyBlock(5, false, material));
    EXPECT_FALSE(MakeWepKeyBlock(1, false, {}));
}

}  // namespace
