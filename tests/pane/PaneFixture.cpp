/*
 * Runs the real pane against an emulated card and gives tests a handle on both ends. Commands go
 * in through the pane's own adapter; results come back as widget text, the card's journal and
 * collected log lines. The settings folder, shared state and log sink belong to the process, not
 * to a fixture, so construction sets them before the pane exists and destruction clears the last
 * two after it is gone. One fixture should therefore end before the next begins.
 */
#include "PaneFixture.h"

#include "records/Oids.h"
#include "adapter/QW7100Access.h"
#include "pages/linkstatus/CurrentWirelessNetworkController.h"
#include "platform/log/Log.h"
#include "platform/toolkit/PaneSettings.h"
#include "shell/Tevaro7100Controller.h"
#include "state/SharedState.h"

#include <QSettings>
#include <QTableView>
#include <algorithm>

namespace panetest {

emu::Environment testEnvironment() {
    // The last BSSID byte of Home6, Far14 and Ch165Net is the channel in hex: 0E is 14, A5 is 165.
    // The two Twin cells share a name and a signal, so only mode, BSSID and channel tell them
    // apart.
    return emu::parseEnvironment(R"({ "networks": [
        { "ssid": "Home6", "bssid": "02-00-5E-00-00-06", "channel": 6, "signal": -40 },
        { "ssid": "Far14", "bssid": "02-00-5E-00-00-0E", "channel": 14, "signal": -70 },
        { "ssid": "Twin", "mode": "adhoc", "bssid": "02-00-5E-00-00-21", "channel": 3, "signal": -60 },
        { "ssid": "Twin", "bssid": "02-00-5E-00-00-22", "channel": 4, "signal": -60 },
        { "ssid": "Ch165Net", "bssid": "02-00-5E-00-00-A5", "channel": 165, "signal": -60 }
    ] })",
                                 "pane-test");
}

PaneFixture::PaneFixture(emu::Environment environment, const QString& configFolder, ContentsLoading loading)
    : card_(std::move(environment)) {
    // Must come before the pane is built. A folder passed in stays the caller's and has to outlive
    // the fixture.
    toolkit::setPaneSettingsFolder(configFolder.isEmpty() ? ownConfigFolder_.path() : configFolder);
    ResetSharedStateForTests();
    // The view is copied into a string because the log line need not outlive the call.
    qwlog::setSinkForTests([this](std::string_view line) { logLines.emplace_back(line); });
    card_.plugIn();
    pane_ = std::make_unique<Tevaro7100PreferencePane>(nullptr, loading);
}

PaneFixture::~PaneFixture() {
    // Goes first, while the sink and shared state are still in place, so lines logged during the
    // pane's teardown still reach logLines.
    pane_.reset();
    // The sink captured this fixture; left in place, a later log line would write into a destroyed
    // vector.
    qwlog::setSinkForTests({});
    ResetSharedStateForTests();
}

Tevaro7100Controller& PaneFixture::mainController() {
    return *pane_->contents().find<Tevaro7100Controller>("Tevaro7100Controller");
}

CurrentWirelessNetworkController& PaneFixture::linkPage() {
    return *pane_->contents().find<CurrentWirelessNetworkController>("LinkStatusPage");
}

std::vector<ULONG> PaneFixture::oids() const {
    std::vector<ULONG> out;
    for (const auto& entry : card_.journal()) {
        out.push_back(entry.oid());
    }
    return out;
}

std::size_t PaneFixture::count(ULONG oid) const {
    // Kept in a variable because oids() returns a new vector on each call, and begin and end must
    // come from the same one.
    const auto all = oids();
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), oid));
}

void PaneFixture::join(const std::array<UCHAR, 6>& bssid) {
    // Wraps the address so that it travels as one record of exactly six bytes.
    struct Mac {
        UCHAR bytes[6];
    } mac{};
    std::copy(bssid.begin(), bssid.end(), mac.bytes);
    ULONG written = 0;
    pane_->contents().adapter().SetRecord(OID_802_11_BSSID, mac, &written);
}

void PaneFixture::setPhyMode(QW_802_11_PHY_MODE mode) {
    ULONG written = 0;
    pane_->contents().adapter().SetRecord(OID_PRIV_PHY_MODE, mode, &written);
}

QString PaneFixture::linkText(const char* field) {
    auto* view = pane_->findChild<QWidget*>(QStringLiteral("LinkStatusView"));
    auto* label = view != nullptr ? view->findChild<QLabel*>(QString::fromLatin1(field)) : nullptr;
    // A missing label gives a text that names the field, so a failed comparison shows which lookup
    // went wrong.
    return label != nullptr ? label->text() : QStringLiteral("<no field %1>").arg(QString::fromLatin1(field));
}

int PaneFixture::signal() {
    auto* view = pane_->findChild<QWidget*>(QStringLiteral("LinkStatusView"));
    auto* bar = view != nullptr ? view->findChild<QProgressBar*>(QStringLiteral("SignalStrength")) : nullptr;
    return bar != nullptr ? bar->value() : -1;
}

int PaneFixture::surveyRows() {
    auto* table = pane_->findChild<QTableView*>(QStringLiteral("ApList"));
    // -1 means no table or no model, which keeps it apart from 0, an empty list.
    return table != nullptr && table->model() != nullptr ? table->model()->rowCount() : -1;
}

std::vector<std::string> PaneFixture::framedLines(std::string_view logName) const {
    std::vector<std::string> out;
    for (const auto& line : logLines) {
        const std::string_view text(line);
        const bool framed =
            text.starts_with("#### ") || text.starts_with("**** ") || text.starts_with("!!!! ");
        // The order guards substr, which throws past the end: the marker proves five characters,
        // the name match proves the rest. For "Link", "#### Link - up" leaves "Link - up" and then
        // " - up"; "#### Links - up" fails at the separator.
        if (framed && text.substr(5).starts_with(logName) &&
            text.substr(5 + logName.size()).starts_with(" - ")) {
            out.push_back(line);
        }
    }
    return out;
}

std::vector<std::string> PaneFixture::debugOnly(std::vector<std::string> lines) {
    return qwlog::kDebugSwitch ? std::move(lines) : std::vector<std::string>{};
}

} // namespace panetest
