/*
 * Puts a scripted driver, a recording sleeper and a log sink in place before each test, and
 * afterwards takes them out again, then checks that no task is left before resetting the shared
 * state.
 */
#include "DriverFixture.h"

#include <algorithm>

#include "joining/TaskQueue.h"
#include "platform/log/Log.h"
#include "state/SharedState.h"

namespace surveytest {

void DriverFixture::SetUp() {
    ResetSharedStateForTests();
    TaskQueue fresh;
    registration = std::make_unique<iokit::ServiceRegistration>(kDriverClassName, driver);
    seams::setSleeper(&sleeper);
    qwlog::setSinkForTests([this](std::string_view line) { lines.emplace_back(line); });
}

void DriverFixture::TearDown() {
    // The sink captures this fixture, so it must be gone before the fixture is destroyed.
    qwlog::setSinkForTests({});
    seams::setSleeper(nullptr);
    registration.reset();
    EXPECT_TRUE(TaskQueue::isEmpty()) << "a task was left in the queue";
    TaskQueue fresh;
    ResetSharedStateForTests();
}

std::vector<std::uint32_t> DriverFixture::selectors() const {
    std::vector<std::uint32_t> out;
    for (const auto& call : calls()) {
        out.push_back(call.selector);
    }
    return out;
}

bool DriverFixture::logged(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace surveytest
