/*
 * Drives the link status page: a timer tick reads one LinkStatusColumn from the driver, adds its
 * signal to the history, fills the widgets and emits refreshed. createView builds the widgets,
 * connectOutlets finds them by object name and stores the adapter, and awakeFromNib reads the
 * first byte counts and starts the timer. They have to run in that order, since without an adapter
 * the counts stay 0 and a tick does nothing.
 */
#include "pages/linkstatus/CurrentWirelessNetworkController.h"

#include "records/Oids.h"
#include "adapter/QW7100Access.h"
#include "pages/linkstatus/LinkStatusColumn.h"
#include "pages/linkstatus/SignalHistoryView.h"
#include "platform/log/Log.h"
#include "platform/toolkit/Nib.h"
#include "platform/toolkit/Outlets.h"
#include "ui_CurrentWirelessNetworkController.h"

#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {
constexpr std::string_view kLogName = "LinkStatusPageController";
constexpr std::chrono::milliseconds kRefreshInterval{2000};

void setText(QLabel* label, const std::string& text) {
    // The outlets are QPointers, which are null when the widget was not found or has been
    // destroyed; the rest of the page is still filled.
    if (label != nullptr) {
        label->setText(QString::fromStdString(text));
    }
}
} // namespace

// The timer's callback uses this object. timer_ is declared last and so destroyed first, before
// the history and the clock that a tick works with.
CurrentWirelessNetworkController::CurrentWirelessNetworkController(QObject* parent)
    : QObject(parent), timer_(
                           kRefreshInterval, [this] { OnTimer(); }, this) {
    setObjectName(QStringLiteral("LinkStatusPage"));
}

CurrentWirelessNetworkController::~CurrentWirelessNetworkController() = default;

QWidget* CurrentWirelessNetworkController::createView(QWidget* parent) {
    auto* view = new QWidget(parent);
    // The Ui object is just a set of pointers and may go out of scope here; the widgets belong to
    // the view.
    Ui::CurrentWirelessNetworkController ui;
    ui.setupUi(view);
    // The history goes right under the signal bar, in the same form.
    auto* form = view->findChild<QFormLayout*>(QStringLiteral("CurrentNetworkForm"));
    if (form != nullptr) {
        int row = form->rowCount();
        QFormLayout::ItemRole role{};
        // Overwrites row with the place of the signal bar: a bar in row 4 puts the history in row
        // 5 and moves the later rows down.
        form->getWidgetPosition(ui.SignalStrength, &row, &role);
        auto* caption = new QLabel(QStringLiteral("Signal History:"), view);
        caption->setObjectName(QStringLiteral("SignalHistoryCaption"));
        caption->setTextFormat(Qt::PlainText);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto* history = new SignalHistoryView(view);
        history->setObjectName(QStringLiteral("SignalHistory"));
        caption->setBuddy(history);
        form->insertRow(row + 1, caption, history);
    }
    return view;
}

void CurrentWirelessNetworkController::connectOutlets(const toolkit::Nib& nib, QW7100Access& adapter) {
    // Kept as a plain pointer and used at each tick, so the adapter has to outlive the running
    // timer. It is stored before the view is looked up, so ticks read the driver and emit
    // refreshed even when the view is not found.
    Adapter = &adapter;
    // Outlets are looked up inside this page's own view: other pages use the
    // same names (a "Channel" or "BSSID" field) for their own widgets.
    auto* view = nib.outlet<QWidget>("LinkStatusView");
    if (view == nullptr) {
        return;
    }
    NetworkName = toolkit::outlet<QLabel>(*view, "NetworkName");
    NetworkType = toolkit::outlet<QLabel>(*view, "NetworkType");
    LinkState = toolkit::outlet<QLabel>(*view, "LinkState");
    Channel = toolkit::outlet<QLabel>(*view, "Channel");
    SignalStrength = toolkit::outlet<QProgressBar>(*view, "SignalStrength");
    AttachedState = toolkit::outlet<QLabel>(*view, "AttachedState");
    ShowMyNetworks = toolkit::outlet<QPushButton>(*view, "ShowMyNetworks");
    BSSID = toolkit::outlet<QLabel>(*view, "BSSID");
    // Found by the object name that createView sets, so the two strings have to stay equal.
    signalHistory_ = toolkit::outlet<SignalHistoryView>(*view, "SignalHistory");
}

void CurrentWirelessNetworkController::setClockForTests(std::function<SignalHistory::Clock::time_point()> clock) {
    // Called at each refresh, so it must not be empty: calling an empty std::function throws.
    clock_ = std::move(clock);
}

void CurrentWirelessNetworkController::awakeFromNib() {
    qwlog::entry(kLogName, "awakeFromNib");
    // Reset first, so a missing adapter or a failed query leaves 0 and not the counts of an
    // earlier load.
    TxCount = 0;
    RxCount = 0;
    if (Adapter != nullptr) {
        QW_802_11_LINK_STATUS status{};
        ULONG count = 0;
        if (Adapter->QueryRecord(OID_PRIV_LINK_STATUS, status, &count) == YES) {
            TxCount = status.TxByteCount;
            RxCount = status.RxByteCount;
        }
    }
    if (SignalStrength != nullptr) {
        SignalStrength->setRange(0, 100); // determinate
    }
    timer_.start();
}

void CurrentWirelessNetworkController::OnTimer() {
    qwlog::entry(kLogName, "OnTimer");
    if (Adapter == nullptr) {
        return;
    }
    const LinkStatusColumn column = RefreshLinkStatus(*Adapter);
    // The history and the fields are brought up to date before refreshed is emitted, so a slot
    // connected directly can read signalHistory() and find this refresh in it.
    recordSignal(column);
    show(column);
    if (column.kind == LinkStatusColumn::Kind::Connected) {
        qwlog::entry(kLogName, "OnTimer - ending");
    }
    emit refreshed(column);
}

void CurrentWirelessNetworkController::recordSignal(const LinkStatusColumn& column) {
    const auto now = clock_();
    if (column.kind == LinkStatusColumn::Kind::Connected) {
        history_.addReading(now, column.BSSID, static_cast<int>(column.SignalStrength));
    } else {
        // Both kinds without a link carry a SignalStrength of 0. Recording a gap breaks the line,
        // where a reading of 0 would draw a drop to the bottom.
        history_.addGap(now);
    }
    if (signalHistory_ != nullptr) {
        // The view copies the lines out of the history, so it has to be given the history again
        // after each change.
        signalHistory_->setHistory(history_);
    }
}

void CurrentWirelessNetworkController::show(const LinkStatusColumn& column) {
    const auto signal = [this, &column] {
        if (SignalStrength != nullptr) {
            SignalStrength->setValue(static_cast<int>(column.SignalStrength));
        }
    };
    // The no-answer column fills the fields in an order of its own; the two
    // branches differ in order only, and that order is kept on purpose.
    switch (column.kind) {
    case LinkStatusColumn::Kind::NoAnswer:
        setText(AttachedState, column.AttachedState);
        setText(NetworkName, column.NetworkName);
        setText(NetworkType, column.NetworkType);
        setText(Channel, column.Channel);
        setText(BSSID, column.BSSID);
        signal();
        setText(LinkState, column.LinkState);
        break;
    case LinkStatusColumn::Kind::NotConnected:
    case LinkStatusColumn::Kind::Connected:
        setText(NetworkName, column.NetworkName);
        setText(NetworkType, column.NetworkType);
        setText(AttachedState, column.AttachedState);
        setText(Channel, column.Channel);
        setText(LinkState, column.LinkState);
        setText(BSSID, column.BSSID);
        signal();
        break;
    }
}
