#pragma once
// The pane's main controller: brings the adapter up when the pane opens and
// watches every two seconds whether it is still there, bringing it up again
// when it comes back.
#include "records/NdisTypes.h"
#include "platform/toolkit/PaneTimer.h"
#include "shell/DeviceWatch.h"

#include <QObject>
#include <QPointer>
#include <optional>

class QTabWidget;
class QWidget;
class QW7100Access;
class SiteSurveyController;
class ProfileController;
namespace toolkit {
class Nib;
}

class Tevaro7100Controller final : public QObject {
    Q_OBJECT
public:
    explicit Tevaro7100Controller(QObject* parent = nullptr); // init
    ~Tevaro7100Controller() override;

    void connectOutlets(const toolkit::Nib& nib, QW7100Access& adapter);
    // The start-up; the watch timer runs from here on.
    void awakeFromNib();
    void OnTimer();
    BOOL IsDeviceDriverExist();

    toolkit::PaneTimer& watchTimer() { return timer_; }

private:
    QW7100Access* Adapter = nullptr;
    QPointer<QWidget> EnvSetting;
    QPointer<QTabWidget> TabView;
    QPointer<SiteSurveyController> SiteSurveyPage;
    QPointer<QObject> AboutPage;
    QPointer<ProfileController> ProfilePage;

    std::optional<DeviceWatch> watch_;
    toolkit::PaneTimer timer_;
};
