#pragma once
// The scan wait as a person sees it: the window stays painted and shows a busy
// cursor, while no user input, no action and no pane timer runs.
#include "platform/seams/Sleeper.h"

namespace toolkit {

class BusyScanWait final : public seams::Sleeper {
public:
    void sleepFor(std::chrono::milliseconds duration) override;
};

void installBusyScanWait();

}  // namespace toolkit
