/*
 * Counts the guards alive, so with nested ones active() stays true until the last is gone.
 */
#include "platform/toolkit/ModalGuard.h"

namespace toolkit {
namespace {
int g_modalDepth = 0;
}

ModalGuard::ModalGuard() { ++g_modalDepth; }
ModalGuard::~ModalGuard() { --g_modalDepth; }
bool ModalGuard::active() { return g_modalDepth > 0; }

}  // namespace toolkit
