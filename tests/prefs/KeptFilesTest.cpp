// A file in the way of a write that does not read back is set aside whole
// before the write, once, under a name that says when; and a document the
// reader would refuse is never written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TempHome.h"
#include "platform/prefs/KeptFiles.h"
#include "platform/prefs/PropertyList.h"
#include "platform/prefs/UserDefaults.h"

namespace {

using namespace prefs;
namespace fs = std::filesystem;

// 2026-12-18 05:01:02 UTC
std::time_t FixedNow() { return 1797570062; }

std::string TextOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteRaw(const fs::path& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

unsigned ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class KeptFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) {
            oldTz_ = tz;
        }
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        detail::SetKeptFileClock(FixedNow);
        (void)TakeKeptFiles();
    }
    void TearDown() override {
        detail::SetKeptFileClock(nullptr);
        (void)TakeKeptFiles();
        if (oldTz_) {
            ::setenv("TZ", oldTz_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

    const testsupport::TempHome home;
    const fs::path file = home.preferences("Profile.plist");
    const fs::path kept = home.preferences("Profile.plist.unreadable-20261218-050102");

private:
    std::optional<std::string> oldTz_;
};

const Value kList(Array{Value(Dict{{DictEntry{"SSID", Value("home")}}})});

TEST_F(KeptFiles, AnUnreadableFileIsSetAsideWholeBeforeTheFirstWriteOnly) {
    const std::string good = FormatPropertyList(kList);
    const std::pair<const char*, std::string> cases[] = {
        {"one typo", std::string(good).replace(good.find("</key>"), 6, "</kee>")},
        {"cut short", good.substr(0, good.size() / 2)},
        {"binary list of a newer program", std::string("bplist00\xD1\x01\x02", 11)},
        {"a dictionary where a list belongs", FormatPropertyList(Value(Dict{{DictEntry{"a", Value("b")}}}))},
        {"a zero reference in a key", std::string(good).replace(good.find("home"), 4, "p&#0;q")},
    };
    for (const auto& [name, contents] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all(home.preferences());
        fs::create_directories(home.preferences());
        WriteRaw(file, contents);
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        EXPECT_FALSE(ReadPropertyList(file.string()) && ReadPropertyList(file.string())->asArray());

        ASSERT_TRUE(WritePropertyList(file.string(), kList));
        EXPECT_EQ(ReadPropertyList(file.string()), kList);
        EXPECT_EQ(TextOf(kept), contents);
        EXPECT_EQ(ModeOf(kept), 0600U);
        const auto told = TakeKeptFiles();
        ASSERT_EQ(told.size(), 1U);
        EXPECT_EQ(told[0].original, file.string());
        EXPECT_EQ(told[0].keptAs, kept.string());

        // Told once: the file now reads, so the next write replaces it.
        ASSERT_TRUE(WritePropertyList(file.string(), Value(Array{})));
        EXPECT_TRUE(TakeKeptFiles().empty());
        EXPECT_EQ(TextOf(kept), contents);
    }
}

TEST_F(KeptFiles, ReadableMissingAndNonRegularFilesAreNotKept) {
    fs::create_directories(home.preferences());
    ASSERT_TRUE(WritePropertyList(file.string(), kList));
    ASSERT_TRUE(WritePropertyList(file.string(), kList));
    // A link is replaced, never followed: what it points to stays as it was.
    const fs::path target = home.folder() / "elsewhere";
    WriteRaw(target, "not a list");
    fs::remove(file);
    fs::create_symlink(target, file);
    ASSERT_TRUE(WritePropertyList(file.string(), kList));
    EXPECT_EQ(TextOf(target), "not a list");
    // An empty file holds nothing to keep.
    fs::remove(file);
    WriteRaw(file, "");
    ASSERT_TRUE(WritePropertyList(file.string(), kList));
    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    ASSERT_TRUE(WritePropertyList(file.string(), kList));
    EXPECT_EQ(ReadPropertyList(file.string()), kList);
    EXPECT_TRUE(TakeKeptFiles().empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(home.preferences()), fs::directory_iterator()), 1);
}

TEST_F(KeptFiles, TwoInTheSameSecondAreBothKept) {
    fs::create_directories(home.preferences());
    WriteRaw(file, "first");
    ASSERT_TRUE(WritePropertyList(file.string(), kList));
    WriteRaw(file, "second");
    ASSERT_TRUE(WritePropertyList(file.string(), kList));
    EXPECT_EQ(TextOf(kept), "first");
    EXPECT_EQ(TextOf(kept.string() + "-2"), "second");
    EXPECT_EQ(TakeKeptFiles().size(), 2U);
}

TEST_F(KeptFiles, TheUserDefaultsStoreIsKeptToo) {
    const fs::path store = home.preferences("com.tevaro.Tevaro7100.plist");
    fs::create_directories(home.preferences());
    const std::string broken = FormatPropertyList(Value(Dict{{DictEntry{"Profiles", kList}}})).substr(0, 200);
    WriteRaw(store, broken);
    UserDefaults::resetStandardUserDefaults();
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults.arrayForKey("Profiles"), nullptr);
    defaults.setObject(kList, "Profiles");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(TextOf(store.string() + ".unreadable-20261218-050102"), broken);
    EXPECT_EQ(TakeKeptFiles().size(), 1U);
}

// The reader and the writer agree: what is too large to read is not written,
// and the file on disk, if any, stays as it was.
TEST_F(KeptFiles, ADocumentPastTheLimitIsNotWritten) {
    fs::create_directories(home.preferences());
    ASSERT_TRUE(WritePropertyList(file.string(), kList));
    const std::string before = TextOf(file);
    {
        const Value past(Array{Value(std::string(kMaxFileBytes, 'x'))});
        EXPECT_FALSE(WritePropertyList(file.string(), past));
    }
    EXPECT_EQ(TextOf(file), before);
    EXPECT_TRUE(TakeKeptFiles().empty());
    // Just under the limit is written and reads back.
    const std::string shell = FormatPropertyList(Value(Array{Value(std::string())}));
    const Value largest(Array{Value(std::string(kMaxFileBytes - shell.size(), 'y'))});
    ASSERT_TRUE(WritePropertyList(file.string(), largest));
    EXPECT_EQ(fs::file_size(file), kMaxFileBytes);
    EXPECT_EQ(ReadPropertyList(file.string()), largest);
}

}  // namespace
