#pragma once
// What other pages ask of the page that runs the survey timer and the join
// tasks. The profile page hands an activation's request over between a stop and
// a start of the timer, and takes networks from the survey into the profiles;
// the advanced page has the list brought up to date after the radio switch.
// They find the survey page by its outlet name and see only this, so no page
// needs another page's header.
#include <functional>

#include "joining/ConnectionRequest.h"
#include "surveydata/SurveyedNetwork.h"

class SurveyTasks {
public:
    virtual ~SurveyTasks() = default;

    virtual void StopSiteSurveyTimer() = 0;
    virtual void StartSiteSurveyTimer() = 0;
    virtual void SetTaskQueue(PROFILE_DATA request) = 0;
    virtual void DoTask() = 0;
    // Rebuilds the list from the scan list as it stands.
    virtual void RefreshSurveyList() = 0;
    // Who takes a network into the profiles.
    virtual void setAddToProfileHandler(std::function<void(const SurveyedNetwork&)> handler) = 0;

protected:
    SurveyTasks() = default;
    SurveyTasks(const SurveyTasks&) = default;
    SurveyTasks& operator=(const SurveyTasks&) = default;
};
