/*
 * Pins down the exact log lines, and their order, that the access object writes when a card is
 * present, missing, doubled or refusing, and when the registry fails. Each test registers fake
 * services, makes a request and compares the captured lines with a list. The capture sink is
 * shared by the whole process, so the fixture installs it before each test and takes it away
 * afterwards. The registry fault tests extend that fixture and also follow the handle counts.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "FakeDriver.h"
#include "records/Oids.h"
#include "adapter/QW7100Access.h"
#include "platform/iokit/DriverService.h"
#include "platform/log/Log.h"

namespace {

// Every line the access object writes, captured; with the debug switch off a
// request must write none of them.
class AccessLog : public ::testing::Test {
protected:
    void SetUp() override {
        qwlog::setSinkForTests([this](std::string_view line) { lines.emplace_back(line); });
    }
    // The sink holds `this`, so it must be gone before the fixture is destroyed.
    void TearDown() override { qwlog::setSinkForTests({}); }

    // Gives an empty list when the debug switch is off, so the same comparison then proves that
    // nothing was written.
    std::vector<std::string> expected(std::vector<std::string> debugLines) const {
        return qwlog::kDebugSwitch ? debugLines : std::vector<std::string>{};
    }

    std::vector<std::string> lines;
};

// `lines` is not cleared after construction here, so this is the one test that also sees the init
// line. The code is logged in decimal: 65812 is 0x00010114.
TEST_F(AccessLog, QueryOfAPresentCard) {
    iokit::ServiceRegistration card(kDriverClassName, std::make_shared<testsupport::FakeDriver>());
    QW7100Access access;
    std::array<std::byte, 4> buffer{};
    ULONG count = 0;
    access.OidQueryInformation(OID_GEN_MEDIA_CONNECT_STATUS, buffer, &count);
    EXPECT_EQ(lines, expected({
                         "#### QW7100Access - init ####\n",
                         "#### QW7100Access - OidQueryInformation ####\n",
                         "**** QW7100Access - Oid = 65812 ****\n",
                         "#### QW7100Access - SearchDevice ####\n",
                         "**** QW7100Access - SearchDevice - Iterations: 1 ****\n",
                         "#### QW7100Access - OpenConnectToDevice ####\n",
                         "#### QW7100Access - CloseConnectToDevice ####\n",
                     }));
}

// A set logs no line with the code, unlike a query. With no service the search fails and the open
// step is left out, but the close step still runs. With two services the search complains at the
// second one, before the line with the total, and then goes on to open.
TEST_F(AccessLog, SetWithNoCardAndWithTwoCards) {
    std::array<std::byte, 4> buffer{};
    ULONG count = 0;
    {
        QW7100Access access;
        // Drops the init line, so that the list covers the request alone.
        lines.clear();
        access.OidSetInformation(OID_802_11_DISASSOCIATE, buffer, &count, 3);
        EXPECT_EQ(lines, expected({
                             "#### QW7100Access - OidSetInformation ####\n",
                             "#### QW7100Access - SearchDevice ####\n",
                             "**** QW7100Access - SearchDevice - Iterations: 0 ****\n",
                             "!!!! QW7100Access - SearchDevice - Couldn't find a WirelessDriver service in registry - "
                             "is the card loaded? !!!!\n",
                             "#### QW7100Access - CloseConnectToDevice ####\n",
                         }));
    }
    // Both registrations live to the end of the test, so the search meets two matching services.
    iokit::ServiceRegistration first(kDriverClassName, std::make_shared<testsupport::FakeDriver>());
    iokit::ServiceRegistration second(kDriverClassName, std::make_shared<testsupport::FakeDriver>());
    QW7100Access access;
    lines.clear();
    access.OidSetInformation(OID_802_11_DISASSOCIATE, buffer, &count, 3);
    EXPECT_EQ(lines, expected({
                         "#### QW7100Access - OidSetInformation ####\n",
                         "#### QW7100Access - SearchDevice ####\n",
                         "!!!! QW7100Access - SearchDevice - But we already have a device I'm confused. !!!!\n",
                         "**** QW7100Access - SearchDevice - Iterations: 2 ****\n",
                         "#### QW7100Access - OpenConnectToDevice ####\n",
                         "#### QW7100Access - CloseConnectToDevice ####\n",
                     }));
}

TEST_F(AccessLog, RefusedConnection) {
    iokit::ServiceRegistration card(kDriverClassName, std::make_shared<testsupport::FakeDriver>());
    // The service is still found by the search; only opening a connection to it fails. The close
    // step must follow all the same, to give back what the search obtained.
    card.refuseOpen(true);
    QW7100Access access;
    lines.clear();
    std::array<std::byte, 4> buffer{};
    ULONG count = 0;
    access.OidQueryInformation(OID_802_11_RSSI, buffer, &count);
    EXPECT_EQ(lines, expected({
                         "#### QW7100Access - OidQueryInformation ####\n",
                         "**** QW7100Access - Oid = 218169862 ****\n",
                         "#### QW7100Access - SearchDevice ####\n",
                         "**** QW7100Access - SearchDevice - Iterations: 1 ****\n",
                         "#### QW7100Access - OpenConnectToDevice ####\n",
                         "!!!! QW7100Access - SearchDevice - Couldn't create a user client, why not? !!!!\n",
                         "#### QW7100Access - CloseConnectToDevice ####\n",
                     }));
}

// The registry itself failing at each step of the search: the request says NO,
// leaves the buffer and count word alone, writes the step's own line and gives
// back exactly what it holds.
struct RegistryFaultCase {
    // Becomes the last part of the test's name, where googletest accepts only letters, digits and
    // underscores.
    const char* name;
    iokit::RegistryFault fault;
    // The whole line as logged, with its marks and line end.
    const char* line;
};

// Without this googletest would describe a failing case by the raw bytes of the struct. It is
// found through the argument's type, so it stays in the same namespace.
void PrintTo(const RegistryFaultCase& c, std::ostream* os) { *os << c.name; }

class RegistryFaults : public AccessLog, public ::testing::WithParamInterface<RegistryFaultCase> {
protected:
    // The fault is a setting outside the fixture and would spoil later tests, so it is cleared
    // here, where a failed check cannot skip it. Overriding hides the base version, which must be
    // called by name to remove the log sink.
    void TearDown() override {
        iokit::setRegistryFault(iokit::RegistryFault::None);
        AccessLog::TearDown();
    }
};

TEST_P(RegistryFaults, FailTheRequestWithTheirOwnLine) {
    iokit::ServiceRegistration card(kDriverClassName, std::make_shared<testsupport::FakeDriver>());
    QW7100Access access;
    lines.clear();
    // Set only after the card is registered and the object built, so that the request alone meets
    // the fault.
    iokit::setRegistryFault(GetParam().fault);
    // This counter is compared with its earlier value because it may already stand above zero; the
    // live handle count must be exactly zero.
    const std::size_t staleBefore = iokit::staleReleaseCount();
    std::array<std::byte, 4> buffer;
    // A filler that is not zero, like the 77 below, also exposes a request that merely clears its
    // outputs.
    buffer.fill(std::byte{0xAB});
    ULONG count = 77;
    EXPECT_EQ(access.OidQueryInformation(OID_GEN_MEDIA_CONNECT_STATUS, buffer, &count), NO);
    EXPECT_EQ(count, 77u);
    EXPECT_EQ(buffer, (std::array<std::byte, 4>{std::byte{0xAB}, std::byte{0xAB}, std::byte{0xAB}, std::byte{0xAB}}));
    EXPECT_EQ(iokit::liveHandleCount(), 0u);
    EXPECT_EQ(iokit::staleReleaseCount(), staleBefore);
    EXPECT_EQ(lines, expected({
                         "#### QW7100Access - OidQueryInformation ####\n",
                         "**** QW7100Access - Oid = 65812 ****\n",
                         "#### QW7100Access - SearchDevice ####\n",
                         GetParam().line,
                         "#### QW7100Access - CloseConnectToDevice ####\n",
                     }));

    // The registry back to health: the same object finds the card again.
    iokit::setRegistryFault(iokit::RegistryFault::None);
    EXPECT_EQ(access.OidQueryInformation(OID_GEN_MEDIA_CONNECT_STATUS, buffer, &count), YES);
}

// The three faults stop the search at the port, the matching dictionary and the iterator. None of
// them reaches the line with the iteration count, and none leads to an open.
INSTANTIATE_TEST_SUITE_P(
    Registry, RegistryFaults,
    ::testing::Values(
        RegistryFaultCase{"NoPort", iokit::RegistryFault::MasterPort,
                          "!!!! QW7100Access - SearchDevice - Couldn't create a master IOKit Port. !!!!\n"},
        RegistryFaultCase{
            "NoMatchingDictionary", iokit::RegistryFault::MatchingDictionary,
            "**** QW7100Access - SearchDevice - Can't create a 'CardBusWirelessDriver' matching dictionary. ****\n"},
        RegistryFaultCase{"NoIterator", iokit::RegistryFault::Iterator,
                          "!!!! QW7100Access - SearchDevice - Can't create a Service iterator. !!!!\n"}),
    [](const ::testing::TestParamInfo<RegistryFaultCase>& param) { return std::string(param.param.name); });

}  // namespace
