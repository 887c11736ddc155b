// A soak of the whole pane: the real pages, offscreen, against the in-process
// emulated card, driven by a seeded random schedule of timer ticks, card pulls
// and plugs, radio switches, EEPROM errors, failing and short answers,
// corrupted scan lists, environment loads, joins from the survey list and
// activations of stored profiles (some of them stored by hand, and wrong).
// Timers are ticked by hand and the scan wait is only recorded, so nothing
// waits for real. After every step nothing may be left open in the registry,
// and after every tick the link page must show what the card reports.
// The resident set size is reported as the ticks go by.
//
//   pane_soak [--ticks N] [--seed S] [--report-every N] [--max-rss-growth-kb K]
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "PaneFixture.h"
#include "TempHome.h"
#include "records/Oids.h"
#include "emulator/Environment.h"
#include "pages/linkstatus/CurrentWirelessNetworkController.h"
#include "pages/profiles/ProfileController.h"
#include "pages/profiles/ProfileRecord.h"
#include "pages/profiles/ProfileStore.h"
#include "pages/survey/SiteSurveyController.h"
#include "platform/iokit/IOKit.h"
#include "shell/Tevaro7100Controller.h"
#include "state/SharedState.h"

namespace {

struct Options {
    std::size_t ticks = 200;
    std::uint64_t seed = 1;
    std::size_t reportEvery = 1000;
    std::optional<long> maxRssGrowthKb;
};

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const std::string_view text = argv[i + 1];
        unsigned long long value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc{} || end != text.data() + text.size()) {
            return std::nullopt;
        }
        if (name == "--ticks") {
            options.ticks = value;
        } else if (name == "--seed") {
            options.seed = value;
        } else if (name == "--report-every") {
            options.reportEvery = value == 0 ? 1 : value;
        } else if (name == "--max-rss-growth-kb") {
            options.maxRssGrowthKb = static_cast<long>(value);
        } else {
            return std::nullopt;
        }
    }
    return argc % 2 == 1 ? std::optional(options) : std::nullopt;
}

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The OIDs the pane sends; any of them may fail or answer short.
constexpr std::array<ULONG, 14> kPaneOids{
    OID_GEN_MEDIA_CONNECT_STATUS, OID_802_11_SSID,          OID_802_11_BSSID,       OID_802_11_CONFIGURATION,
    OID_802_11_RSSI,              OID_802_11_BSSID_LIST,    OID_PRIV_BSSID_LIST_NEXT, OID_802_11_BSSID_LIST_SCAN,
    OID_PRIV_STA_CONFIG,          OID_PRIV_RADIO,           OID_802_11_NETWORK_TYPES_SUPPORTED,
    OID_802_11_AUTHENTICATION_MODE, OID_802_11_ENCRYPTION_STATUS, OID_PRIV_ADD_WPA_KEY};

// A stored profile of `values` over an infrastructure, open-system default.
ProfileRecord storedProfile(std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    namespace k = profilekeys;
    ProfileRecord record;
    for (const auto& [key, value] :
         {std::pair<std::string_view, std::string_view>{k::AcPowerCam, "0"}, {k::AuthenticationType, "0"},
          {k::Channel, "1"}, {k::EncryptionType, "1"}, {k::FragmentationThreshold, "2346"}, {k::NetworkType, "1"},
          {k::PreambleType, "0"}, {k::PowerSaveMode, "0"}, {k::RtsThreshold, "2347"}, {k::TxPower, "0"},
          {k::Bssid, ""}, {k::WepKeyUse, "0"}, {k::WpaPsk, ""}}) {
        record.set(key, prefs::Value(std::string(value)));
    }
    for (const auto& [key, value] : values) {
        record.set(key, prefs::Value(std::string(value)));
    }
    return record;
}

// Profiles of the demo networks as the editor would store them, and two that
// only a hand-edited file holds: a BSSID and channel of garbage, and a
// pre-shared key the key rule refuses.
void storeSoakProfiles() {
    namespace k = profilekeys;
    const ProfileList profiles{
        storedProfile({{k::ProfileName, "Cafe"}, {k::Ssid, "CafeOpen"}, {k::Bssid, "02005E100001"}}),
        storedProfile({{k::ProfileName, "Lab"}, {k::Ssid, "LabWPA-TKIP"}, {k::Bssid, "02005E100004"},
                       {k::AuthenticationType, "4"}, {k::EncryptionType, "4"}, {k::WpaPsk, "tkip passphrase"}}),
        storedProfile({{k::ProfileName, "Playroom"}, {k::Ssid, "PlayroomAdhoc"}, {k::NetworkType, "0"},
                       {k::Channel, "10"}}),
        storedProfile({{k::ProfileName, "Garbled"}, {k::Ssid, "CafeOpen"}, {k::Bssid, "not a bssid!"},
                       {k::NetworkType, "0"}, {k::Channel, "99999999999"}}),
        storedProfile({{k::ProfileName, "Refused"}, {k::Ssid, "LabWPA-AES"}, {k::AuthenticationType, "4"},
                       {k::EncryptionType, "6"}, {k::WpaPsk, "short"}}),
    };
    if (!profilestore::SaveProfileList(profiles).empty()) {
        std::fprintf(stderr, "soak: the profiles could not be stored\n");
    }
}

class Soak final {
public:
    explicit Soak(const Options& options) : options_(options), random_(options.seed) {
        for (const char* name : {"demo", "crowded", "empty"}) {
            environments_.push_back(emu::loadEnvironment(emu::resolveEnvironment(name)));
        }
        environments_.push_back(panetest::testEnvironment());
        storeSoakProfiles();
        fixture_.emplace(environments_[0]);
        fixture_->pane().awakeContents();
        survey_ = fixture_->pane().contents().find<SiteSurveyController>("SiteSurveyPage");
        profiles_ = fixture_->pane().contents().find<ProfileController>("ProfilePage");
    }

    int run() {
        std::optional<long> warmedUpKb;
        const std::size_t warmUpTicks = std::max<std::size_t>(options_.ticks / 10, 1);
        std::printf("tick rss-kb\n");
        while (ticks_ < options_.ticks) {
            const bool ticked = step();
            if (iokit::liveHandleCount() != 0) {
                return failure("registry handles left open: " + std::to_string(iokit::liveHandleCount()));
            }
            if (ticked) {
                if (auto wrong = linkPageDisagrees()) {
                    return failure(*wrong);
                }
                if (ticks_ == warmUpTicks) {
                    warmedUpKb = residentKb();
                }
                if (ticks_ % options_.reportEvery == 0) {
                    std::printf("%zu %ld\n", ticks_, residentKb());
                    std::fflush(stdout);
                }
            }
            forget();
            // What the run loop does between two events: what the step posted
            // (a dialog's show and hide, repaints, deletions) is delivered.
            // Timers are left alone: only the schedule ticks them.
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers);
        }
        const long endKb = residentKb();
        const long growthKb = endKb - warmedUpKb.value_or(endKb);
        std::printf("steps %zu ticks %zu (%zu showing a link, %zu profile activations) seed %llu: "
                    "rss after warm-up %ld kB, at the end %ld kB, growth %ld kB\n",
                    steps_, ticks_, linksSeen_, activations_, static_cast<unsigned long long>(options_.seed),
                    warmedUpKb.value_or(endKb), endKb, growthKb);
        if (options_.maxRssGrowthKb && growthKb > *options_.maxRssGrowthKb) {
            return failure("resident set grew by " + std::to_string(growthKb) + " kB");
        }
        return 0;
    }

private:
    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }
    bool chance(int percent) { return static_cast<int>(pick(100)) < percent; }

    enum class Action { Tick, Join, Activate, Pull, Plug, Radio, Eeprom, Fail, Short, ClearFaults, CorruptList, Load };

    // How often each action comes, in parts of a hundred: mostly ticks and
    // joins, so that links live long enough to be seen on the page.
    Action nextAction() {
        static constexpr std::array<std::pair<Action, int>, 12> kWeights{{
            {Action::Tick, 55}, {Action::Join, 10}, {Action::Activate, 4}, {Action::Pull, 3}, {Action::Plug, 5}, {Action::Radio, 3},
            {Action::Eeprom, 2}, {Action::Fail, 3}, {Action::Short, 3}, {Action::ClearFaults, 7},
            {Action::CorruptList, 3}, {Action::Load, 2},
        }};
        int roll = static_cast<int>(pick(100));
        for (const auto& [action, weight] : kWeights) {
            if (roll < weight) {
                return action;
            }
            roll -= weight;
        }
        return Action::Tick;
    }

    // One step of the schedule; true when it was a tick of the pane's timers.
    bool step() {
        ++steps_;
        auto& card = fixture_->card();
        switch (nextAction()) {
        case Action::Tick:
            tick();
            return true;
        case Action::Join:
            joinFromTheSurvey();
            break;
        case Action::Activate:
            activateAProfile();
            break;
        case Action::Pull:
            card.pull();
            break;
        case Action::Plug:
            card.plugIn();
            break;
        case Action::Radio:
            card.setHardwareRadio(chance(70));
            break;
        case Action::Eeprom:
            card.setEepromError(chance(20));
            break;
        case Action::Fail:
            card.failOid(kPaneOids[pick(kPaneOids.size())]);
            faults_ = true;
            break;
        case Action::Short:
            card.shortenOid(kPaneOids[pick(kPaneOids.size())], static_cast<ULONG>(pick(40)));
            faults_ = true;
            break;
        case Action::ClearFaults:
            card.clearFaults();
            faults_ = false;
            break;
        case Action::CorruptList:
            card.corruptNextList(static_cast<emu::ListFault>(pick(4)), pick(3));
            break;
        case Action::Load:
            card.loadEnvironment(environments_[pick(environments_.size())]);
            break;
        }
        return false;
    }

    void tick() {
        ++ticks_;
        fixture_->mainController().OnTimer();
        if (survey_ != nullptr) {
            survey_->OnTimer();
        }
        fixture_->linkPage().OnTimer();
    }

    // A row chosen as a person would, and its sheets answered with whatever
    // they ask for (often wrongly) or left unanswered.
    void joinFromTheSurvey() {
        auto* table = fixture_->pane().findChild<QTableView*>(QStringLiteral("ApList"));
        if (survey_ == nullptr || table == nullptr || table->model() == nullptr || table->model()->rowCount() == 0) {
            return;
        }
        table->selectRow(static_cast<int>(pick(static_cast<std::size_t>(table->model()->rowCount()))));
        // A script waits for the next sheet; a join that asks for none leaves
        // it for a later one, so there is never more than one waiting.
        if (!scriptWaiting_ && chance(60)) {
            scriptWaiting_ = true;
            const std::string text = chance(50) ? "tkip passphrase" : std::string(8 + pick(20), 'k');
            fixture_->responder().expectSheet([text](QDialog& dialog) {
                for (auto* field : dialog.findChildren<QLineEdit*>()) {
                    if (field->isEnabled()) {
                        field->setText(QString::fromStdString(text));
                    }
                }
                for (auto* button : dialog.findChildren<QPushButton*>()) {
                    if (button->objectName().endsWith(QStringLiteral("OK"))) {
                        button->click();
                        return;
                    }
                }
            });
        }
        survey_->OnConnect();
        if (!fixture_->responder().sheetTitles.empty()) {
            scriptWaiting_ = false;  // the first sheet took it
        }
    }

    // A stored profile picked on the profile page and activated: its request
    // goes to the card without a sheet.
    void activateAProfile() {
        auto* table = fixture_->pane().findChild<QTableView*>(QStringLiteral("profileList"));
        if (profiles_ == nullptr || table == nullptr || table->model() == nullptr ||
            table->model()->rowCount() == 0) {
            return;
        }
        table->selectRow(static_cast<int>(pick(static_cast<std::size_t>(table->model()->rowCount()))));
        profiles_->OnActivate();
        ++activations_;
    }

    // After a tick the link page shows the card's link, when the card can
    // report it whole: with failing or short answers set, a status query
    // answered with no bytes reads as the cleared record, which is
    // NdisMediaStateConnected, and the page may say so.
    std::optional<std::string> linkPageDisagrees() {
        auto& card = fixture_->card();
        const QString state = fixture_->linkText("LinkState");
        if (faults_) {
            return std::nullopt;
        }
        if (!card.pluggedIn() || !card.associated()) {
            if (state == QStringLiteral("Connected")) {
                return std::string("the link page shows a link the card does not have");
            }
            return std::nullopt;
        }
        if (G_bDeviceExist == NO) {
            return std::nullopt;
        }
        const std::string ssid = card.associatedSsid();
        const bool plain = std::all_of(ssid.begin(), ssid.end(), [](char c) { return c > 0x20 && c < 0x7F; });
        if (state != QStringLiteral("Connected")) {
            return "the link page shows \"" + state.toStdString() + "\" while the card is joined to " + ssid;
        }
        if (plain && !ssid.empty() && fixture_->linkText("NetworkName") != QString::fromStdString(ssid)) {
            return "the link page names " + fixture_->linkText("NetworkName").toStdString() + ", the card " + ssid;
        }
        ++linksSeen_;
        return std::nullopt;
    }

    // What the fixture and the card record for tests is dropped after each
    // step, so that only the pane's own memory is measured.
    void forget() {
        fixture_->card().clearJournal();
        fixture_->logLines.clear();
        auto& responder = fixture_->responder();
        responder.alerts.clear();
        responder.sheetTitles.clear();
        responder.waits.clear();
    }

    int failure(const std::string& what) const {
        std::fprintf(stderr, "soak failed at step %zu (tick %zu, seed %llu): %s\n", steps_, ticks_,
                     static_cast<unsigned long long>(options_.seed), what.c_str());
        return 1;
    }

    Options options_;
    std::mt19937_64 random_;
    std::vector<emu::Environment> environments_;
    testsupport::TempHome home_;  // the stored profiles, and nothing of the user's
    std::optional<panetest::PaneFixture> fixture_;
    SiteSurveyController* survey_ = nullptr;
    ProfileController* profiles_ = nullptr;
    bool faults_ = false;
    bool scriptWaiting_ = false;
    std::size_t steps_ = 0;
    std::size_t ticks_ = 0;
    std::size_t activations_ = 0;
    std::size_t linksSeen_ = 0;  // ticks at which a joined card's link was checked on the page
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const auto options = parseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: pane_soak [--ticks N] [--seed S] [--report-every N] [--max-rss-growth-kb K]\n");
        return 2;
    }
    Soak soak(*options);
    return soak.run();
}
