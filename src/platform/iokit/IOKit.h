#pragma once
// Our stand-in for the driver registry and its user-client calls, offering the
// operations the adapter access object uses under the names it uses them by.
// Every object the caller holds is a 32-bit handle; 0 is none. The registry
// counts live handles so tests can prove that nothing was left open.
#include <cstddef>
#include <cstdint>

namespace iokit {

using kern_return_t = std::int32_t;
using mach_port_t = std::uint32_t;
using task_port_t = mach_port_t;
using io_object_t = std::uint32_t;
using io_iterator_t = io_object_t;
using io_service_t = io_object_t;
using io_connect_t = io_object_t;
using CFTypeRef = std::uint32_t;
using CFMutableDictionaryRef = CFTypeRef;
using IOItemCount = std::uint32_t;
using IOByteCount = std::uint32_t;

inline constexpr mach_port_t MACH_PORT_NULL = 0;
inline constexpr kern_return_t KERN_SUCCESS = 0;

// Results of registry and driver calls.
enum : kern_return_t {
    kIOReturnSuccess = 0,
    kIOReturnError = 1,         // the driver refused the request
    kIOReturnNoDevice = 2,      // the service is gone (card pulled out)
    kIOReturnBadArgument = 3,   // an unknown handle or a missing pointer
    kIOReturnUnsupported = 4,   // an unknown selector
    kIOReturnNotResponding = 5, // the driver did not answer in time
    kIOReturnNotPermitted = 6,  // the service may not be used by this user
    kIOReturnNoSpace = 7,       // the buffer is too small for the answer
    kIOReturnNoResources = 8,   // no handle could be made
};

kern_return_t IOMasterPort(mach_port_t bootstrapPort, mach_port_t* masterPort);
CFMutableDictionaryRef IOServiceMatching(const char* name);
// Takes over `matching` whatever the outcome.
kern_return_t IOServiceGetMatchingServices(mach_port_t masterPort, CFMutableDictionaryRef matching,
                                           io_iterator_t* existing);
io_object_t IOIteratorNext(io_iterator_t iterator);
kern_return_t IOServiceOpen(io_service_t service, task_port_t owningTask, std::uint32_t type, io_connect_t* connect);

// One structure call. `*structureOutputSize` is the output capacity on the way in
// and the bytes written on the way out. The output buffer is the caller's request
// buffer, `structureInputSize` bytes long, so the capacity never exceeds it.
kern_return_t IOConnectMethodStructureIStructureO(io_connect_t connect, std::uint32_t selector,
                                                  IOItemCount structureInputSize, IOByteCount* structureOutputSize,
                                                  void* inputStructure, void* outputStructure);
kern_return_t IOConnectMethodScalarIScalarO(io_connect_t connect, std::uint32_t selector, IOItemCount scalarInputCount,
                                            IOItemCount scalarOutputCount);

kern_return_t IOServiceClose(io_connect_t connect);
kern_return_t IOObjectRelease(io_object_t object);
kern_return_t mach_port_deallocate(task_port_t task, mach_port_t name);
void CFRelease(CFTypeRef object);
task_port_t mach_task_self();

// How many handles are live right now (ports, dictionaries, iterators,
// services and connections).
std::size_t liveHandleCount();

}  // namespace iokit
