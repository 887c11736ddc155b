#pragma once
// The one object through which every request reaches the card's driver. It
// keeps nothing open between requests: each one searches the registry for the
// service, opens a user-client connection, sends the request and closes it all
// again, so a card pulled out or put back between two requests is seen by the
// second.
#include <cstddef>
#include <span>

#include "records/DriverRecords.h"
#include "records/RecordIo.h"
#include "platform/iokit/IOKit.h"

inline constexpr const char* kDriverClassName = "CardBusWirelessDriver";

class QW7100Access final {
public:
    QW7100Access();  // init
    ~QW7100Access(); // dealloc
    QW7100Access(const QW7100Access&) = delete;
    QW7100Access& operator=(const QW7100Access&) = delete;

    BOOL SearchDevice();
    BOOL OpenConnectToDevice();
    void CloseConnectToDevice();

    // A query: the count word is set to the buffer length, and on return holds
    // the bytes the driver wrote. YES when the driver accepted the request.
    BOOL OidQueryInformation(ULONG OidQueryCode, void* InformationBuffer, ULONG InformationBufferLength,
                             ULONG* pBytesReturn);
    // A set: the selector carries OID_SET_FLAG; the count word's current value is
    // the output capacity. `nRetry` is accepted and not used: a set is tried once.
    BOOL OidSetInformation(ULONG OidSetCode, void* InformationBuffer, ULONG InformationBufferLength,
                           ULONG* pBytesReturn, int nRetry);

    // The same requests over a span, for callers that hold a typed buffer.
    BOOL OidQueryInformation(ULONG OidQueryCode, std::span<std::byte> buffer, ULONG* pBytesReturn);
    BOOL OidSetInformation(ULONG OidSetCode, std::span<std::byte> buffer, ULONG* pBytesReturn, int nRetry);

    template <DriverRecord T>
    BOOL QueryRecord(ULONG oid, T& record, ULONG* pBytesReturn) {
        return OidQueryInformation(oid, recordBytes(record), pBytesReturn);
    }
    template <DriverRecord T>
    BOOL SetRecord(ULONG oid, T& record, ULONG* pBytesReturn) {
        return OidSetInformation(oid, recordBytes(record), pBytesReturn, 3);
    }

    // Card start-up and capability checks.
    BOOL InitCard();
    void CheckPhyMode();

    // Scanning and the joined scan list in G_pBssidList.
    void RescanBssidList();
    void QueryBssidList();
    static unsigned ConvertRssiToSignalQuality(LONG RSSI);
    // The same conversion without the entry line, for pictures drawn from a
    // list that the pages have already logged.
    static unsigned SignalQualityOfRssi(LONG RSSI);

    // The seven handles, for tests that prove nothing is left open.
    struct Handles {
        iokit::mach_port_t masterPort;
        iokit::CFMutableDictionaryRef devicesMatch;
        iokit::io_iterator_t iter;
        iokit::io_object_t device;
        iokit::io_service_t currentDevice;
        iokit::io_service_t dataService;
        iokit::io_connect_t dataPort;
    };
    Handles handles() const;

private:
    enum class CountWord { SetToBufferLength, AsGiven };
    BOOL Request(ULONG selector, std::span<std::byte> buffer, ULONG* pBytesReturn, CountWord countWord);

    iokit::mach_port_t masterPort = 0;
    iokit::CFMutableDictionaryRef devicesMatch = 0;
    iokit::io_iterator_t iter = 0;
    iokit::io_object_t device = 0;
    iokit::io_service_t currentDevice = 0;
    iokit::io_service_t dataService = 0;
    iokit::io_connect_t dataPort = 0;
};
