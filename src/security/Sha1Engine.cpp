#include "security/Sha1Engine.h"

#include <atomic>

namespace sha1 {
namespace {

const EngineOps* bestAvailable() {
    const EngineOps* extensions = ShaExtensionOps();
    return extensions != nullptr ? extensions : &PortableOps();
}

// Relaxed is enough: both engines compute the same bytes, so a thread that still
// sees the previous choice gets the same answer.
std::atomic<const EngineOps*>& active() {
    static std::atomic<const EngineOps*> chosen{bestAvailable()};
    return chosen;
}

}  // namespace

bool ShaExtensionsSupported() { return ShaExtensionOps() != nullptr; }

Engine ActiveEngine() {
    return active().load(std::memory_order_relaxed) == &PortableOps() ? Engine::Portable : Engine::ShaExtensions;
}

Engine UseEngine(Engine wanted) {
    const EngineOps* ops = wanted == Engine::ShaExtensions ? bestAvailable() : &PortableOps();
    active().store(ops, std::memory_order_relaxed);
    return ActiveEngine();
}

const EngineOps& ActiveOps() { return *active().load(std::memory_order_relaxed); }

}  // namespace sha1
