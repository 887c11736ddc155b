/*
 * Makes one centred label as the page; Qt deletes it with its parent.
 */
#include "pages/advanced/AdvancedView.h"

#include <QLabel>

QWidget* createAdvancedView(QWidget* parent) {
    auto* view = new QLabel(QStringLiteral("Advanced settings"), parent);
    view->setObjectName(QStringLiteral("AdvancedView"));
    view->setAlignment(Qt::AlignCenter);
    return view;
}
