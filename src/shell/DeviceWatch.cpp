/*
 * Probes for the card at start-up, then queries its connection status on each tick. A card already
 * known that still answers is left alone; otherwise the probe runs again, and its success starts
 * the bring-up sequence. G_bDeviceExist carries the last probe's result from one tick to the next.
 */
#include "shell/DeviceWatch.h"

#include "records/Oids.h"
#include "adapter/QW7100Access.h"
#include "platform/log/Log.h"
#include "state/SharedState.h"

namespace {
constexpr std::string_view kLogName = "Tevaro7100Controller";
}

DeviceWatch::DeviceWatch(QW7100Access& adapter, PageCalls calls)
    : adapter_(adapter), calls_(std::move(calls)) {}

void DeviceWatch::call(const std::function<void()>& pageCall) const {
    if (pageCall) {
        pageCall();
    }
}

BOOL DeviceWatch::IsDeviceDriverExist() {
    qwlog::entry(kLogName, "IsDeviceDriverExist");
    if (adapter_.SearchDevice() == NO) {
        qwlog::debug(qwlog::Kind::Failure, {kLogName, "IsDeviceDriverExist", "Device is not existenet."});
        adapter_.CloseConnectToDevice();
        return NO;
    }
    if (adapter_.OpenConnectToDevice() == NO) {
        qwlog::debug(qwlog::Kind::Failure, {kLogName, "IsDeviceDriverExist", "Can't connect to device."});
        adapter_.CloseConnectToDevice();
        return NO;
    }
    // Closed after a successful probe too: only the answer is kept.
    adapter_.CloseConnectToDevice();
    return YES;
}

void DeviceWatch::AdapterAppeared() {
    adapter_.InitCard(); // a refused card still gets the rest of the sequence
    call(calls_.RefreshAPList);
    call(calls_.CheckProfileSettingForConnect);
    call(calls_.StartSiteSurveyTimer);
    call(calls_.AdapterFound);
}

void DeviceWatch::StartUp() {
    G_bDeviceExist = IsDeviceDriverExist();
    if (G_bDeviceExist != NO) {
        AdapterAppeared();
    }
}

void DeviceWatch::Tick() {
    // While the dialog flag is set the tick does not even query the card; a change is noticed on
    // the first tick after it clears.
    if (G_bDialogRunning != NO) {
        return;
    }
    ULONG status = 0;
    ULONG count = 0;
    const BOOL answered = adapter_.QueryRecord(OID_GEN_MEDIA_CONNECT_STATUS, status, &count);

    if (G_bDeviceExist != NO && answered != NO) {
        qwlog::alwaysf("Tevaro7100Controller - G_bBssidListScan = %d\n", G_bBssidListScan);
        if (G_bRadio == NO) {
            call(calls_.ClearAPList);
        }
        return;
    }
    // Only a failed query empties the list; a card that answers but was not known goes straight to
    // the probe.
    if (answered == NO) {
        call(calls_.ClearAPList);
    }
    G_bDeviceExist = IsDeviceDriverExist();
    if (G_bDeviceExist != NO) {
        AdapterAppeared();
    }
}
