#pragma once
// A private registry folder of the test's own, with socket services visible to
// the registry search and a short call timeout, undone at the end.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/iokit/DriverService.h"
#include "platform/iokit/RegistryFolder.h"
#include "platform/iokit/SocketServices.h"

namespace emutest {

class TempRegistry final {
public:
    TempRegistry() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qw-registry-test-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());  // created 0700
        iokit::setRegistryFolder(folder_);
        iokit::setSocketCallTimeout(std::chrono::milliseconds(100));
        source_ = iokit::installSocketServiceSource();
    }
    ~TempRegistry() {
        iokit::removeServiceSource(source_);
        iokit::setSocketCallTimeout(iokit::kDefaultSocketCallTimeout);
        iokit::setRegistryFolder({});
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path socket(const std::string& instance = "test") const {
        return iokit::serviceSocketPath(folder_, "CardBusWirelessDriver", instance);
    }

private:
    std::filesystem::path folder_;
    std::shared_ptr<iokit::ServiceSource> source_;
};

}  // namespace emutest
