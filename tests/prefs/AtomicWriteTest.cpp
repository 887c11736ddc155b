// A save stopped dead at any point leaves the old file or the new one, whole.
// Each child process writes and is killed by SIGKILL at a chosen step of the
// write (every chunk included), or at a random moment of a run of saves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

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

// Killed at an arbitrary moment of a save (not only between its steps), the
// file is still the old or the new one. The moment is found by count: the
// child reports each finished save through a pipe, and the parent kills it a
// random number of saves and then a random stretch of its own work later, so
// a loaded machine runs the same number of saves, only more slowly.
TEST(AtomicWrite, KilledAtRandomMomentsLeavesAWholeFile) {
    const testsupport::TempHome home;
    const fs::path file = home.folder() / "Profile.plist";
    const Value a = Big('a');
    const Value b = Big('b');
    ASSERT_TRUE(WritePropertyList(file.string(), a));
    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round) {
        int saves[2] = {-1, -1};
        ASSERT_EQ(::pipe(saves), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(saves[0]);
            for (unsigned i = 0;; ++i) {
                WritePropertyList(file.string(), i % 2 == 0 ? b : a);
                const char done = 's';
                (void)!::write(saves[1], &done, 1);
            }
        }
        ::close(saves[1]);
        const int finished = std::uniform_int_distribution<int>(0, 3)(random);
        for (int seen = 0; seen < finished;) {
            char done = 0;
            const ssize_t got = ::read(saves[0], &done, 1);
            ASSERT_TRUE(got == 1 || (got < 0 && errno == EINTR)) << "the saving child went away";
            seen += got == 1 ? 1 : 0;
        }
        volatile unsigned spin = 0;
        const auto stretch = std::uniform_int_distribution<unsigned>(0, 200000)(random);
        for (unsigned i = 0; i < stretch; ++i) {
            spin = spin + 1;
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(saves[0]);
        ExpectOldOrNew(file, a, b);
    }
}

std::vector<std::string> Temporaries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename() != "Profile.plist") {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

int g_stepsUntilKill = 0;

void KillAfterSteps(detail::WriteStep) {
    if (--g_stepsUntilKill == 0) {
        ::raise(SIGKILL);
    }
}

// Killed at a random step of a run of saves (every chunk a step), a process
// leaves no temporary file: the file being written has no name until it is
// whole. Bounded by steps, not by time, so a loaded machine runs the same test.
TEST(AtomicWrite, KilledInARunOfSavesLeavesNoTemporary) {
    const testsupport::TempHome home;
    fs::create_directories(home.preferences());
    const fs::path file = home.preferences("Profile.plist");
    const Value a = Big('a');
    const Value b = Big('b');
    ASSERT_TRUE(WritePropertyList(file.string(), a));
    const int stepsPerSave = 1 + static_cast<int>((FormatPropertyList(a).size() + 4095) / 4096) + 2;
    std::mt19937 random(20);
    for (int round = 0; round < 40; ++round) {
        const int stop = std::uniform_int_distribution<int>(1, 6 * stepsPerSave)(random);
        const bool killed = KilledChild([&] {
            g_stepsUntilKill = stop;
            detail::SetWriteStepHook(KillAfterSteps);
            for (unsigned i = 0;; ++i) {
                WritePropertyList(file.string(), i % 2 == 0 ? b : a);
            }
        });
        ASSERT_TRUE(killed) << "round " << round;
        EXPECT_EQ(Temporaries(home.preferences()), std::vector<std::string>{}) << "killed at step " << stop;
        ExpectOldOrNew(file, a, b);
    }
}

// Where a file cannot be made without a name, a killed save leaves its named
// temporary (which may hold keys); the next save removes it, and only ours.
TEST(AtomicWrite, TheNextSaveRemovesTemporariesAKilledSaveLeft) {
    const testsupport::TempHome home;
    fs::create_directories(home.preferences());
    const fs::path file = home.preferences("Profile.plist");
    const Value a = Big('a');
    ASSERT_TRUE(WritePropertyList(file.string(), a));
    const bool killed = KilledChild([&] {
        detail::SetUnnamedTemporariesForTests(false);
        g_stepsUntilKill = 3;  // created, one chunk, then killed within the second
        detail::SetWriteStepHook(KillAfterSteps);
        WritePropertyList(file.string(), Big('b'));
    });
    ASSERT_TRUE(killed);
    ASSERT_EQ(Temporaries(home.preferences()).size(), 1U);
    const std::string left = Temporaries(home.preferences()).front();
    EXPECT_TRUE(left.starts_with(".Profile.plist.")) << left;
    // Names that only look alike are someone else's.
    for (const char* other : {".Profile.plist.0123456789ab.bak", ".Profile.plist.0123", ".Other.plist.0123456789ab"}) {
        std::ofstream(home.preferences(other)) << "x";
    }
    ASSERT_TRUE(WritePropertyList(file.string(), a));
    EXPECT_FALSE(fs::exists(home.preferences(left)));
    EXPECT_EQ(Temporaries(home.preferences()).size(), 3U);
    EXPECT_EQ(*ReadPropertyList(file.string()), a);
}

}  // namespace
