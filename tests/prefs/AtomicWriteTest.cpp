// A save stopped dead at any point leaves the old file or the new one, whole.
// Each child process writes and is killed by SIGKILL at a chosen step of the
// write (every chunk included), or at a random moment of a run of saves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "TempHome.h"
#include "platform/prefs/AtomicFile.h"
#include "platform/prefs/PropertyList.h"

namespace {

using namespace prefs;
namespace fs = std::filesystem;

Value Big(char fill) {
    Array array;
    for (int i = 0; i < 400; ++i) {
        array.push_back(Value(std::string(100, fill)));
    }
    return Value(std::move(array));
}

int g_stepsLeft = 0;

void KillAtStep(detail::WriteStep) {
    if (--g_stepsLeft == 0) {
        ::raise(SIGKILL);
    }
}

// Runs `body` in a child; true when the child died by SIGKILL.
template <typename Body>
bool KilledChild(Body body) {
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

void ExpectOldOrNew(const fs::path& file, const Value& old, const Value& fresh) {
    const auto now = ReadPropertyList(file.string());
    ASSERT_TRUE(now) << "the file is no longer a whole property list";
    EXPECT_TRUE(*now == old || *now == fresh);
}

TEST(AtomicWrite, KilledAtEveryStepLeavesTheOldOrTheNewFile) {
    const testsupport::TempHome home;
    const fs::path file = home.folder() / "Profile.plist";
    const Value old = Big('o');
    const Value fresh = Big('n');
    const std::string written = FormatPropertyList(fresh);
    // Created, one step per 4096-byte chunk, synced, renamed.
    const int steps = 1 + static_cast<int>((written.size() + 4095) / 4096) + 2;
    for (int stop = 1; stop <= steps; ++stop) {
        ASSERT_TRUE(WritePropertyList(file.string(), old));
        const bool killed = KilledChild([&] {
            g_stepsLeft = stop;
            detail::SetWriteStepHook(KillAtStep);
            WritePropertyList(file.string(), fresh);
        });
        ASSERT_TRUE(killed) << "step " << stop;
        ExpectOldOrNew(file, old, fresh);
        if (stop < steps) {
            EXPECT_EQ(*ReadPropertyList(file.string()), old) << "step " << stop;
        }
    }
}

TEST(AtomicWrite, KilledAtRandomMomentsLeavesAWholeFile) {
    const testsupport::TempHome home;
    const fs::path file = home.folder() / "Profile.plist";
    const Value a = Big('a');
    const Value b = Big('b');
    ASSERT_TRUE(WritePropertyList(file.string(), a));
    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round) {
        const pid_t child = ::fork();
        if (child == 0) {
            for (unsigned i = 0;; ++i) {
                WritePropertyList(file.string(), i % 2 == 0 ? b : a);
            }
        }
        // Wait a random number of the child's own saves, then kill it.
        const auto stop = std::uniform_int_distribution<int>(1, 20000)(random);
        for (int spin = 0; spin < stop; ++spin) {
            ::sched_yield();
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ExpectOldOrNew(file, a, b);
    }
}

}  // namespace
