// The device watch, row by row of its table of states, with the card start-up
// and the page calls recorded in the order they happen.
#include "shell/DeviceWatch.h"

#include "ScriptedDriver.h"
#include "records/Oids.h"
#include "adapter/QW7100Access.h"
#include "platform/log/Log.h"
#include "platform/seams/Sleeper.h"
#include "state/SharedState.h"

#include <gtest/gtest.h>
#include <optional>

using namespace scanlist;

namespace {

// Waits in the code under test return at once, so the card start-up costs the tests no real time.
struct NoWait final : seams::Sleeper {
    void sleepFor(std::chrono::milliseconds) override {}
};

using Calls = std::vector<std::string>;
// The full sequence for a card that comes up, in order. InitCard is noted by the driver hook in
// SetUp; the other three come from the page callbacks.
const Calls kAppeared = {"InitCard", "RefreshAPList", "CheckProfileSettingForConnect",
                         "StartSiteSurveyTimer"};

// Takes the left side by value, so a table row can put ClearAPList in front of kAppeared without
// changing the shared constant.
Calls operator+(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Driver queries and page callbacks write into the same calls vector, which is what lets a test
// check their order relative to each other.
class DeviceWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedStateForTests();
        seams::setSleeper(&noWait);
        qwlog::setSinkForTests([this](std::string_view line) { lines.emplace_back(line); });
        // The card start-up begins with its configuration query.
        driver->state().onCall = [this](std::uint32_t selector) {
            // Each configuration query adds an entry, so a comparison with kAppeared also requires
            // that the start-up asks for it exactly once.
            if (selector == OID_PRIV_STA_CONFIG) {
                calls.push_back("InitCard");
            }
            // Runs while the status query is being handled, so a test can change the service
            // between that query and the watch's next attempt to open it.
            if (selector == OID_GEN_MEDIA_CONNECT_STATUS && onStatus) {
                onStatus();
            }
        };
    }
    void TearDown() override {
        qwlog::setSinkForTests({});
        seams::setSleeper(nullptr);
        registration.reset();
        // Every service handle opened during a test must have been released by now.
        EXPECT_EQ(iokit::liveHandleCount(), 0u);
        ResetSharedStateForTests();
    }

    // The callbacks are matched to the members by position. The fifth member is left empty, so
    // nothing is recorded for it.
    DeviceWatch::PageCalls pageCalls() {
        auto record = [this](const char* name) { return [this, name] { calls.push_back(name); }; };
        return {record("RefreshAPList"), record("CheckProfileSettingForConnect"),
                record("StartSiteSurveyTimer"), record("ClearAPList"), {}};
    }
    // Matches the whole line, newline included; a change to the log text makes the count drop to
    // 0.
    std::size_t tickLines() const {
        return static_cast<std::size_t>(
            std::count(lines.begin(), lines.end(), "Tevaro7100Controller - G_bBssidListScan = 0\n"));
    }

    std::shared_ptr<ScriptedDriver> driver = std::make_shared<ScriptedDriver>();
    std::optional<iokit::ServiceRegistration> registration;
    std::function<void()> onStatus;
    NoWait noWait;
    QW7100Access adapter;
    // Initialised after adapter, which it uses, but before calls. The callbacks only hold the
    // fixture's address, so they must not run until construction is over.
    DeviceWatch watch{adapter, pageCalls()};
    Calls calls;
    std::vector<std::string> lines;
};

// With no service registered, the first StartUp leaves the flag at NO and sends no query. Once the
// service is there, a second StartUp runs the sequence a single time.
TEST_F(DeviceWatchTest, StartUpBringsAPresentCardUpOnceAndLeavesAnAbsentOneAlone) {
    watch.StartUp();
    EXPECT_EQ(G_bDeviceExist, NO);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(driver->state().selectors.empty());

    registration.emplace(kDriverClassName, driver);
    watch.StartUp();
    EXPECT_EQ(G_bDeviceExist, YES);
    EXPECT_EQ(calls, kAppeared);
}

// One row of the watch's table: the state before the tick, what the driver
// does at the tick, and what the watch must do.
struct Row {
    const char* name;
    BOOL presentBefore;
    bool statusAnswered;
    // Whether the service can still be opened once the status query is over, whatever that query
    // returned.
    bool serviceOpensAfterStatus;
    Calls expected;
    BOOL presentAfter;
    std::size_t tickLines;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name in failure
    // messages.
    friend void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }
};

class WatchTable : public DeviceWatchTest, public ::testing::WithParamInterface<Row> {};

TEST_P(WatchTable, TickFollowsTheTable) {
    const Row& row = GetParam();
    registration.emplace(kDriverClassName, driver);
    // Set directly instead of through StartUp, so that calls holds only what the tick itself does.
    G_bDeviceExist = row.presentBefore;
    // Turns the two flags of the row into driver behaviour. A failing selector leaves the service
    // able to open, while refusing to open also leaves the status unanswered. A row with both
    // flags true needs no change.
    if (!row.statusAnswered && row.serviceOpensAfterStatus) {
        registration->failSelector(OID_GEN_MEDIA_CONNECT_STATUS); // the driver says no
    } else if (!row.statusAnswered) {
        registration->refuseOpen(true); // the card is gone
    } else if (!row.serviceOpensAfterStatus) {
        onStatus = [this] { registration->refuseOpen(true); }; // gone right after answering
    }

    watch.Tick();

    EXPECT_EQ(calls, row.expected);
    EXPECT_EQ(G_bDeviceExist, row.presentAfter);
    EXPECT_EQ(tickLines(), row.tickLines);
}

// An unanswered status clears the list first whatever the state before, and then whether the
// service opens decides if the card is brought up. An answered status leaves a present card alone
// and starts an absent one only if the service opens. The tick line is logged only for a present
// card that answered.
INSTANTIATE_TEST_SUITE_P(
    DeviceWatch, WatchTable,
    ::testing::Values(
        Row{"PresentAnswered", YES, true, true, {}, YES, 1},
        Row{"PresentUnansweredButOpens", YES, false, true, Calls{"ClearAPList"} + kAppeared, YES, 0},
        Row{"PresentUnansweredAndGone", YES, false, false, {"ClearAPList"}, NO, 0},
        Row{"AbsentAnsweredAndOpens", NO, true, true, kAppeared, YES, 0},
        Row{"AbsentAnsweredButDoesNotOpen", NO, true, false, {}, NO, 0},
        Row{"AbsentUnansweredButOpens", NO, false, true, Calls{"ClearAPList"} + kAppeared, YES, 0},
        Row{"AbsentUnansweredAndGone", NO, false, false, {"ClearAPList"}, NO, 0}),
    [](const ::testing::TestParamInfo<Row>& param) { return std::string(param.param.name); });

// Two ticks give two clears, so the list is emptied each time and not just when the radio goes
// off. The card stays up, and both ticks still log their line.
TEST_F(DeviceWatchTest, RadioOffClearsTheSurveyListAtEveryTick) {
    registration.emplace(kDriverClassName, driver);
    G_bDeviceExist = YES;
    G_bRadio = NO;
    watch.Tick();
    watch.Tick();
    EXPECT_EQ(calls, (Calls{"ClearAPList", "ClearAPList"}));
    EXPECT_EQ(tickLines(), 2u);
}

// The same state without the dialog flag would bring the card up, as in the AbsentAnsweredAndOpens
// row. The flag has to stop the tick before its first query.
TEST_F(DeviceWatchTest, ATickDuringThePhyCheckSendsNothing) {
    registration.emplace(kDriverClassName, driver);
    G_bDeviceExist = NO;
    G_bDialogRunning = YES;
    watch.Tick();
    EXPECT_TRUE(driver->state().selectors.empty());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(G_bDeviceExist, NO);
}

// The driver check says why it found no driver, in debug builds only.
TEST_F(DeviceWatchTest, TheDriverCheckSaysWhyItFoundNone) {
    const std::string entry = "#### Tevaro7100Controller - IsDeviceDriverExist ####\n";
    const struct {
        const char* name;
        bool registered;
        bool refuseOpen;
        BOOL exists;
        std::vector<std::string> debugLines;
    } cases[] = {
        {"no service",
         false,
         false,
         NO,
         {entry, "!!!! Tevaro7100Controller - IsDeviceDriverExist - Device is not existenet. !!!!\n"}},
        {"service refuses to open",
         true,
         true,
         NO,
         {entry, "!!!! Tevaro7100Controller - IsDeviceDriverExist - Can't connect to device. !!!!\n"}},
        {"service opens", true, false, YES, {entry}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        registration.reset();
        if (c.registered) {
            registration.emplace(kDriverClassName, driver);
            registration->refuseOpen(c.refuseOpen);
        }
        // Cleared after the registration, so that only lines logged by the check itself are
        // compared.
        lines.clear();
        EXPECT_EQ(watch.IsDeviceDriverExist(), c.exists);
        std::vector<std::string> own;
        // Other code logs to the same sink; only the lines that carry the controller's name belong
        // to the comparison.
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(own), [](const std::string& line) {
            return line.find("Tevaro7100Controller") != std::string::npos;
        });
        EXPECT_EQ(own, qwlog::kDebugSwitch ? c.debugLines : std::vector<std::string>{});
        EXPECT_EQ(iokit::liveHandleCount(), 0u);
    }
}

TEST_F(DeviceWatchTest, ARefusedCardStillGetsTheRestOfTheSequence) {
    QW_802_11_STA_CONFIG config{};
    // A non-zero error bitmap ends the card start-up after its configuration query, so the
    // supported network types are never asked for. InitCard is still recorded, since that first
    // query was sent, and the page calls follow as for a healthy card.
    config.SystemErrorBitmap = 1;
    driver->state().otherwise[OID_PRIV_STA_CONFIG] = {bytesOf(config)};
    registration.emplace(kDriverClassName, driver);
    watch.StartUp();
    EXPECT_EQ(calls, kAppeared);
    EXPECT_EQ(driver->state().callsOf(OID_802_11_NETWORK_TYPES_SUPPORTED), 0u);
}

} // namespace
