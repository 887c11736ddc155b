/*
 * Wraps a request in a task by moving it in; the type stays TaskTypeNone until the caller sets it.
 */
#include "joining/ProfileData.h"

#include <utility>

#include "platform/log/Log.h"

ProfileData ProfileData::setProfileData(PROFILE_DATA profile) {
    ProfileData task;
    task.setProfile(std::move(profile));
    return task;
}

void ProfileData::setProfile(PROFILE_DATA profile) {
    qwlog::always("ProfileDat - setProfile - start\n");
    profile_ = std::move(profile);
    qwlog::always("ProfileDat - setProfile - end\n");
}
