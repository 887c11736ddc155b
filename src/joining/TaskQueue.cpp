/*
 * Keeps the waiting tasks in one static deque that every TaskQueue object and static call shares.
 * With A inserted before B, A is at the back and is handed out and removed first.
 */
#include "joining/TaskQueue.h"

#include <deque>

#include "platform/log/Log.h"

namespace {

// ProfileDataQueue: front is the head (newest), back the tail (oldest).
std::deque<ProfileData>& ProfileDataQueue() {
    static std::deque<ProfileData> storage;
    return storage;
}

}  // namespace

TaskQueue::TaskQueue() {
    qwlog::entry("TaskQueue", "init");
    // Constructing another TaskQueue also drops whatever tasks are waiting.
    ProfileDataQueue().clear();
}

void TaskQueue::InsertTaskObject(ProfileData task) { ProfileDataQueue().push_front(std::move(task)); }

const ProfileData* TaskQueue::GetTaskObject() {
    auto& queue = ProfileDataQueue();
    return queue.empty() ? nullptr : &queue.back();
}

void TaskQueue::RemoveTaskObject() {
    auto& queue = ProfileDataQueue();
    if (!queue.empty()) {
        queue.pop_back();
    }
}

bool TaskQueue::isEmpty() { return ProfileDataQueue().empty(); }
