#pragma once
// The link status page: whether the adapter is associated and with what,
// refreshed every two seconds by its own timer.
#include "records/NdisTypes.h"
#include "pages/linkstatus/LinkStatusColumn.h"
#include "pages/linkstatus/SignalHistory.h"
#include "platform/toolkit/PaneTimer.h"

#include <functional>

#include <QObject>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;
class SignalHistoryView;
class QW7100Access;
namespace toolkit {
class Nib;
}

class CurrentWirelessNetworkController final : public QObject {
    Q_OBJECT
public:
    explicit CurrentWirelessNetworkController(QObject* parent = nullptr); // init
    ~CurrentWirelessNetworkController() override;

    // The page's widgets, built from its .ui file; the pane puts them in its tab.
    static QWidget* createView(QWidget* parent);

    void connectOutlets(const toolkit::Nib& nib, QW7100Access& adapter);
    void awakeFromNib();

    void OnTimer();

    toolkit::PaneTimer& refreshTimer() { return timer_; }
    ULONG txCount() const { return TxCount; }
    ULONG rxCount() const { return RxCount; }

    // The quality read at each refresh, and when; tests set the clock.
    const SignalHistory& signalHistory() const { return history_; }
    void setClockForTests(std::function<SignalHistory::Clock::time_point()> clock);

signals:
    // What one refresh found, once its fields are shown; the pane's status line
    // and the survey's mark of the associated network follow it.
    void refreshed(const LinkStatusColumn& column);

private:
    void show(const LinkStatusColumn& column);
    void recordSignal(const LinkStatusColumn& column);

    QPointer<QLabel> NetworkName;
    QPointer<QLabel> NetworkType;
    QPointer<QLabel> LinkState;
    QPointer<QLabel> Channel;
    QPointer<QProgressBar> SignalStrength;
    QPointer<QLabel> AttachedState;
    QPointer<QPushButton> ShowMyNetworks;
    QPointer<QLabel> BSSID;
    QW7100Access* Adapter = nullptr;
    // Read when the page loads; kept, never shown.
    ULONG TxCount = 0;
    ULONG RxCount = 0;

    QPointer<SignalHistoryView> signalHistory_;
    SignalHistory history_;
    std::function<SignalHistory::Clock::time_point()> clock_ = [] { return SignalHistory::Clock::now(); };

    toolkit::PaneTimer timer_;
};
