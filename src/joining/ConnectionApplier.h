#pragma once
// The connection applier and the connection probe of the survey page: the only
// code that turns connection changes into driver requests. Every producer
// queues a task and runs DoTask at once, so the queue is empty again whenever
// DoTask returns.
#include <functional>
#include <optional>
#include <string>

#include "joining/ConnectionRequest.h"

class QW7100Access;

// The transmit-power step 0 to 4 as the percentage the driver takes.
ULONG TxPowerPercent(ULONG step);

class ConnectionApplier final {
public:
    // `refreshApList` rebuilds the survey rows from the current scan list.
    ConnectionApplier(QW7100Access& adapter, std::function<void()> refreshApList);

    void DoTask();
    // Queues `request` as a full connection; DoTask is the caller's next step.
    static void SetTaskQueue(PROFILE_DATA request);
    void ProbeConnectStatus();
    // The BSSID text the last probe found associated; none when it found no link.
    const std::optional<std::string>& associatedBssid() const { return associatedBssid_; }

private:
    void ApplyConnection(const PROFILE_DATA& r, ULONG& count);
    void QueueRescan();

    QW7100Access& adapter_;
    std::function<void()> refreshApList_;
    std::optional<std::string> associatedBssid_;
};
