#pragma once
// The one first-in, first-out queue of tasks that every connection change goes
// through. New tasks enter at the head; the applier takes the oldest from the
// tail. Touched only from the user-interface thread.
#include "joining/ProfileData.h"

class TaskQueue final {
public:
    TaskQueue();  // init: the storage starts anew

    static void InsertTaskObject(ProfileData task);
    // The oldest task, left in the queue; null when the queue is empty. Valid
    // until the queue changes.
    static const ProfileData* GetTaskObject();
    static void RemoveTaskObject();

    static bool isEmpty();
};
