// Stand-in until the survey page is built: the pane calls these at start-up and
// at each watch tick.
#include "pages/survey/SiteSurveyController.h"

#include <QLabel>

SiteSurveyController::SiteSurveyController(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("SiteSurveyPage"));
}
SiteSurveyController::~SiteSurveyController() = default;

QWidget* SiteSurveyController::createView(QWidget* parent) {
    auto* view = new QLabel(QStringLiteral("Site Survey"), parent);
    view->setObjectName(QStringLiteral("SiteSurveyView"));
    return view;
}

void SiteSurveyController::connectOutlets(const toolkit::Nib&, QW7100Access&) {}
void SiteSurveyController::awakeFromNib() {}
void SiteSurveyController::StartSiteSurveyTimer() {}
void SiteSurveyController::StopSiteSurveyTimer() {}
void SiteSurveyController::RefreshAPList(QObject*) {}
void SiteSurveyController::ClearAPList() {}
