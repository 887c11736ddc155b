#pragma once
// What every fuzzer does when an expectation fails: stop at once, so that
// libFuzzer keeps the input.
namespace fuzzcheck {

inline void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

}  // namespace fuzzcheck
