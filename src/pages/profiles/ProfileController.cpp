#include "pages/profiles/ProfileController.h"

#include <QLabel>

ProfileController::ProfileController(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("ProfilePage"));
}
ProfileController::~ProfileController() = default;

QWidget* ProfileController::createView(QWidget* parent) {
    auto* view = new QLabel(QStringLiteral("Profiles"), parent);
    view->setObjectName(QStringLiteral("ProfileView"));
    view->setAlignment(Qt::AlignCenter);
    return view;
}

void ProfileController::connectOutlets(const toolkit::Nib&, QW7100Access&) {}
void ProfileController::awakeFromNib() {}
void ProfileController::CheckProfileSettingForConnect() {}
void ProfileController::RefreshProfileList() {}
