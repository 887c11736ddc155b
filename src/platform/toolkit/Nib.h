#pragma once
// The loaded window contents of the pane: the widgets of every page and dialog
// (loaded from Qt Designer .ui files) and the controllers, each found by name.
// Controllers connect their outlets from it once everything is loaded, then the
// pane runs each controller's awakeFromNib.
#include <QObject>
#include <QPointer>
#include <QString>
#include <map>
#include <vector>

#include "platform/toolkit/Outlets.h"

namespace toolkit {

class Nib final {
public:
    // A loaded top-level object (a page widget or a dialog); outlets are
    // searched among its children and itself.
    void addRoot(QObject* root);
    // A named object that is not a widget child, such as a controller.
    void addObject(const QString& name, QObject* object);

    // The object named `name`: a registered object first, then a root of that
    // name, then a child of any root. Reports and returns null when missing.
    template <class T>
    T* outlet(const char* name) const {
        T* found = qobject_cast<T*>(find(QString::fromLatin1(name)));
        if (found == nullptr) {
            reportMissingOutlet(name);
        }
        return found;
    }

private:
    QObject* find(const QString& name) const;
    static void reportMissingOutlet(const char* name);

    std::vector<QPointer<QObject>> roots_;
    std::map<QString, QPointer<QObject>> objects_;
};

}  // namespace toolkit
