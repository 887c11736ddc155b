#pragma once
// A task: one connection request and what the applier is to do with it.
#include "joining/ConnectionRequest.h"

enum TaskType : int {
    TaskTypeNone = 0,
    TaskTypeRescan = 1,
    TaskTypeConnect = 2,
    TaskTypeJoinBySsid = 3,
    TaskTypeJoinByBssid = 4,
};

class ProfileData final {
public:
    ProfileData() = default;  // init: type 0, a zero-filled request

    // A new task that owns `profile`.
    static ProfileData setProfileData(PROFILE_DATA profile);

    // Replaces the request; the old one goes with its key blocks.
    void setProfile(PROFILE_DATA profile);
    const PROFILE_DATA& Profile() const { return profile_; }

    void setTaskType(int taskType) { taskType_ = taskType; }
    int getTaskType() const { return taskType_; }

private:
    PROFILE_DATA profile_;
    int taskType_ = TaskTypeNone;
};
