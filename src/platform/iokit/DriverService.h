#pragma once
// The driver side of the registry: what a service must answer, how it is
// registered in-process, and where other services (such as ones reached over a
// socket) are found.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/iokit/IOKit.h"

namespace iokit {

// One open user-client connection.
class UserClient {
public:
    virtual ~UserClient() = default;
    // `input` holds the request bytes; the answer goes into `output`, whose size
    // is the capacity; `written` says how many bytes of it were filled.
    virtual kern_return_t callStructureMethod(std::uint32_t selector, std::span<const std::byte> input,
                                              std::span<std::byte> output, std::uint32_t& written) = 0;
    virtual kern_return_t callScalarMethod(std::uint32_t selector) = 0;
};

class DriverService {
public:
    virtual ~DriverService() = default;
    virtual kern_return_t open(std::uint32_t connectionType, std::unique_ptr<UserClient>& client) = 0;
};

// Services found outside this process, asked at every search after the
// in-process registrations.
class ServiceSource {
public:
    virtual ~ServiceSource() = default;
    virtual std::vector<std::shared_ptr<DriverService>> servicesOf(std::string_view className) = 0;
};

void addServiceSource(std::shared_ptr<ServiceSource> source);
void removeServiceSource(const std::shared_ptr<ServiceSource>& source);

inline constexpr std::uint32_t kAnySelector = 0xFFFFFFFF;

// Faults of the registry itself, for tests: every search fails at that step
// (no registry port, no matching dictionary, no iterator) until set back to None.
enum class RegistryFault : std::uint8_t { None, MasterPort, MatchingDictionary, Iterator };
void setRegistryFault(RegistryFault fault);

// How many times a handle that was not live was given back (released twice, or
// never made): a caller that keeps a stale handle shows up here.
std::size_t staleReleaseCount();

struct ServiceState;

// Registers a service in-process for as long as it lives; dropping it is pulling
// the card out: the service is no longer found and open connections fail.
class ServiceRegistration final {
public:
    ServiceRegistration(std::string className, std::shared_ptr<DriverService> service);
    ~ServiceRegistration();
    ServiceRegistration(ServiceRegistration&&) noexcept;
    ServiceRegistration& operator=(ServiceRegistration&&) noexcept;
    ServiceRegistration(const ServiceRegistration&) = delete;
    ServiceRegistration& operator=(const ServiceRegistration&) = delete;

    // Faults for tests. A structure call with `selector` (or any, with
    // kAnySelector) fails with `code`, or answers at most `bytes` bytes.
    void failSelector(std::uint32_t selector, kern_return_t code = kIOReturnError);
    void answerShort(std::uint32_t selector, std::uint32_t bytes);
    void refuseOpen(bool refuse);
    void clearFaults();

private:
    std::shared_ptr<ServiceState> state_;
};

}  // namespace iokit
