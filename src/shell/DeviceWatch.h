#pragma once
// The main controller's start-up and its two-second watch over the adapter,
// kept free of widgets: it decides from the driver's answers and the shared
// flags, and reaches the pages only through the calls it is given.
#include "records/NdisTypes.h"

#include <functional>

class QW7100Access;

class DeviceWatch final {
public:
    // What the watch asks of the survey and profile pages.
    struct PageCalls {
        std::function<void()> RefreshAPList;
        std::function<void()> CheckProfileSettingForConnect;
        std::function<void()> StartSiteSurveyTimer;
        std::function<void()> ClearAPList;
        // The adapter was brought up: pages that show the card's facts look again.
        std::function<void()> AdapterFound;
    };

    DeviceWatch(QW7100Access& adapter, PageCalls calls);

    // Whether the driver service can be found and opened right now.
    BOOL IsDeviceDriverExist();
    // The pane opens: bring the adapter up when it is there.
    void StartUp();
    // One tick of the watch.
    void Tick();
    // Bringing a found adapter up: card start-up, survey list, active profile,
    // survey timer; each step runs whatever the one before did.
    void AdapterAppeared();

private:
    void call(const std::function<void()>& pageCall) const;

    QW7100Access& adapter_;
    PageCalls calls_;
};
