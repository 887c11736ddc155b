#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "FakeDriver.h"
#include "adapter/Oids.h"
#include "adapter/QW7100Access.h"
#include "platform/log/Log.h"

namespace {

// Every line the access object writes, captured; with the debug switch off a
// request must write none of them.
class AccessLog : public ::testing::Test {
protected:
    void SetUp() override {
        qwlog::setSinkForTests([this](std::string_view line) { lines.emplace_back(line); });
    }
    void TearDown() override { qwlog::setSinkForTests({}); }

    std::vector<std::string> expected(std::vector<std::string> debugLines) const {
        return qwlog::kDebugSwitch ? debugLines : std::vector<std::string>{};
    }

    std::vector<std::string> lines;
};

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

TEST_F(AccessLog, SetWithNoCardAndWithTwoCards) {
    std::array<std::byte, 4> buffer{};
    ULONG count = 0;
    {
        QW7100Access access;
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

}  // namespace
