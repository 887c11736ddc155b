#pragma once
// The site survey page: the networks in range, the scan button, the survey
// timer with its connection probe, and joining a network.
#include <QObject>
#include <QWidget>

class QW7100Access;
namespace toolkit {
class Nib;
}

class SiteSurveyController final : public QObject {
    Q_OBJECT
public:
    explicit SiteSurveyController(QObject* parent = nullptr);  // init
    ~SiteSurveyController() override;

    // The page's widgets, built from its .ui file; the pane puts them in its tab.
    static QWidget* createView(QWidget* parent);

    // Connects the outlets from the loaded window contents; awakeFromNib follows
    // once every controller is connected.
    void connectOutlets(const toolkit::Nib& nib, QW7100Access& adapter);
    void awakeFromNib();

    void StartSiteSurveyTimer();
    void StopSiteSurveyTimer();
    void RefreshAPList(QObject* sender = nullptr);
    void ClearAPList();
};
