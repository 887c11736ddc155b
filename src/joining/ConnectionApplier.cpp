/*
 * Carries out queued tasks by turning them into OID sets on the adapter. SetTaskQueue and
 * QueueRescan only add to TaskQueue; DoTask takes the tasks in turn and hands full connections to
 * ApplyConnection. ProbeConnectStatus looks for the connected access point in the survey list and,
 * when it is not there, queues a rescan and runs DoTask itself. G_bRescan then stays set, which
 * makes the next probe refresh the list first.
 */
#include "joining/ConnectionApplier.h"

#include <array>
#include <cstring>

#include "records/ByteCursor.h"
#include "records/Oids.h"
#include "adapter/QW7100Access.h"
#include "surveydata/AccessPointRows.h"
#include "joining/KeyBlocks.h"
#include "surveydata/SurveyLog.h"
#include "joining/TaskQueue.h"
#include "platform/log/Log.h"
#include "state/SharedState.h"

namespace {

constexpr int kSetRetries = 3;

// `value` is a copy, so fields of a const request can be passed and the adapter works on a local
// record.
template <class T>
void setValue(QW7100Access& adapter, ULONG oid, T value, ULONG& count) {
    adapter.OidSetInformation(oid, recordBytes(value), &count, kSetRetries);
}

// Key blocks are sent from a copy: the request stays untouched until its task goes.
void setBlock(QW7100Access& adapter, ULONG oid, const KeyBlock& block, ULONG& count) {
    KeyBlock copy = block;
    adapter.OidSetInformation(oid, std::span<std::byte>(copy), &count, kSetRetries);
    std::fill(copy.begin(), copy.end(), std::byte{0});
}

}  // namespace

// Step 0 and unknown steps give full power; BuildConnectRequest sends step 0, hence 100.
ULONG TxPowerPercent(ULONG step) {
    switch (step) {
    case 1:
        return 75;
    case 2:
        return 50;
    case 3:
        return 25;
    case 4:
        return 12;
    default:
        return 100;
    }
}

ConnectionApplier::ConnectionApplier(QW7100Access& adapter, std::function<void()> refreshApList)
    : adapter_(adapter), refreshApList_(std::move(refreshApList)) {}

void ConnectionApplier::SetTaskQueue(PROFILE_DATA request) {
    ProfileData task = ProfileData::setProfileData(std::move(request));
    task.setTaskType(TaskTypeConnect);
    TaskQueue::InsertTaskObject(std::move(task));
}

void ConnectionApplier::DoTask() {
    qwlog::entry(kSurveyLogName, "DoTask");
    ULONG count = 0;
    // The task stays in the queue while it runs because `r` refers into it, so nothing may remove
    // it before the switch is done.
    while (const ProfileData* task = TaskQueue::GetTaskObject()) {
        const int taskType = task->getTaskType();
        qwlog::alwaysf("#### SiteSurveyPageController - DoTask - taskType = %d ####\n", taskType);
        const PROFILE_DATA& r = task->Profile();
        switch (taskType) {
        case TaskTypeRescan:
            adapter_.QueryBssidList();
            adapter_.RescanBssidList();
            // The callback is optional, and calling an empty std::function would throw.
            if (refreshApList_) {
                refreshApList_();
            }
            break;
        case TaskTypeConnect:
            ApplyConnection(r, count);
            break;
        // This task and the BSSID one below send a single identifier and none of ApplyConnection's
        // mode, security or key sets.
        case TaskTypeJoinBySsid: {
            NDIS_802_11_SSID ssid = r.SSID;
            adapter_.SetRecord(OID_802_11_SSID, ssid, &count);
            break;
        }
        case TaskTypeJoinByBssid: {
            std::array<UCHAR, 6> bssid{};
            std::memcpy(bssid.data(), r.BSSID, bssid.size());
            adapter_.SetRecord(OID_802_11_BSSID, bssid, &count);
            break;
        }
        default:
            break;
        }
        // The breaks above leave only the switch, so unknown task types are removed here too and
        // cannot hold up the queue.
        TaskQueue::RemoveTaskObject();
    }
    qwlog::entry(kSurveyLogName, "DoTask - ending");
}

// The order of the sets matters. Modes and security go first, then the keys, and the BSSID or SSID
// last, because setting that is what makes the driver associate, and by then the rest has to be in
// place.
void ConnectionApplier::ApplyConnection(const PROFILE_DATA& r, ULONG& count) {
    if (r.bDisassociate != 0) {
        setValue(adapter_, OID_802_11_DISASSOCIATE, ULONG{0}, count);
    }
    setValue(adapter_, OID_802_11_INFRASTRUCTURE_MODE, r.enumNetworkType, count);
    setValue(adapter_, OID_PRIV_PREAMBLE, r.enumPreamType, count);
    setValue(adapter_, OID_802_11_RTS_THRESHOLD, r.lRtsThre, count);
    setValue(adapter_, OID_802_11_FRAGMENTATION_THRESHOLD, r.lFragThre, count);
    setValue(adapter_, OID_802_11_AUTHENTICATION_MODE, r.enumAuthenMode, count);
    setValue(adapter_, OID_802_11_ENCRYPTION_STATUS, r.enumEncryStatus, count);
    setValue(adapter_, OID_PRIV_TX_POWER, TxPowerPercent(r.lTxPower), count);

    // Only the two pre-shared modes send a WPA key block. Open authentication with WEP enabled
    // takes the second branch, and open without encryption sends no key records at all.
    if (r.enumAuthenMode == Ndis802_11AuthModeWPAPSK || r.enumAuthenMode == Ndis802_11AuthModeWPANone) {
        setBlock(adapter_, OID_PRIV_ADD_WPA_KEY, r.pWPAKey, count);
    } else if (r.enumAuthenMode == Ndis802_11AuthModeShared || r.enumEncryStatus == Ndis802_11WEPEnabled) {
        for (int key = 1; key <= 4; ++key) {
            if (r.lWEPKeyLen(key) != 0) {
                setBlock(adapter_, OID_802_11_ADD_KEY, r.WEPKey(key), count);
            } else {
                // Empty slots are removed explicitly; otherwise a key from an earlier connection
                // could stay in the driver.
                setValue(adapter_, OID_802_11_REMOVE_KEY, MakeRemoveKeyRecord(key), count);
            }
        }
    }

    if (r.enumNetworkType == Ndis802_11IBSS) {
        // The query has a count word of its own: its answer's byte count must
        // not become the capacity offered with the sets that follow.
        NDIS_802_11_CONFIGURATION configuration{};
        ULONG answered = 0;
        adapter_.QueryRecord(OID_802_11_CONFIGURATION, configuration, &answered);
        // Only the channel frequency is replaced; the other fields go back as the query returned
        // them.
        configuration.DSConfig = r.lFreq;
        adapter_.SetRecord(OID_802_11_CONFIGURATION, configuration, &count);
    } else {
        setValue(adapter_, OID_802_11_POWER_MODE, r.enumPSMode, count);
    }

    // G_enumWirelessMode is shared state read when the task runs, while the station configuration
    // and the rates come from the request itself.
    if (r.bSetAdvance != 0) {
        setValue(adapter_, OID_PRIV_PHY_MODE, G_enumWirelessMode, count);
        setValue(adapter_, OID_PRIV_STA_CONFIG, r.configSta, count);
        std::array<UCHAR, sizeof(NDIS_802_11_RATES)> rates{};
        std::memcpy(rates.data(), r.aryRates, rates.size());
        setValue(adapter_, OID_802_11_DESIRED_RATES, rates, count);
    }

    if (r.bBssid != 0) {
        std::array<UCHAR, 6> bssid{};
        std::memcpy(bssid.data(), r.BSSID, bssid.size());
        setValue(adapter_, OID_802_11_BSSID, bssid, count);
    } else {
        setValue(adapter_, OID_802_11_SSID, r.SSID, count);
    }
}

// An empty request is enough, since the rescan case in DoTask reads nothing from it.
void ConnectionApplier::QueueRescan() {
    ProfileData task = ProfileData::setProfileData(PROFILE_DATA{});
    task.setTaskType(TaskTypeRescan);
    TaskQueue::InsertTaskObject(std::move(task));
}

void ConnectionApplier::ProbeConnectStatus() {
    qwlog::entry(kSurveyLogName, "ProbeConnectStatus");
    // A flag still set, as after a probe that queued a rescan, refreshes the list before this
    // probe searches it.
    if (G_bRescan != 0) {
        if (refreshApList_) {
            refreshApList_();
        }
        G_bRescan = NO;
    }

    // Cleared before the early returns, so a probe that finds no connection leaves no address from
    // an earlier one.
    associatedBssid_.reset();
    ULONG state = NdisMediaStateDisconnected;
    ULONG count = 0;
    std::array<std::byte, 4> stateBytes{};
    // A failed status query reads as "not associated": a zeroed buffer would
    // otherwise pass for connected and start a rescan every probe.
    if (adapter_.OidQueryInformation(OID_GEN_MEDIA_CONNECT_STATUS, stateBytes, &count) != YES) {
        return;
    }
    state = readRecord<ULONG>(stateBytes).value_or(NdisMediaStateDisconnected);
    if (state != NdisMediaStateConnected || G_bRadio == 0) {
        return;
    }
    // Set on the assumption that the access point is missing; only a match in the loop clears it,
    // so an empty list also leads to a rescan.
    G_bRescan = YES;

    UCHAR queried[6]{};
    std::array<std::byte, 6> bssidBytes{};
    adapter_.OidQueryInformation(OID_802_11_BSSID, bssidBytes, &count);
    std::memcpy(queried, bssidBytes.data(), bssidBytes.size());
    const std::string queriedText = MacText(queried);
    associatedBssid_ = queriedText;

    BssidListCursor cursor(G_pBssidList.bytes());
    for (int number = 0; auto entry = cursor.next(); ++number) {
        qwlog::always("#### SiteSurveyPageController - ProbeConnectStatus - Starting Search ####\n");
        const std::string entryText = MacText(entry->fixed.MacAddress);
        qwlog::alwaysf("#### strBSSID = %s .  strBssidQuery = %s ####\n", entryText.c_str(), queriedText.c_str());
        if (entryText == queriedText) {
            G_bRescan = NO;
            qwlog::alwaysf("#### SiteSurveyPageController - ProbeConnectStatus - Search found = %d ####\n", number);
            break;
        }
        qwlog::always("#### SiteSurveyPageController - ProbeConnectStatus - Stop Search ####\n");
    }

    if (G_bRescan != 0) {
        QueueRescan();
        // DoTask empties the whole queue, so other waiting tasks run within this call too.
        DoTask();
        qwlog::alwaysf("#### SiteSurveyPageController - ProbeConnectStatus - G_bRescan = %d & taskType = %d ####\n",
                       G_bRescan, TaskTypeRescan);
    }
}
