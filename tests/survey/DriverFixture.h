#pragma once
// A scripted driver registered as the card, the queue emptied, the scan wait
// recorded instead of slept, and every log line captured.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FakeDriver.h"
#include "adapter/QW7100Access.h"
#include "platform/iokit/DriverService.h"
#include "platform/seams/Sleeper.h"

namespace surveytest {

class RecordingSleeper final : public seams::Sleeper {
public:
    void sleepFor(std::chrono::milliseconds duration) override { waits.push_back(duration); }
    std::vector<std::chrono::milliseconds> waits;
};

class DriverFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::vector<std::uint32_t> selectors() const;
    const std::vector<testsupport::RecordedCall>& calls() const { return driver->state().calls; }
    void answer(std::uint32_t selector, std::vector<std::byte> bytes) {
        driver->state().answers[selector] = std::move(bytes);
    }
    // Lines written whatever the debug switch says, in order.
    std::vector<std::string> lines;
    bool logged(const std::string& line) const;

    std::shared_ptr<testsupport::FakeDriver> driver = std::make_shared<testsupport::FakeDriver>();
    std::unique_ptr<iokit::ServiceRegistration> registration;
    RecordingSleeper sleeper;
    QW7100Access adapter;
};

template <class T>
T decode(const std::vector<std::byte>& bytes) {
    T value{};
    EXPECT_EQ(bytes.size(), sizeof(T));
    std::memcpy(&value, bytes.data(), std::min(bytes.size(), sizeof(T)));
    return value;
}

}  // namespace surveytest
