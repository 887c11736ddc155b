// The driver's information file is written without following a link planted
// where it or its temporary file go.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdlib.h>

#include "emulator/DriverInfoFile.h"
#include "platform/prefs/PropertyList.h"

namespace {

// Installs the driver's property list into a temporary root where the final path and a temporary
// name beside it are already symbolic links to a file with known text. The one test then checks
// that the linked file keeps its text, that the final path is no longer a link, and that the list
// parses with the version asked for.
std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DriverInfoFile, LinksPlantedBesideItAreReplacedNotFollowed) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qw-driver-info-XXXXXX").string();
    // mkdtemp fills in the six X characters in place, so it needs the string's own writable
    // buffer.
    const std::filesystem::path root = ::mkdtemp(pattern.data());
    const auto path = emu::driverInfoPath(root);
    std::filesystem::create_directories(path.parent_path());
    const auto victim = root / "victim";
    std::ofstream(victim) << "precious";
    std::filesystem::create_symlink(victim, path.parent_path() / "Info.plist.tmp");
    std::filesystem::create_symlink(victim, path);

    ASSERT_TRUE(emu::installDriverInfo(root, "9.8.7"));
    EXPECT_EQ(contentsOf(victim), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    const auto read = prefs::ReadPropertyList(path.string());
    ASSERT_TRUE(read.has_value());
    ASSERT_NE(read->asDict(), nullptr);
    const std::string* version = read->asDict()->findString("CFBundleShortVersionString");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(*version, "9.8.7");

    ASSERT_TRUE(emu::installDriverInfo(root));  // once more, over the file it wrote
    // This install names no version, so kDriverVersion must now be in the text.
    EXPECT_NE(contentsOf(path).find(std::string(emu::kDriverVersion)), std::string::npos);
    std::filesystem::remove_all(root);
}

}  // namespace
