/*
 * Builds a centred text label with the object name AboutView, owned by its parent.
 */
#include "pages/about/AboutView.h"

#include <QLabel>

QWidget* createAboutView(QWidget* parent) {
    auto* view = new QLabel(QStringLiteral("Tevaro 7100 Wireless Utility"), parent);
    view->setObjectName(QStringLiteral("AboutView"));
    view->setAlignment(Qt::AlignCenter);
    return view;
}
