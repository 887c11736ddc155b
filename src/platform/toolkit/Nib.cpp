/*
 * Finds objects by name among registered objects and loaded roots. They are held by guarded
 * pointers and not owned, so one deleted elsewhere is passed over.
 */
#include "platform/toolkit/Nib.h"

#include "platform/log/Log.h"

namespace toolkit {

void Nib::addRoot(QObject* root) { roots_.emplace_back(root); }

// A second object under the same name replaces the first.
void Nib::addObject(const QString& name, QObject* object) { objects_[name] = object; }

QObject* Nib::find(const QString& name) const {
    if (auto it = objects_.find(name); it != objects_.end() && it->second != nullptr) {
        return it->second.data();
    }
    for (const auto& root : roots_) {
        if (root == nullptr) {
            continue;
        }
        if (root->objectName() == name) {
            return root.data();
        }
        // Searches all descendants, not just direct children; when two roots hold the name, the
        // one added first wins.
        if (auto* child = root->findChild<QObject*>(name)) {
            return child;
        }
    }
    return nullptr;
}

void Nib::reportMissingOutlet(const char* name) {
    QW_DEBUG_LINE(qwlog::Kind::Failure, "Nib", qwlog::format("no outlet named %s", name));
}

}  // namespace toolkit
