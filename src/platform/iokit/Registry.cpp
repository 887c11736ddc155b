/*
 * Keeps one process-wide table of numbered handles, each standing for a port, dictionary,
 * iterator, service or connection. A caller goes from port and dictionary to an iterator, from
 * that to service handles, and from one of those to a connection that carries its driver calls.
 * Handles share ownership of what they refer to, so a dropped registration turns into an error
 * code and never a dangling pointer. One mutex guards the table, but drivers are opened and called
 * outside it.
 */
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <variant>

#include "platform/iokit/DriverService.h"
#include "platform/iokit/IOKit.h"

namespace iokit {

// Shared by the registration, iterators, service handles and connections, so it outlives the
// registration. The driver calls read `registered` after giving up the lock, hence the atomic; the
// fault fields are touched only under the registry mutex.
struct ServiceState {
    std::string className;
    std::shared_ptr<DriverService> service;
    std::atomic<bool> registered{true};
    bool refuseOpen = false;
    std::map<std::uint32_t, kern_return_t> failures;
    std::map<std::uint32_t, std::uint32_t> shortAnswers;
};

namespace {

// Above 0xFFFFFFF0, the highest handle `add` gives out, so the task can't be mistaken for a
// handle.
constexpr task_port_t kOwnTask = 0xFFFFFFFE;

struct MasterPortObject {};
struct DictionaryObject {
    std::string className;
};
// A snapshot taken by the search: services registered later do not show up in it.
struct IteratorObject {
    std::vector<std::shared_ptr<ServiceState>> services;
    std::size_t position = 0;
};
struct ServiceObject {
    std::shared_ptr<ServiceState> state;
};
// The client is shared so that a call under way keeps it alive when another thread closes the
// handle.
struct ConnectionObject {
    std::shared_ptr<ServiceState> state;
    std::shared_ptr<UserClient> client;
};

using Object = std::variant<MasterPortObject, DictionaryObject, IteratorObject, ServiceObject, ConnectionObject>;

class Registry final {
public:
    static Registry& instance() {
        static Registry registry;
        return registry;
    }

    // Recursive because a search asks the sources with the lock held, and a source may call back
    // into the registry on the same thread.
    std::recursive_mutex mutex;
    std::vector<std::shared_ptr<ServiceState>> registrations;  // in registration order
    std::vector<std::shared_ptr<ServiceSource>> sources;
    std::map<std::uint32_t, Object> handles;
    RegistryFault fault = RegistryFault::None;
    std::size_t staleReleases = 0;

    // Counts a give-back that found nothing live to give back.
    bool released(bool found) {
        if (!found) {
            ++staleReleases;
        }
        return found;
    }

    // Numbers go up by one and start again at 1 after 0xFFFFFFF0, skipping those still live. A
    // released number is thus not reused until the count has gone round, which lets a stale handle
    // be noticed instead of hitting a newer object. 0 means no handle was free.
    std::uint32_t add(Object object) {
        for (std::size_t attempts = 0; attempts < 0xFFFFFFF0U; ++attempts) {
            nextHandle_ = nextHandle_ >= 0xFFFFFFF0U ? 1 : nextHandle_ + 1;
            if (handles.find(nextHandle_) == handles.end()) {
                handles.emplace(nextHandle_, std::move(object));
                return nextHandle_;
            }
        }
        return 0;
    }

    // Null for an unknown handle and for one of another kind alike. The pointer holds until that
    // handle is removed; adding others does not move map entries.
    template <class T>
    T* find(std::uint32_t handle) {
        auto it = handles.find(handle);
        if (it == handles.end()) {
            return nullptr;
        }
        return std::get_if<T>(&it->second);
    }

    // A handle of another kind is left in place, so giving it back through the wrong call does not
    // destroy it.
    template <class T>
    bool remove(std::uint32_t handle) {
        auto it = handles.find(handle);
        if (it == handles.end() || !std::holds_alternative<T>(it->second)) {
            return false;
        }
        handles.erase(it);
        return true;
    }

private:
    std::uint32_t nextHandle_ = 0;
};

// A service found through a source is wrapped as a state of its own for the
// length of one search.
std::shared_ptr<ServiceState> sourcedState(std::string_view className, std::shared_ptr<DriverService> service) {
    // This state never joins `registrations`, so `registered` stays true and no faults can be set
    // on it: a sourced service that has gone shows only in what its own calls return.
    auto state = std::make_shared<ServiceState>();
    state->className = std::string(className);
    state->service = std::move(service);
    return state;
}

// The fault set for `selector`, else the one set for every selector.
template <class T>
std::optional<T> faultFor(const std::map<std::uint32_t, T>& faults, std::uint32_t selector) {
    // The exact selector goes first so that it overrides the general fault: with 7 set to code 2
    // and kAnySelector to code 1, selector 7 gives 2 and selector 8 gives 1.
    for (std::uint32_t key : {selector, kAnySelector}) {
        auto it = faults.find(key);
        if (it != faults.end()) {
            return it->second;
        }
    }
    return std::nullopt;
}

}  // namespace

kern_return_t IOMasterPort(mach_port_t bootstrapPort, mach_port_t* masterPort) {
    if (masterPort == nullptr || bootstrapPort != MACH_PORT_NULL) {
        return kIOReturnBadArgument;
    }
    auto& registry = Registry::instance();
    std::lock_guard lock(registry.mutex);
    if (registry.fault == RegistryFault::MasterPort) {
        *masterPort = 0;
        return kIOReturnNoResources;
    }
    *masterPort = registry.add(MasterPortObject{});
    return *masterPort != 0 ? KERN_SUCCESS : kIOReturnNoResources;
}

CFMutableDictionaryRef IOServiceMatching(const char* name) {
    if (name == nullptr) {
        return 0;
    }
    auto& registry = Registry::instance();
    std::lock_guard lock(registry.mutex);
    if (registry.fault == RegistryFault::MatchingDictionary) {
        return 0;
    }
    return registry.add(DictionaryObject{name});
}

kern_return_t IOServiceGetMatchingServices(mach_port_t masterPort, CFMutableDictionaryRef matching,
                                           io_iterator_t* existing) {
    auto& registry = Registry::instance();
    std::lock_guard lock(registry.mutex);
    std::optional<std::string> className;
    // The name is copied out because the removal below destroys the dictionary. An empty
    // `className` afterwards means the handle was no dictionary. Since the handle is consumed even
    // on failure, a later CFRelease of it counts as stale.
    if (auto* dictionary = registry.find<DictionaryObject>(matching)) {
        className = dictionary->className;
    }
    registry.remove<DictionaryObject>(matching);  // the search owns it, whatever happens next
    if (existing == nullptr || registry.find<MasterPortObject>(masterPort) == nullptr || !className) {
        return kIOReturnBadArgument;
    }
    if (registry.fault == RegistryFault::Iterator) {
        *existing = 0;
        return kIOReturnNoResources;
    }
    // Finding nothing is no error: the caller gets a valid iterator whose first step returns 0,
    // and must still release it.
    IteratorObject iterator;
    for (const auto& state : registry.registrations) {
        if (state->registered && state->className == *className) {
            iterator.services.push_back(state);
        }
    }
    // Looping over a copy lets a source add or remove sources while it is being asked without
    // upsetting the loop.
    auto sources = registry.sources;
    for (const auto& source : sources) {
        for (auto& service : source->servicesOf(*className)) {
            iterator.services.push_back(sourcedState(*className, std::move(service)));
        }
    }
    *existing = registry.add(std::move(iterator));
    return *existing != 0 ? KERN_SUCCESS : kIOReturnNoResources;
}

// Each step makes a new handle that the caller must release, separately from the iterator. 0
// stands for the end, a bad handle or no free handle. A service dropped since the search is still
// handed out; opening it then gives kIOReturnNoDevice.
io_object_t IOIteratorNext(io_iterator_t iteratorHandle) {
    auto& registry = Registry::instance();
    std::lock_guard lock(registry.mutex);
    auto* iterator = registry.find<IteratorObject>(iteratorHandle);
    if (iterator == nullptr || iterator->position >= iterator->services.size()) {
        return 0;
    }
    auto state = iterator->services[iterator->position++];
    return registry.add(ServiceObject{std::move(state)});
}

kern_return_t IOServiceOpen(io_service_t service, task_port_t owningTask, std::uint32_t type, io_connect_t* connect) {
    auto& registry = Registry::instance();
    std::shared_ptr<ServiceState> state;
    {
        std::lock_guard lock(registry.mutex);
        auto* object = registry.find<ServiceObject>(service);
        if (object == nullptr || connect == nullptr || owningTask != kOwnTask) {
            return kIOReturnBadArgument;
        }
        // Holding the state keeps the service alive through the open below, even if its handle is
        // released or its registration dropped meanwhile.
        state = object->state;
        if (!state->registered) {
            return kIOReturnNoDevice;
        }
        if (state->refuseOpen) {
            return kIOReturnNotPermitted;
        }
    }
    // The driver opens without the lock, so a slow one does not hold up other registry calls.
    std::unique_ptr<UserClient> client;
    const kern_return_t opened = state->service->open(type, client);
    // Success without a client becomes an error, so every connection in the table has a client and
    // the call functions use it without a null check.
    if (opened != KERN_SUCCESS || !client) {
        return opened != KERN_SUCCESS ? opened : kIOReturnError;
    }
    std::lock_guard lock(registry.mutex);
    *connect = registry.add(ConnectionObject{state, std::shared_ptr<UserClient>(std::move(client))});
    return *connect != 0 ? KERN_SUCCESS : kIOReturnNoResources;
}

kern_return_t IOConnectMethodStructureIStructureO(io_connect_t connect, std::uint32_t selector,
                                                  IOItemCount structureInputSize, IOByteCount* structureOutputSize,
                                                  void* inputStructure, void* outputStructure) {
    auto& registry = Registry::instance();
    std::shared_ptr<ServiceState> state;
    std::shared_ptr<UserClient> client;
    std::optional<kern_return_t> failure;
    std::optional<std::uint32_t> limit;
    {
        // Everything needed from the table is copied in this block, as the connection may be
        // closed by another thread once the lock is gone.
        std::lock_guard lock(registry.mutex);
        auto* connection = registry.find<ConnectionObject>(connect);
        if (connection == nullptr || structureOutputSize == nullptr) {
            return kIOReturnBadArgument;
        }
        if ((structureInputSize != 0 && inputStructure == nullptr) ||
            (*structureOutputSize != 0 && outputStructure == nullptr)) {
            return kIOReturnBadArgument;
        }
        state = connection->state;
        client = connection->client;
        // Faults are set under the lock, so they are read under it too.
        failure = faultFor(state->failures, selector);
        limit = faultFor(state->shortAnswers, selector);
    }
    // A service that is gone comes before any set fault, and both answer without reaching the
    // driver. A short-answer limit, by contrast, still lets the driver do its work and only cuts
    // the result.
    if (!state->registered) {
        *structureOutputSize = 0;
        return kIOReturnNoDevice;
    }
    if (failure) {
        *structureOutputSize = 0;
        return *failure;
    }

    // The request is copied out before the driver writes, since input and output
    // are the same buffer; the answer is copied back only up to the capacity.
    const std::uint32_t capacity = std::min(*structureOutputSize, structureInputSize);
    // With 16 bytes sent and an output size of 64, the capacity is 16. If the driver then reports
    // 20 written, that is cut to 16, and a limit of 8 leaves 8 bytes to copy back.
    std::vector<std::byte> input(structureInputSize);
    if (structureInputSize != 0) {
        std::memcpy(input.data(), inputStructure, structureInputSize);
    }
    std::vector<std::byte> answer(capacity);
    std::uint32_t written = 0;
    const kern_return_t result = client->callStructureMethod(selector, input, answer, written);
    // Without this cut, a driver that reports more than it was given room for would make the copy
    // below read past the end of `answer`.
    written = std::min(written, capacity);
    if (limit) {
        written = std::min(written, *limit);
    }
    if (written != 0) {
        std::memcpy(outputStructure, answer.data(), written);
    }
    *structureOutputSize = written;
    // Bytes and size are handed back whatever the result, so a failing call can still carry an
    // answer.
    return result;
}

// Calls here carry a selector and nothing else: any non-zero count is refused. Selector faults are
// not looked up, so they affect structure calls only.
kern_return_t IOConnectMethodScalarIScalarO(io_connect_t connect, std::uint32_t selector, IOItemCount scalarInputCount,
                                            IOItemCount scalarOutputCount) {
    auto& registry = Registry::instance();
    std::shared_ptr<ServiceState> state;
    std::shared_ptr<UserClient> client;
    {
        std::lock_guard lock(registry.mutex);
        auto* connection = registry.find<ConnectionObject>(connect);
        if (connection == nullptr || scalarInputCount != 0 || scalarOutputCount != 0) {
            return kIOReturnBadArgument;
        }
        state = connection->state;
        client = connection->client;
    }
    if (!state->registered) {
        return kIOReturnNoDevice;
    }
    return client->callScalarMethod(selector);
}

kern_return_t IOServiceClose(io_connect_t connect) {
    auto& registry = Registry::instance();
    std::lock_guard lock(registry.mutex);
    // Frees the handle only; a call already in the driver holds its own reference to the client
    // and runs to its end.
    return registry.released(registry.remove<ConnectionObject>(connect)) ? KERN_SUCCESS : kIOReturnBadArgument;
}

kern_return_t IOObjectRelease(io_object_t object) {
    auto& registry = Registry::instance();
    std::lock_guard lock(registry.mutex);
    // A handle has one kind, so at most one of the two removals succeeds. Connections,
    // dictionaries and ports are refused here and count as stale.
    const bool found = registry.remove<ServiceObject>(object) || registry.remove<IteratorObject>(object);
    return registry.released(found) ? KERN_SUCCESS : kIOReturnBadArgument;
}

kern_return_t mach_port_deallocate(task_port_t task, mach_port_t name) {
    auto& registry = Registry::instance();
    std::lock_guard lock(registry.mutex);
    // A wrong task is turned away before the count, so it does not show up as a stale release.
    if (task != kOwnTask) {
        return kIOReturnBadArgument;
    }
    return registry.released(registry.remove<MasterPortObject>(name)) ? KERN_SUCCESS : kIOReturnBadArgument;
}

void CFRelease(CFTypeRef object) {
    auto& registry = Registry::instance();
    std::lock_guard lock(registry.mutex);
    // There is no result to return, so the stale count is the only trace of a bad release.
    // Releasing 0 counts too, as 0 is never in the table.
    registry.released(registry.remove<DictionaryObject>(object));
}

task_port_t mach_task_self() { return kOwnTask; }

std::size_t liveHandleCount() {
    auto& registry = Registry::instance();
    std::lock_guard lock(registry.mutex);
    return registry.handles.size();
}

void setRegistryFault(RegistryFault fault) {
    auto& registry = Registry::instance();
    std::lock_guard lock(registry.mutex);
    registry.fault = fault;
}

std::size_t staleReleaseCount() {
    auto& registry = Registry::instance();
    std::lock_guard lock(registry.mutex);
    return registry.staleReleases;
}

void addServiceSource(std::shared_ptr<ServiceSource> source) {
    auto& registry = Registry::instance();
    std::lock_guard lock(registry.mutex);
    registry.sources.push_back(std::move(source));
}

void removeServiceSource(const std::shared_ptr<ServiceSource>& source) {
    auto& registry = Registry::instance();
    std::lock_guard lock(registry.mutex);
    // Removes every entry for this source, so one added twice is gone after a single call.
    std::erase(registry.sources, source);
}

ServiceRegistration::ServiceRegistration(std::string className, std::shared_ptr<DriverService> service)
    : state_(std::make_shared<ServiceState>()) {
    // The state is filled in before it joins the list, since a search on another thread can find
    // it from then on.
    state_->className = std::move(className);
    state_->service = std::move(service);
    auto& registry = Registry::instance();
    std::lock_guard lock(registry.mutex);
    registry.registrations.push_back(state_);
}

ServiceRegistration::~ServiceRegistration() {
    // A moved-from registration has no state and must not unregister the one that took it over.
    if (!state_) {
        return;
    }
    auto& registry = Registry::instance();
    std::lock_guard lock(registry.mutex);
    // Handles and connections still hold the state after the erase below, and this flag is how
    // they learn that the service is gone.
    state_->registered = false;
    std::erase(registry.registrations, state_);
}

ServiceRegistration::ServiceRegistration(ServiceRegistration&& other) noexcept : state_(std::move(other.state_)) {}

ServiceRegistration& ServiceRegistration::operator=(ServiceRegistration&& other) noexcept {
    // Without this check, moving an object onto itself would unregister its own service.
    if (this != &other) {
        // Takes over the old state, and its destructor unregisters that service at the end of this
        // block.
        ServiceRegistration dropped(std::move(*this));
        state_ = std::move(other.state_);
    }
    return *this;
}

void ServiceRegistration::failSelector(std::uint32_t selector, kern_return_t code) {
    std::lock_guard lock(Registry::instance().mutex);
    // Connections already open share this state, so the fault reaches their next call. A second
    // call for the same selector replaces the code. As in the other fault setters, the
    // registration must not have been moved from.
    state_->failures[selector] = code;
}

void ServiceRegistration::answerShort(std::uint32_t selector, std::uint32_t bytes) {
    std::lock_guard lock(Registry::instance().mutex);
    // With 0 bytes the driver is still called and its result returned, but with an empty answer.
    state_->shortAnswers[selector] = bytes;
}

void ServiceRegistration::refuseOpen(bool refuse) {
    std::lock_guard lock(Registry::instance().mutex);
    // Looked at only when opening, so existing connections go on working.
    state_->refuseOpen = refuse;
}

void ServiceRegistration::clearFaults() {
    std::lock_guard lock(Registry::instance().mutex);
    state_->failures.clear();
    state_->shortAnswers.clear();
    state_->refuseOpen = false;
}

}  // namespace iokit
