// Property-list files on disk: reading faults, modes, the preferences folder,
// "~", the user defaults and what another reader makes of our files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "TempHome.h"
#include "platform/prefs/ByteText.h"
#include "platform/prefs/Paths.h"
#include "platform/prefs/PropertyList.h"
#include "platform/prefs/UserDefaults.h"

namespace {

using namespace prefs;
namespace fs = std::filesystem;

unsigned ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

void WriteRaw(const fs::path& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

std::size_t FilesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class ScopedUmask final {
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t old_;
};

const Value kList(Array{Value(Dict{{DictEntry{"SSID", Value("home")}}})});

TEST(PreferenceFiles, TildeExpandsFromHome) {
    const testsupport::TempHome home;
    const std::string h = home.folder().string();
    EXPECT_EQ(ExpandTilde("~"), h);
    EXPECT_EQ(ExpandTilde("~/Library/Preferences/Profile.plist"), h + "/Library/Preferences/Profile.plist");
    EXPECT_EQ(ExpandTilde("/etc/x~"), "/etc/x~");
    EXPECT_EQ(ExpandTilde("~other/x"), "~other/x");
    EXPECT_EQ(PreferencesFolder(), h + "/Library/Preferences");
    ::setenv("HOME", (h + "/").c_str(), 1);
    EXPECT_EQ(ExpandTilde("~/a"), h + "/a");
}

TEST(PreferenceFiles, FaultyFilesReadAsNone) {
    const testsupport::TempHome home;
    const fs::path folder = home.folder();
    const std::string good = FormatPropertyList(kList);
    WriteRaw(folder / "good.plist", good);
    WriteRaw(folder / "empty.plist", "");
    WriteRaw(folder / "truncated.plist", good.substr(0, good.size() - 20));
    WriteRaw(folder / "corrupt.plist", std::string(good).replace(60, 8, "\0\xFF<&&>\0\x01", 8));
    WriteRaw(folder / "huge.plist", good + std::string(kMaxFileBytes, ' '));
    fs::create_directory(folder / "folder.plist");
    ASSERT_EQ(::mkfifo((folder / "fifo.plist").c_str(), 0600), 0);

    EXPECT_EQ(ReadPropertyList((folder / "good.plist").string()), kList);
    for (const char* name : {"missing.plist", "empty.plist", "truncated.plist", "corrupt.plist", "huge.plist",
                             "folder.plist", "fifo.plist"}) {
        EXPECT_FALSE(ReadPropertyList((folder / name).string())) << name;
    }
    EXPECT_FALSE(ReadPropertyList(""));
}

TEST(PreferenceFiles, EveryWriteLeavesAnOwnerOnlyFileAndNoTemporary) {
    const testsupport::TempHome home;
    const fs::path file = home.preferences("Profile.plist");
    {
        const ScopedUmask open(0);
        ASSERT_TRUE(WritePropertyList(file.string(), kList));
        EXPECT_EQ(ModeOf(file), 0600U);
        // The folder did not exist: it is made private whatever the umask.
        EXPECT_EQ(ModeOf(home.preferences()), 0700U);
        EXPECT_EQ(ModeOf(home.folder() / "Library"), 0700U);
    }
    {
        const ScopedUmask closed(0277);
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        ASSERT_TRUE(WritePropertyList(file.string(), Value(Array{})));
        EXPECT_EQ(ModeOf(file), 0600U);
    }
    EXPECT_EQ(ReadPropertyList(file.string()), Value(Array{}));
    EXPECT_EQ(FilesIn(home.preferences()), 1U);
}

TEST(PreferenceFiles, ExistingFolderKeepsItsMode) {
    const testsupport::TempHome home;
    fs::create_directories(home.preferences());
    ASSERT_EQ(::chmod(home.preferences().c_str(), 0755), 0);
    ASSERT_TRUE(WritePropertyList(home.preferences("x.plist").string(), kList));
    EXPECT_EQ(ModeOf(home.preferences()), 0755U);
}

TEST(PreferenceFiles, AFailedWriteSaysSoAndKeepsTheOldFile) {
    const testsupport::TempHome home;
    const fs::path file = home.preferences("Profile.plist");
    ASSERT_TRUE(WritePropertyList(file.string(), kList));
    if (::geteuid() != 0) {  // root writes into read-only folders
        ASSERT_EQ(::chmod(home.preferences().c_str(), 0500), 0);
        EXPECT_FALSE(WritePropertyList(file.string(), Value(Array{})));
        EXPECT_EQ(ReadPropertyList(file.string()), kList);
        ASSERT_EQ(::chmod(home.preferences().c_str(), 0700), 0);
    }
    EXPECT_EQ(FilesIn(home.preferences()), 1U);  // no temporary left behind
    EXPECT_FALSE(WritePropertyList((home.folder() / "no/such/folder/x.plist").string(), kList));
    // A folder in the file's place cannot be replaced.
    fs::create_directory(home.folder() / "taken.plist");
    EXPECT_FALSE(WritePropertyList((home.folder() / "taken.plist").string(), kList));
    EXPECT_EQ(FilesIn(home.folder()), 2U);  // Library and taken.plist
    // A file where the preferences folder should be.
    fs::remove_all(home.folder() / "Library");
    WriteRaw(home.folder() / "Library", "x");
    EXPECT_FALSE(WritePropertyList(file.string(), kList));
}

TEST(UserDefaults, StandardDefaultsLiveInThePreferencesFolder) {
    const testsupport::TempHome home;
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults.path(), home.preferences("com.tevaro.Tevaro7100.plist").string());
    EXPECT_EQ(defaults.objectForKey("Profiles"), nullptr);
    defaults.setObject(kList, "Profiles");
    defaults.setObject(Value("kept"), "Other");
    // Read once: changes live in memory until synchronize writes them.
    EXPECT_FALSE(fs::exists(defaults.path()));
    {
        const ScopedUmask open(0);
        ASSERT_TRUE(defaults.synchronize());
    }
    EXPECT_EQ(ModeOf(defaults.path()), 0600U);
    UserDefaults::resetStandardUserDefaults();
    UserDefaults& again = UserDefaults::standardUserDefaults();
    ASSERT_NE(again.arrayForKey("Profiles"), nullptr);
    EXPECT_EQ(Value(*again.arrayForKey("Profiles")), kList);
    EXPECT_EQ(again.arrayForKey("Other"), nullptr);  // not an array
    again.removeObjectForKey("Other");
    EXPECT_EQ(again.objectForKey("Other"), nullptr);
}

TEST(UserDefaults, AFileThatIsNotADictionaryStartsEmpty) {
    const testsupport::TempHome home;
    const fs::path file = home.folder() / "defaults.plist";
    ASSERT_TRUE(WritePropertyList(file.string(), kList));
    UserDefaults defaults(file.string());
    EXPECT_EQ(defaults.objectForKey("SSID"), nullptr);
    defaults.setObject(Value("1"), "Key");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(ReadPropertyList(file.string()), Value(Dict{{DictEntry{"Key", Value("1")}}}));
}

// Another property-list reader sees the same strings and the same key bytes.
TEST(PreferenceFiles, PythonsPlistlibReadsOurFiles) {
    if (std::system("python3 -c 'import plistlib' 2>/dev/null") != 0) {
        GTEST_SKIP() << "no python3";
    }
    const testsupport::TempHome home;
    std::vector<std::uint8_t> bytes(256);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i);
    }
    Dict record;
    record.set("Profile Name", Value("Caf\xC3\xA9 & <home>"));
    record.set("WEPKey1", Value(TextFromBytes(bytes)));
    const fs::path file = home.folder() / "p.plist";
    ASSERT_TRUE(WritePropertyList(file.string(), Value(Array{Value(record)})));
    const std::string script =
        "import plistlib,sys\n"
        "r=plistlib.load(open(sys.argv[1],'rb'))[0]\n"
        "k=bytes((ord(c)-0xE000) if ord(c)>=0xE000 else ord(c) for c in r['WEPKey1'])\n"
        "print(r['Profile Name'].encode('utf-8').hex(), k.hex())\n";
    WriteRaw(home.folder() / "read.py", script);
    FILE* pipe = ::popen(("python3 " + (home.folder() / "read.py").string() + " " + file.string()).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[2048] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    EXPECT_EQ(::pclose(pipe), 0);
    ASSERT_TRUE(got);
    std::string expected = "436166c3a92026203c686f6d653e ";
    for (std::size_t i = 0; i < 256; ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned>(i));
        expected += hex;
    }
    EXPECT_EQ(std::string(line), expected + "\n");
}

}  // namespace
