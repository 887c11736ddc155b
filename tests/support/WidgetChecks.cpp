/*
 * Inspects live Qt widgets and reports problems as text. Most checks gather the widgets of one
 * window through widgetsOf, drop the inner parts of composite widgets, and test the rest for a
 * name, a buddy or a mnemonic. The focus checks instead press real Tab keys and watch where
 * QApplication says the focus went, so their window must be shown and active first. Problems name
 * widgets through describe, which makes object names matter in the tested windows.
 */
#include "WidgetChecks.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>

namespace widgetchecks {
namespace {

// A part of a composite widget (a combo box's field, a spin box's editor, a
// scroll bar of a list) is reached and named through its owner.
bool isInnerPart(const QWidget* widget) {
    // The climb starts at the parent, so a combo box is not a part of itself, and it stops at the
    // window, so an owner in another window does not count.
    for (const QWidget* up = widget->parentWidget(); up != nullptr && !up->isWindow(); up = up->parentWidget()) {
        if (qobject_cast<const QComboBox*>(up) != nullptr || qobject_cast<const QAbstractSpinBox*>(up) != nullptr ||
            qobject_cast<const QAbstractItemView*>(up) != nullptr || qobject_cast<const QTabBar*>(up) != nullptr) {
            return true;
        }
    }
    return false;
}

// Decides which widgets need an accessible name. A progress bar is included though it takes no
// input, since its value means little without a name.
bool isInteractive(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr || qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractItemView*>(widget) != nullptr ||
           qobject_cast<const QAbstractSlider*>(widget) != nullptr || qobject_cast<const QTabBar*>(widget) != nullptr ||
           qobject_cast<const QProgressBar*>(widget) != nullptr || qobject_cast<const QTextEdit*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr;
}

// Narrower than isInteractive: a button carries its own text, while these rely on a label beside
// them.
bool isField(const QWidget* widget) {
    return qobject_cast<const QComboBox*>(widget) != nullptr || qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
           qobject_cast<const QTextEdit*>(widget) != nullptr || qobject_cast<const QPlainTextEdit*>(widget) != nullptr;
}

// The widgets of `root` in its own window: a dialog or a pop-up list made as a
// child is a window of its own, checked as one.
QList<QWidget*> widgetsOf(const QWidget& root) {
    // findChildren does not return the root itself, so it is put in first. The cast lets callers
    // use one list type for both.
    QList<QWidget*> all{const_cast<QWidget*>(&root)};
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (widget->window() == root.window()) {
            all << widget;
        }
    }
    return all;
}

QString accessibleName(QWidget* widget) {
    // The accessibility interface can draw the name from other sources, such as a button's text,
    // so it is preferred to the plain property, which holds only what was set explicitly.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face != nullptr ? face->text(QAccessible::Name) : widget->accessibleName();
}

// The character after a lone '&', lower-cased; none when there is no mnemonic.
QChar mnemonicOf(const QString& text) {
    // The loop stops one short of the end, so a trailing '&' is ignored. In "Cut && &Paste" the
    // first pair is skipped as an escaped '&', and the next '&' gives 'p'.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (text[i + 1] == QLatin1Char('&')) {
                ++i;
                continue;
            }
            return text[i + 1].toLower();
        }
    }
    return {};
}

}  // namespace

QString describe(const QWidget* widget) {
    if (widget == nullptr) {
        return QStringLiteral("<none>");
    }
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
}

// Returns false when the window does not become active in time. Callers must look at the result,
// because key and focus checks depend on an active window.
bool activate(QWidget& window) {
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

QList<QWidget*> focusableControls(const QWidget& root) {
    QList<QWidget*> out;
    for (QWidget* widget : widgetsOf(root)) {
        // isVisible is false for everything in a window that has not been shown, so the list is
        // empty before that. A widget with a focus proxy is left out because the proxy takes the
        // focus in its place.
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) != 0 &&
            widget->focusProxy() == nullptr && !isInnerPart(widget) && !widget->isWindow()) {
            out << widget;
        }
    }
    return out;
}

QList<QWidget*> walkFocusChain(QWidget& start, bool backwards, QStringList& problems, int limit) {
    QList<QWidget*> visited;
    // Giving the focus can fail, for example in an inactive window or on a disabled widget. That
    // is reported, and an empty list is returned.
    start.setFocus(Qt::TabFocusReason);
    if (QApplication::focusWidget() != &start) {
        problems << QStringLiteral("cannot focus %1").arg(describe(&start));
        return visited;
    }
    visited << &start;
    for (int press = 0; press < limit; ++press) {
        // Each key goes to the widget that has the focus now, not to the start, so the walk
        // follows what the window does with it.
        QWidget* before = QApplication::focusWidget();
        if (backwards) {
            // Qt delivers Shift+Tab as the key Backtab with Shift held, so both are sent.
            QTest::keyClick(before, Qt::Key_Backtab, Qt::ShiftModifier);
        } else {
            QTest::keyClick(before, Qt::Key_Tab);
        }
        QWidget* now = QApplication::focusWidget();
        if (now == &start) {
            return visited;
        }
        // No focus, or focus that stayed where it was, means the key had no way onward. A loop
        // that leaves out the start is caught by the limit instead.
        if (now == nullptr || now == before) {
            problems << QStringLiteral("trap at %1").arg(describe(before));
            return visited;
        }
        visited << now;
    }
    problems << QStringLiteral("trap: the focus never came back to %1").arg(describe(&start));
    return visited;
}

QStringList focusChainProblems(const QList<QWidget*>& controls) {
    QStringList problems;
    if (controls.isEmpty()) {
        return {QStringLiteral("no controls")};
    }
    // Both directions are walked because a widget may handle Tab and Shift+Tab differently. When
    // the first control cannot take the focus, the walk returns nothing, so every control is
    // reported as not reached as well.
    for (const bool backwards : {false, true}) {
        const QList<QWidget*> visited = walkFocusChain(*controls.front(), backwards, problems);
        for (QWidget* control : controls) {
            if (!visited.contains(control)) {
                problems << QStringLiteral("%1 never reached by %2").arg(describe(control),
                                                                      backwards ? "Shift+Tab" : "Tab");
            }
        }
    }
    return problems;
}

QStringList unnamedControls(const QWidget& root) {
    QStringList out;
    for (QWidget* widget : widgetsOf(root)) {
        if (isInteractive(widget) && !isInnerPart(widget) && accessibleName(widget).trimmed().isEmpty()) {
            out << describe(widget);
        }
    }
    return out;
}

QStringList controlsWithoutBuddy(const QWidget& root) {
    QList<const QWidget*> buddies;
    // Labels are taken from the whole window, since the label of a field inside the root may stand
    // outside it.
    for (const QLabel* label : root.window()->findChildren<QLabel*>()) {
        if (label->buddy() != nullptr) {
            buddies << label->buddy();
        }
    }
    QStringList out;
    for (QWidget* widget : widgetsOf(root)) {
        if (isField(widget) && !isInnerPart(widget) && !buddies.contains(widget)) {
            out << describe(widget);
        }
    }
    return out;
}

QStringList maskedFieldsNotAnnouncedAsPasswords(const QWidget& root) {
    QStringList out;
    for (QLineEdit* field : root.findChildren<QLineEdit*>()) {
        // Any echo mode but Normal counts as masked, including one that shows nothing at all.
        if (field->echoMode() == QLineEdit::Normal || isInnerPart(field)) {
            continue;
        }
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(field);
        if (face == nullptr || !face->state().passwordEdit) {
            out << describe(field);
        }
    }
    return out;
}

QStringList mnemonicClashes(const QList<const QWidget*>& roots) {
    // Letters from all roots go into one map, so a letter used once in each of two roots is a
    // clash. The roots must not overlap, or a shared widget would clash with itself.
    QMap<QChar, QStringList> users;
    for (const QWidget* root : roots) {
        for (QWidget* widget : widgetsOf(*root)) {
            // Controls on a page not shown (another tab) answer no key.
            if (widget != root->window() && !widget->isVisibleTo(root->window())) {
                continue;
            }
            QString text;
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                text = button->text();
            } else if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && label->buddy() != nullptr) {
                text = label->text();
            } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
                text = box->title();
            } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
                // A tab bar holds several texts, so each tab is entered by itself. The text stays
                // empty, and the common step below adds nothing more for it.
                for (int i = 0; i < tabs->count(); ++i) {
                    const QChar letter = mnemonicOf(tabs->tabText(i));
                    if (!letter.isNull()) {
                        users[letter] << QStringLiteral("tab \"%1\"").arg(tabs->tabText(i));
                    }
                }
            }
            const QChar letter = mnemonicOf(text);
            if (!letter.isNull()) {
                users[letter] << describe(widget);
            }
        }
    }
    QStringList out;
    // The map is ordered by letter, which keeps the report stable. Buttons "&Add" and "&Apply"
    // both land under 'a' and give one line starting "Alt+a".
    for (auto it = users.cbegin(); it != users.cend(); ++it) {
        if (it.value().size() > 1) {
            out << QStringLiteral("Alt+%1: %2").arg(it.key(), it.value().join(QStringLiteral(", ")));
        }
    }
    return out;
}

}  // namespace widgetchecks
