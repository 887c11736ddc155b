#pragma once
// The internal-consistency report: written to standard error, never aborting.
#include <functional>
#include <string>

namespace seams {

struct AssertionFailure {
    std::string method;
    std::string object;
    std::string file;
    int lineNumber = 0;
    std::string description;
};

void handleFailureInMethod(const AssertionFailure& failure);

// Tests observe every report here; an empty function removes the observer.
void setAssertionObserverForTests(std::function<void(const AssertionFailure&)> observer);

}  // namespace seams
