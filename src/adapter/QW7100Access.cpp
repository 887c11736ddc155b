/*
 * Turns a query or a set into one I/O Kit structure call on the card's driver. The pointer
 * overloads check their buffer and pass it on as a span; the span overloads refuse a null count
 * word, pick the selector and the count rule, and end in Request. Request runs SearchDevice,
 * OpenConnectToDevice, the driver calls and CloseConnectToDevice in that order. The steps share
 * the handle members, where zero means nothing is held, so closing works after a step that failed
 * halfway.
 */
#include "adapter/AccessLogName.h"
#include "adapter/QW7100Access.h"

#include "records/Oids.h"
#include "platform/log/Log.h"

using namespace iokit;

namespace {
constexpr std::uint32_t kDriverScalarMethod = 1;
}  // namespace

QW7100Access::QW7100Access() { qwlog::entry(kAccessLogName, "init"); }

// Closing again after a finished request does nothing, since the handles are already zero. It
// matters when SearchDevice or OpenConnectToDevice was called directly and left handles open.
QW7100Access::~QW7100Access() {
    qwlog::entry(kAccessLogName, "dealloc");
    CloseConnectToDevice();
}

QW7100Access::Handles QW7100Access::handles() const {
    return {masterPort, devicesMatch, iter, device, currentDevice, dataService, dataPort};
}

// The handles are overwritten here without being released, so an earlier search must have been
// ended with CloseConnectToDevice. On success the iterator, the master port and the found service
// stay held until that call.
BOOL QW7100Access::SearchDevice() {
    qwlog::entry(kAccessLogName, "SearchDevice");
    masterPort = 0;
    devicesMatch = 0;
    iter = 0;
    device = 0;
    currentDevice = 0;

    if (IOMasterPort(MACH_PORT_NULL, &masterPort) != KERN_SUCCESS) {
        masterPort = 0;
        qwlog::debug(qwlog::Kind::Failure, {kAccessLogName, "SearchDevice", "Couldn't create a master IOKit Port."});
        return NO;
    }

    devicesMatch = IOServiceMatching(kDriverClassName);
    if (devicesMatch == 0) {
        QW_DEBUG_LINE(qwlog::Kind::Info, kAccessLogName, "SearchDevice",
                      qwlog::format("Can't create a '%s' matching dictionary.", kDriverClassName));
        return NO;
    }

    // The search uses up the reference to the matching dictionary even when it fails. That is why
    // the member is cleared before the result is looked at: CloseConnectToDevice would otherwise
    // release it a second time.
    const kern_return_t searched = IOServiceGetMatchingServices(masterPort, devicesMatch, &iter);
    devicesMatch = 0;  // the search owns it now
    if (searched != KERN_SUCCESS) {
        iter = 0;
        if (masterPort != 0) {
            mach_port_deallocate(mach_task_self(), masterPort);
            masterPort = 0;
        }
        qwlog::debug(qwlog::Kind::Failure, {kAccessLogName, "SearchDevice", "Can't create a Service iterator."});
        return NO;
    }

    int iterations = 0;
    // The last match wins: with two services, the first is released when the second arrives. The
    // loop ends with device at zero, so the kept service is held through currentDevice and not
    // released twice.
    while ((device = IOIteratorNext(iter)) != 0) {
        ++iterations;
        if (currentDevice != 0) {
            qwlog::debug(qwlog::Kind::Failure,
                         {kAccessLogName, "SearchDevice", "But we already have a device I'm confused."});
            IOObjectRelease(currentDevice);
        }
        currentDevice = device;
    }
    QW_DEBUG_LINE(qwlog::Kind::Info, kAccessLogName, "SearchDevice", qwlog::format("Iterations: %d", iterations));

    if (currentDevice != 0) {
        // This is a second name for the same reference, not a new one; CloseConnectToDevice relies
        // on that.
        dataService = currentDevice;
        return YES;
    }
    qwlog::debug(qwlog::Kind::Failure,
                 {kAccessLogName, "SearchDevice", "Couldn't find a WirelessDriver service in registry - is the card loaded?"});
    return NO;
}

// Needs the dataService that a successful SearchDevice leaves behind.
BOOL QW7100Access::OpenConnectToDevice() {
    qwlog::entry(kAccessLogName, "OpenConnectToDevice");
    if (IOServiceOpen(dataService, mach_task_self(), 0, &dataPort) != KERN_SUCCESS) {
        dataPort = 0;
        qwlog::debug(qwlog::Kind::Failure, {kAccessLogName, "SearchDevice", "Couldn't create a user client, why not?"});
        return NO;
    }
    return YES;
}

// Each handle is zeroed once it is given back, so this may be called at any stage and more than
// once.
void QW7100Access::CloseConnectToDevice() {
    qwlog::entry(kAccessLogName, "CloseConnectToDevice");
    if (iter != 0) {
        IOObjectRelease(iter);
        iter = 0;
    }
    if (devicesMatch != 0) {
        CFRelease(devicesMatch);
        devicesMatch = 0;
    }
    if (masterPort != 0) {
        mach_port_deallocate(mach_task_self(), masterPort);
        masterPort = 0;
    }
    if (device != 0) {
        IOObjectRelease(device);
        device = 0;
    }
    // Remembered before currentDevice is cleared, so that dataService can still be compared with
    // it below.
    const io_service_t releasedService = currentDevice;
    if (currentDevice != 0) {
        IOObjectRelease(currentDevice);
        currentDevice = 0;
    }
    if (dataPort != 0) {
        IOServiceClose(dataPort);
        dataPort = 0;
    }
    if (dataService != 0) {
        // The found service is released once, as currentDevice.
        if (dataService != releasedService) {
            IOObjectRelease(dataService);
        }
        dataService = 0;
    }
}

BOOL QW7100Access::Request(ULONG selector, std::span<std::byte> buffer, ULONG* pBytesReturn, CountWord countWord) {
    // A request that finds no card leaves the buffer and the count word untouched.
    if (!SearchDevice() || !OpenConnectToDevice()) {
        CloseConnectToDevice();
        return NO;
    }
    // For a query with a 4-byte buffer the count word goes in as 4, whatever the caller had left
    // there. A set keeps the caller's value.
    if (countWord == CountWord::SetToBufferLength) {
        *pBytesReturn = static_cast<ULONG>(buffer.size());
    }
    // The capacity handed to the registry never exceeds this buffer, whatever
    // stale value the caller's count word holds.
    const auto length = static_cast<IOItemCount>(buffer.size());
    // The same buffer is both input and output, so the driver's answer replaces the request bytes
    // in place.
    const kern_return_t result =
        IOConnectMethodStructureIStructureO(dataPort, selector, length, pBytesReturn, buffer.data(), buffer.data());
    // The outcome of this second call is not looked at; YES or NO comes from the structure call
    // alone. Both calls need dataPort, so the closing comes after them.
    IOConnectMethodScalarIScalarO(dataPort, kDriverScalarMethod, 0, 0);
    CloseConnectToDevice();
    return result == KERN_SUCCESS ? YES : NO;
}

BOOL QW7100Access::OidQueryInformation(ULONG OidQueryCode, std::span<std::byte> buffer, ULONG* pBytesReturn) {
    qwlog::entry(kAccessLogName, "OidQueryInformation");
    QW_DEBUG_LINE(qwlog::Kind::Info, kAccessLogName, qwlog::format("Oid = %d", static_cast<int>(OidQueryCode)));
    if (pBytesReturn == nullptr) {
        return NO;
    }
    return Request(OidQueryCode, buffer, pBytesReturn, CountWord::SetToBufferLength);
}

BOOL QW7100Access::OidSetInformation(ULONG OidSetCode, std::span<std::byte> buffer, ULONG* pBytesReturn,
                                     int /*nRetry*/) {
    qwlog::entry(kAccessLogName, "OidSetInformation");
    if (pBytesReturn == nullptr) {
        return NO;
    }
    // The flag in the selector is what tells a set from a query of the same OID, as both travel
    // through the same structure call.
    return Request(OidSetCode | OID_SET_FLAG, buffer, pBytesReturn, CountWord::AsGiven);
}

BOOL QW7100Access::OidQueryInformation(ULONG OidQueryCode, void* InformationBuffer, ULONG InformationBufferLength,
                                       ULONG* pBytesReturn) {
    // A null buffer is accepted with length 0 and becomes an empty span; with any other length it
    // is refused before the registry is searched.
    if (InformationBuffer == nullptr && InformationBufferLength != 0) {
        return NO;
    }
    return OidQueryInformation(
        OidQueryCode, std::span<std::byte>(static_cast<std::byte*>(InformationBuffer), InformationBufferLength),
        pBytesReturn);
}

BOOL QW7100Access::OidSetInformation(ULONG OidSetCode, void* InformationBuffer, ULONG InformationBufferLength,
                                     ULONG* pBytesReturn, int nRetry) {
    if (InformationBuffer == nullptr && InformationBufferLength != 0) {
        return NO;
    }
    return OidSetInformation(
        OidSetCode, std::span<std::byte>(static_cast<std::byte*>(InformationBuffer), InformationBufferLength),
        pBytesReturn, nRetry);
}
