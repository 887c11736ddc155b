/*
 * Shows a warning about an entry and takes the user back to it: the field's tab pages come forward
 * before the alert runs, and window, focus and selection follow once it returns.
 */
#include "platform/toolkit/FieldRefusal.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace toolkit {

void revealField(QWidget& field) {
    // A tab page is a child of the tab widget's stack, whose parent is the tab widget.
    for (QWidget* page = &field; page != nullptr; page = page->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
        auto* tabs = stack != nullptr ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs != nullptr && tabs->indexOf(page) >= 0) {
            tabs->setCurrentWidget(page);
        }
    }
}

void refuseField(QWidget* field, const seams::AlertText& alert) {
    // The alert may run an event loop in which the field is deleted; this pointer then becomes
    // null and the focus steps are skipped.
    QPointer<QWidget> guarded(field);
    if (guarded != nullptr) {
        revealField(*guarded);
    }
    seams::runModalAlert(alert);
    if (guarded == nullptr) {
        return;
    }
    guarded->window()->activateWindow();
    guarded->setFocus(Qt::OtherFocusReason);
    auto* line = qobject_cast<QLineEdit*>(guarded.data());
    if (auto* combo = qobject_cast<QComboBox*>(guarded.data())) {
        // Null for a combo box that is not editable, which then gets the focus without a
        // selection.
        line = combo->lineEdit();
    }
    if (line != nullptr) {
        line->selectAll();
    }
}

}  // namespace toolkit
