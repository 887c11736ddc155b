#pragma once
// Marks the time an alert, a sheet or a scan wait runs. The pane's timers do not
// fire while any guard is alive, as the original run loop's timers did not fire
// during a modal loop.
namespace toolkit {

class ModalGuard final {
public:
    ModalGuard();
    ~ModalGuard();
    ModalGuard(const ModalGuard&) = delete;
    ModalGuard& operator=(const ModalGuard&) = delete;

    static bool active();
};

}  // namespace toolkit
