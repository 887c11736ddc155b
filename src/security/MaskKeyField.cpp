#include <QLineEdit>

#include "security/SecurityRules.h"

void MaskKeyField(QLineEdit& field) {
    // Password echo mode already refuses copy, cut and dragging the text out; the
    // hints keep input methods from learning or suggesting what is typed.
    field.setEchoMode(QLineEdit::Password);
    field.setDragEnabled(false);
    field.setInputMethodHints(field.inputMethodHints() | Qt::ImhHiddenText | Qt::ImhSensitiveData |
                              Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
}
