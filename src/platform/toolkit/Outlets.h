#pragma once
// Outlets are the widgets of the loaded window contents, found by object name.
#include <QObject>
#include <QString>

namespace toolkit {

void reportMissingOutlet(const QObject& root, const char* name);

template <class T>
T* outlet(const QObject& root, const char* name) {
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        reportMissingOutlet(root, name);
    }
    return found;
}

}  // namespace toolkit
