// The daemon as a person would use it: started with the demo environment, then
// driven by the access object from this process and by the control command.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "CardRequests.h"
#include "RunProgram.h"
#include "SystemDevice.h"
#include "TempRegistry.h"
#include "records/ByteCursor.h"
#include "emulator/CardCore.h"
#include "emulator/Daemon.h"
#include "emulator/DriverInfoFile.h"
#include "platform/iokit/SocketFrames.h"
#include "emulator/PskKey.h"

// Handed to posix_spawn below so that the daemon and the control command run with this process's
// environment.
extern char** environ;

namespace {

using namespace emutest;
using namespace std::chrono_literals;

// Runs `argv`, returning its pid and the read end of its standard output.
std::pair<pid_t, int> spawn(const std::vector<std::string>& args) {
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child. The copy that adddup2 makes as standard
    // output does not inherit the flag, so it alone stays open there.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        return {-1, -1};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which outlive the posix_spawn call; the cast is
    // needed because argv is declared with non-const characters.
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn reports failure through its return value. It does not search PATH, so the first
    // argument must be a path to the program.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent's copy of the write end is closed by now; otherwise a reader would never see the
    // end of the stream. The caller must close the returned descriptor and wait for the pid.
    return {pid, out[0]};
}

// Reads until `marker` has been seen, the stream ends, or the deadline passes.
std::string readUntil(int fd, const std::string& marker, std::chrono::steady_clock::duration limit) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (text.find(marker) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd entry{fd, POLLIN, 0};
        // Waits in steps of 100 ms so that the deadline is checked even when nothing arrives. A
        // timeout and a poll error both just lead to the next round.
        if (::poll(&entry, 1, 100) <= 0) {
            continue;
        }
        char buffer[512];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        // Reads whole chunks, so the returned text can go on past the marker.
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

class Daemon : public ::testing::Test {
protected:
    void SetUp() override {
        iokit::setSocketCallTimeout(1000ms);  // a sanitizer build of the daemon is slow to start answering
        auto [pid, out] = spawn({QW_EMULATORD_PATH, "--registry", registry.folder().string(), "--root",
                                 (registry.folder() / "root").string(), "demo"});
        ASSERT_GT(pid, 0);
        // Stored only once the pid is known to be good, because TearDown also runs after a failed
        // SetUp and acts on this field.
        daemon_ = pid;
        output_ = out;
        // Waits for the later marker and then looks for "ready" in the text gathered so far. If
        // the daemon exits early the stream ends, and the failure message shows what it printed.
        const auto started = readUntil(output_, "driver-info", 20s);
        ASSERT_NE(started.find("ready"), std::string::npos) << started;
    }
    void TearDown() override {
        // The guard matters: kill with a pid of -1 would signal every process this user may
        // signal. The wait that follows has no time limit, so the daemon has to end on SIGTERM.
        if (daemon_ > 0) {
            ::kill(daemon_, SIGTERM);
            int status = 0;
            ::waitpid(daemon_, &status, 0);
        }
        if (output_ >= 0) {
            ::close(output_);
        }
    }
    // Splits the command at white space, so a path with a space in it would arrive as two
    // arguments. Only standard output is returned; tests that need the exit code or the error text
    // use runProgram.
    std::string control(const std::string& command) {
        std::vector<std::string> args{QW_EMUCTL_PATH, "--registry", registry.folder().string()};
        std::istringstream words(command);
        for (std::string word; words >> word;) {
            args.push_back(word);
        }
        auto [pid, out] = spawn(args);
        const std::string reply = readUntil(out, "\x04", 20s);  // to the end of the stream
        ::close(out);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return reply;
    }

    TempRegistry registry;
    pid_t daemon_ = -1;
    int output_ = -1;
};

// Leaves any current network first, so that a result from an earlier join cannot remain. Setting
// the BSSID asks for the join and therefore comes last, after the modes and the key. The results
// of the requests are not checked here; callers read the media state afterwards.
void joinWpaTkip(const std::string& passphrase) {
    set(OID_802_11_DISASSOCIATE, std::vector<std::byte>(4));
    setValue(OID_802_11_INFRASTRUCTURE_MODE, Ndis802_11Infrastructure);
    setValue(OID_802_11_AUTHENTICATION_MODE, Ndis802_11AuthModeWPAPSK);
    setValue(OID_802_11_ENCRYPTION_STATUS, Ndis802_11Encryption2Enabled);
    const std::string ssid = "LabWPA-TKIP";
    // The key is derived from the passphrase and the SSID together, so the name here has to be
    // that of the network whose address is set below.
    const auto psk = emu::derivePskKey(passphrase, std::vector<UCHAR>(ssid.begin(), ssid.end()));
    set(OID_PRIV_ADD_WPA_KEY, keyRecord(KEY_INDEX_TRANSMIT, {psk.begin(), psk.end()}, true));
    set(OID_802_11_BSSID, asBytes({0x02, 0x00, 0x5E, 0x10, 0x00, 0x04}));
}

TEST_F(Daemon, ScansListsJoinsAndSeesTheCardPulledAndPutBack) {
    EXPECT_TRUE(std::filesystem::exists(emu::driverInfoPath(registry.folder() / "root")));

    // A query with a 4-byte buffer starts the scan; the results are fetched separately afterwards.
    ASSERT_TRUE(query(OID_802_11_BSSID_LIST_SCAN_AS_SET, 4).ok);
    std::size_t entries = 0;
    auto chunk = query(OID_802_11_BSSID_LIST, BSSID_LIST_CHUNK_BYTES);
    // The first chunk comes from the list OID and later ones from the "next" OID, until a chunk is
    // empty or fails. The guard stops the loop after 100 chunks if the card never reports an end.
    for (int guard = 0; chunk.ok && chunk.written != 0 && guard < 100; ++guard) {
        // Only the written part is walked, because the rest of the buffer is the helper's zero
        // fill and not entries.
        BssidListCursor cursor(std::span(chunk.bytes).first(chunk.written));
        while (cursor.next()) {
            ++entries;
        }
        EXPECT_EQ(cursor.fault(), EntryFault::None);
        chunk = query(OID_PRIV_BSSID_LIST_NEXT, BSSID_LIST_CHUNK_BYTES);
    }
    // A chunk that failed would also end the loop; the exact total is what shows that the list
    // came through in full.
    EXPECT_EQ(entries, 17U);

    joinWpaTkip("tkip passphrase");
    EXPECT_EQ(queryRecord<ULONG>(OID_GEN_MEDIA_CONNECT_STATUS), NdisMediaStateConnected);
    // The card is connected when this starts, so Disconnected shows both that the old connection
    // was dropped and that the wrong key was refused.
    joinWpaTkip("wrong passphrase");
    EXPECT_EQ(queryRecord<ULONG>(OID_GEN_MEDIA_CONNECT_STATUS), NdisMediaStateDisconnected);

    const std::string journal = control("journal");
    // The request must be listed by name, and the journal must show that it masks something.
    EXPECT_NE(journal.find("OID_PRIV_ADD_WPA_KEY"), std::string::npos) << journal;
    EXPECT_NE(journal.find("masked"), std::string::npos);

    EXPECT_EQ(control("pull").substr(0, 2), "ok");
    EXPECT_FALSE(query(OID_GEN_MEDIA_CONNECT_STATUS, 4).ok);
    EXPECT_EQ(control("plug").substr(0, 2), "ok");
    EXPECT_TRUE(query(OID_GEN_MEDIA_CONNECT_STATUS, 4).ok);

    EXPECT_EQ(control("radio off").substr(0, 2), "ok");
    // The switch is seen through the card's own configuration record, so the control command
    // changed the state that requests read.
    EXPECT_EQ(queryRecord<QW_802_11_STA_CONFIG>(OID_PRIV_STA_CONFIG).HwRadioStatus, 0U);
    EXPECT_EQ(control("load nowhere").substr(0, 6), "error:");

    // An absolute path, which is sent as it stands. The new address must be visible without a
    // re-plug.
    const auto withCard = registry.folder() / "with-card.json";
    std::ofstream(withCard) << R"({"networks":[],"card":{"mac":"02-00-5E-AA-BB-CC","eepromVersion":"00000210"}})";
    EXPECT_EQ(control("load " + withCard.string()).substr(0, 2), "ok");
    EXPECT_EQ((queryRecord<std::array<UCHAR, 6>>(OID_802_3_CURRENT_ADDRESS)),
              (std::array<UCHAR, 6>{0x02, 0x00, 0x5E, 0xAA, 0xBB, 0xCC}));
}

TEST_F(Daemon, SecondDaemonOnTheSameFolderIsRefusedAndTheFirstKeepsServing) {
    auto [pid, out] = spawn({QW_EMULATORD_PATH, "--registry", registry.folder().string(), "demo"});
    ASSERT_GT(pid, 0);
    // The second daemon must end by itself: nothing signals it, and this wait has no limit.
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out);
    // A normal exit with an error code is required; death by a signal would not pass as a refusal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
    EXPECT_TRUE(query(OID_GEN_MEDIA_CONNECT_STATUS, 4).ok);
    EXPECT_EQ(control("status").substr(0, 2), "ok");
}

TEST_F(Daemon, SecondStartNamesTheProcessThatHoldsTheCard) {
    const std::string pid = std::to_string(daemon_);
    // The pid is printed bare, with no "ok" line before it, so a script can use the output
    // directly.
    EXPECT_EQ(control("--pid"), pid + "\n");
    const auto second = testsupport::runProgram({QW_EMULATORD_PATH, "--registry", registry.folder().string(), "demo"});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.err.find("process " + pid + " already serves"), std::string::npos) << second.err;
    EXPECT_NE(second.err.find("kill " + pid), std::string::npos) << second.err;
    // No daemon serves the instance "other", so the command fails and prints nothing that could be
    // mistaken for a pid.
    const auto nobody = testsupport::runProgram({QW_EMUCTL_PATH, "--registry", registry.folder().string(),
                                                 "--instance", "other", "--pid"});
    EXPECT_EQ(nobody.exitCode, 1);
    EXPECT_EQ(nobody.out, "");
}

TEST_F(Daemon, BadArgumentsAreRefusedWithoutACrash) {
    // One seed is not a number, the other has too many digits for a 64-bit integer; both kinds of
    // parse failure must be handled.
    for (const char* seed : {"seven", "99999999999999999999999"}) {
        auto [pid, out] = spawn({QW_EMULATORD_PATH, "--registry", registry.folder().string(), "--seed", seed, "demo"});
        ASSERT_GT(pid, 0);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(out);
        EXPECT_TRUE(WIFEXITED(status)) << seed << ": ended by a signal";
        // The fixture's daemon already holds this folder, which alone would give exit code 1. A 2
        // shows that the arguments are checked first.
        EXPECT_EQ(WEXITSTATUS(status), 2) << seed;
    }
}

TEST_F(Daemon, DaemonThatDiesIsSeenAsNoCard) {
    // Proves that the card answered before the kill, so the failure at the end can only come from
    // the daemon's death.
    ASSERT_TRUE(query(OID_GEN_MEDIA_CONNECT_STATUS, 4).ok);
    ::kill(daemon_, SIGKILL);
    int status = 0;
    ::waitpid(daemon_, &status, 0);
    // The process has been waited for, so its pid may be reused; clearing the field keeps TearDown
    // from signalling a stranger.
    daemon_ = -1;
    EXPECT_FALSE(query(OID_GEN_MEDIA_CONNECT_STATUS, 4).ok) << "a stale socket must not hang the request";
}

// The journal command answers in full even when the journal is at its limit.
TEST_F(Daemon, FullJournalIsPrintedWithinTheControlDeadline) {
    // The size is chosen to be recognised: each request should leave "in=1024" in the journal. It
    // does not matter whether the card accepts such an SSID record, since only the reply's header
    // is read.
    const std::vector<std::byte> input(1024, std::byte{0x33});
    const auto frame = iokit::encodeRequest(iokit::CallKind::Structure, OID_802_11_SSID | OID_SET_FLAG, input, 0);
    std::array<std::byte, iokit::kAnswerHeaderBytes> answer{};
    // As many requests as the journal's limit, to make the printout as long as it gets.
    const std::size_t requests = emu::CardCore::kJournalLimit;
    for (std::size_t i = 0; i < requests; ++i) {
        // One connection per request, as every client makes them.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        auto socket = iokit::connectUnix(registry.socket("card"), deadline);
        ASSERT_TRUE(socket.valid()) << i;
        ASSERT_EQ(iokit::sendAll(socket.fd(), frame, deadline), iokit::IoResult::Ok) << i;
        ASSERT_EQ(iokit::receiveAll(socket.fd(), answer, deadline), iokit::IoResult::Ok) << i;
    }
    const std::string journal = control("journal");
    ASSERT_EQ(journal.substr(0, 3), "ok\n");
    const auto lines = static_cast<std::size_t>(std::count(journal.begin(), journal.end(), '\n'));
    // Half the limit is enough here: the test is about a long printout that arrives complete, not
    // about an exact number of entries.
    EXPECT_GE(lines, emu::CardCore::kJournalLimit / 2);
    EXPECT_NE(journal.find("in=1024"), std::string::npos);
    EXPECT_EQ(journal.substr(journal.size() - 1), "\n") << "the printout ends whole";
}

// One silent client once held the control socket for a second, each after the other.
TEST_F(Daemon, ControlSocketServesClientsSideBySide) {
    const auto controlSocket = emu::controlSocketPath(registry.folder(), "card");
    // Holds the sockets open until the test ends; without it each client would hang up at the end
    // of its round.
    std::vector<iokit::UnixSocket> silent;
    // Served one after another at a second each, 40 silent clients would keep the status command
    // waiting for about 40 s.
    for (int i = 0; i < 40; ++i) {
        silent.push_back(iokit::connectUnix(controlSocket, std::chrono::steady_clock::now() + 20s));
        ASSERT_TRUE(silent.back().valid()) << i;
    }
    const auto status = testsupport::runProgram({QW_EMUCTL_PATH, "--registry", registry.folder().string(), "status"});
    EXPECT_EQ(status.exitCode, 0) << status.err;
    EXPECT_EQ(status.out.substr(0, 3), "ok\n");
}

TEST_F(Daemon, LoadOfARelativePathReadsTheCallersFile) {
    const auto callers = registry.folder() / "callers-folder";
    std::filesystem::create_directory(callers);
    std::ofstream(callers / "mine.json") << R"({"networks":[],"card":{"mac":"02-00-5E-01-02-03"}})";
    for (const std::string given : {"./mine.json", "mine.json"}) {
        // The last argument is the folder the command runs in. The daemon's own folder is a
        // different one, so the load can only succeed if the relative name is resolved before it
        // is sent.
        const auto load = testsupport::runProgram(
            {QW_EMUCTL_PATH, "--registry", registry.folder().string(), "load", given}, 30s, callers);
        EXPECT_EQ(load.exitCode, 0) << given << ": " << load.out << load.err;
        EXPECT_EQ((queryRecord<std::array<UCHAR, 6>>(OID_802_3_CURRENT_ADDRESS)),
                  (std::array<UCHAR, 6>{0x02, 0x00, 0x5E, 0x01, 0x02, 0x03}));
        ASSERT_EQ(control("load demo").substr(0, 2), "ok") << "a shipped name stays a name";
    }
}

// A FIFO once blocked the control loop for ever (and with it SIGTERM), and
// /dev/zero grew the daemon without bound.
TEST_F(Daemon, LoadRefusesWhatIsNotARegularFileAndKeepsServing) {
    // The FIFO has no writer, so a plain open for reading would block.
    const auto fifo = registry.folder() / "env.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // An endless device only where the machine's /dev/zero is one: another
    // program may have put something else there.
    std::vector<std::string> targets = {fifo.string()};
    if (const auto zero = testsupport::ZeroDevice()) {
        targets.push_back(zero->string());
    }
    for (const std::string& target : targets) {
        const std::string reply = control("load " + target);
        EXPECT_NE(reply.find("not a regular file"), std::string::npos) << reply;
    }
    // Both sockets are tried after the refusals: the control socket by this command and the card's
    // by the query below.
    EXPECT_EQ(control("status").substr(0, 2), "ok");
    EXPECT_TRUE(query(OID_GEN_MEDIA_CONNECT_STATUS, 4).ok);
}

// A control socket that takes the command and never answers: the control
// command says so within its wait, rather than ending silently.
TEST(ControlCommandLine, SaysWhenTheControlSocketDoesNotAnswer) {
    TempRegistry registry;
    // Nothing ever accepts on this listener. The connection still succeeds through the socket's
    // backlog, so the command is sent and the client is left waiting for a reply.
    auto listener = iokit::listenUnix(emu::controlSocketPath(registry.folder(), "card"));
    ASSERT_TRUE(listener.valid());
    const auto result = testsupport::runProgram(
        {QW_EMUCTL_PATH, "--registry", registry.folder().string(), "--wait", "1", "status"});
    EXPECT_EQ(result.exitCode, 1);
    // The message belongs on standard error alone, so a caller that reads standard output does not
    // take it for a reply.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "qw7100-emuctl: no answer from the emulated card's control socket within 1 s\n");
}

}  // namespace
