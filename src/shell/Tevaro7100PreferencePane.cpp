/*
 * Builds the window, brings back the geometry and page of the last run, and keeps the status line
 * in step with the pages. The contents are completed once, through completeContents, which also
 * connects the status line; both contents() and awakeContents() go through it, so either may come
 * first. showAndAwake puts the waking off until the window is exposed or a fallback timer fires.
 * Events from the pages change status_ first, and showStatus then copies its text and retry offer
 * into the widgets.
 */
#include "shell/Tevaro7100PreferencePane.h"

#include "pages/linkstatus/CurrentWirelessNetworkController.h"
#include "pages/profiles/ProfileController.h"
#include "pages/survey/SiteSurveyController.h"
#include "platform/seams/Sleeper.h"
#include "platform/toolkit/PaneSettings.h"
#include "platform/toolkit/Sheets.h"
#include "shell/LinkSeenOf.h"
#include "ui_Tevaro7100PreferencePane.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QKeySequence>
#include <QSettings>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace {
constexpr std::chrono::milliseconds kLongestWaitForScreen{1000};
// These keys name entries in the stored settings; renaming one loses what earlier runs remembered
// under it.
const QString kGeometryKey = QStringLiteral("Pane/geometry");
const QString kPageKey = QStringLiteral("Pane/page");
}  // namespace

Tevaro7100PreferencePane::Tevaro7100PreferencePane(QWidget* parent, ContentsLoading loading)
    : QMainWindow(parent), ui_(std::make_unique<Ui::Tevaro7100PreferencePane>()) {
    ui_->setupUi(this);
    toolkit::setMainWindow(this);
    // A drawer starts closed: the first frame already shows the window as it
    // stays once the contents wake.
    ui_->NSdrawer->hide();
    ui_->TryAgain->hide();
    // The remembered page first: it is the one a partial loading makes.
    restoreWindowState();
    contents_ = std::make_unique<PaneContents>(*this, *ui_->TabView, loading);
    // After a whole loading the status line can be connected at once. After a partial one this
    // waits for contents() or awakeContents().
    if (contents_->loaded()) {
        completeContents();
    }
    addPageShortcuts();
}

Tevaro7100PreferencePane::~Tevaro7100PreferencePane() {
    // The watcher captures this window but is kept outside it, so it is cleared first; a later
    // scan wait would otherwise call into a destroyed pane.
    seams::setWaitWatcher({});
    // Saved here too, for a pane destroyed without being closed. The page shown is read from the
    // widgets, so they must still exist.
    rememberWindowState();
    // The controllers go before the widgets they hold as outlets.
    contents_.reset();
}

void Tevaro7100PreferencePane::closeEvent(QCloseEvent* event) {
    rememberWindowState();
    QMainWindow::closeEvent(event);
}

QString Tevaro7100PreferencePane::statusText() const { return ui_->StatusLine->text(); }

void Tevaro7100PreferencePane::showStatus() {
    ui_->StatusLine->setText(QString::fromStdString(status_.text()));
    // There is an offer only while the failed join's text is the current outcome and no scan wait
    // runs, so the button hides during a wait and can return after it.
    const auto offer = status_.retryOffer();
    ui_->TryAgain->setVisible(offer.has_value());
    if (offer) {
        ui_->TryAgain->setAccessibleDescription(
            QStringLiteral("Open the security settings for %1 again").arg(QString::fromStdString(offer->network)));
    }
}

PaneContents& Tevaro7100PreferencePane::contents() {
    completeContents();
    return *contents_;
}

void Tevaro7100PreferencePane::completeContents() {
    if (contentsComplete_) {
        return;
    }
    // Set before the loading, so a call that arrives here while completeLoading runs returns at
    // once and does not connect the signals twice.
    contentsComplete_ = true;
    contents_->completeLoading();
    // Has to follow the loading: the pages are looked up by name, and one that is not found gets
    // no connections.
    connectStatusLine();
}

void Tevaro7100PreferencePane::connectStatusLine() {
    seams::setWaitWatcher([this](bool waiting) {
        // PaneStatus counts the waits, so with two overlapping ones the earlier text returns only
        // when the second has ended.
        if (waiting) {
            status_.ScanStarted();
        } else {
            status_.ScanEnded();
        }
        showStatus();
        // The wait holds the thread; the line must be drawn before it does.
        ui_->StatusLine->repaint();
    });
    if (auto* survey = contents_->find<SiteSurveyController>("SiteSurveyPage")) {
        connect(survey, &SiteSurveyController::joinRequested, this,
                [this](const QString& network, JoinSecurity security, const QString& bssid) {
                    // The BSSID serves as the retry key, which the button below hands back to the
                    // survey page. A failed join to an open network, or one with an empty BSSID,
                    // makes no offer.
                    status_.JoinRequested(network.toStdString(), security, bssid.toStdString());
                    showStatus();
                });
        connect(survey, &SiteSurveyController::refused, this, [this](const QString& why) {
            status_.Refused(why.toStdString());
            showStatus();
        });
        connect(ui_->TryAgain, &QAbstractButton::clicked, this, [this, survey] {
            // Asked again at the click, since the offer may have lapsed after the button was last
            // updated; the click then does nothing.
            if (const auto offer = status_.retryOffer()) {
                survey->TryAgain(QString::fromStdString(offer->key));
            }
        });
    }
    if (auto* profiles = contents_->find<ProfileController>("ProfilePage")) {
        // A profile's key is typed in the profile editor, not tried again here.
        connect(profiles, &ProfileController::joinRequested, this,
                [this](const QString& network, JoinSecurity security) {
                    // The retry key keeps its empty default, which is what stops LinkRefreshed
                    // from making an offer when this join fails.
                    status_.JoinRequested(network.toStdString(), security);
                    showStatus();
                });
        connect(profiles, &ProfileController::profileNotApplied, this, [this](const QString& text) {
            status_.Refused(text.toStdString());
            showStatus();
        });
    }
    if (auto* link = contents_->find<CurrentWirelessNetworkController>("LinkStatusPage")) {
        auto* survey = contents_->find<SiteSurveyController>("SiteSurveyPage");
        connect(link, &CurrentWirelessNetworkController::refreshed, this,
                [this, survey](const LinkStatusColumn& column) {
                    // The join deadline is checked only here, not by a timer of its own. With a
                    // join requested at 0 s and refreshes at 9 s and 11 s that find no connection,
                    // the failure is reported at 11 s.
                    status_.LinkRefreshed(LinkSeenOf(column));
                    showStatus();
                    if (survey != nullptr) {
                        const bool connected = column.kind == LinkStatusColumn::Kind::Connected;
                        // In any state but Connected an empty string is passed, so a BSSID still
                        // in the column is not taken for the associated one.
                        survey->setAssociatedBssid(connected ? QString::fromStdString(column.BSSID) : QString());
                    }
                });
    }
}

void Tevaro7100PreferencePane::addPageShortcuts() {
    QTabWidget* tabs = ui_->TabView;
    const auto step = [tabs](int by) {
        const int count = tabs->count();
        if (count > 0) {
            // Adding count keeps the left side from going negative, since % in C++ keeps its sign.
            // With 5 pages, index 0 and step -1 give (0 - 1 + 5) % 5 = 4, the last page; index 4
            // and step 1 give 10 % 5 = 0. The test on count prevents a division by zero.
            tabs->setCurrentIndex((tabs->currentIndex() + by + count) % count);
        }
    };
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    connect(next, &QShortcut::activated, this, [step] { step(1); });
    // Shift+Tab arrives as Backtab from most keyboards, as Shift+Tab from some.
    auto* previous = new QShortcut(this);
    previous->setKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)});
    connect(previous, &QShortcut::activated, this, [step] { step(-1); });

    // As in other desktop programs. Closing is what the window's close button
    // does (the window's state is remembered); quitting closes every window first.
    auto* closeWindow = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    closeWindow->setObjectName(QStringLiteral("CloseWindowShortcut"));
    connect(closeWindow, &QShortcut::activated, this, &QWidget::close);
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    quit->setObjectName(QStringLiteral("QuitShortcut"));
    connect(quit, &QShortcut::activated, this, [] {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });
}

void Tevaro7100PreferencePane::restoreWindowState() {
    const auto settings = toolkit::paneSettings();
    const QByteArray geometry = settings->value(kGeometryKey).toByteArray();
    if (!geometry.isEmpty()) {
        restoreGeometry(geometry);
    }
    // The page by its name, so pages added or moved later keep their meaning.
    const QString page = settings->value(kPageKey).toString();
    if (auto* tab = page.isEmpty() ? nullptr : ui_->TabView->findChild<QWidget*>(page)) {
        // findChild searches all descendants, so the name may belong to a widget deeper inside a
        // page. indexOf gives -1 for that, and the current page stays.
        const int index = ui_->TabView->indexOf(tab);
        if (index >= 0) {
            ui_->TabView->setCurrentIndex(index);
        }
    }
}

void Tevaro7100PreferencePane::rememberWindowState() const {
    const auto settings = toolkit::paneSettings();
    settings->setValue(kGeometryKey, saveGeometry());
    // Null when the tab view has no pages; the page remembered earlier then stays in the settings.
    if (const QWidget* page = ui_->TabView->currentWidget()) {
        settings->setValue(kPageKey, page->objectName());
    }
}

void Tevaro7100PreferencePane::awakeContents() {
    // The callback is taken out before it runs, because awakeContents can come twice: from the
    // expose event and from the fallback timer.
    if (auto onScreen = std::exchange(onScreen_, {})) {
        onScreen();
    }
    completeContents();
    // Comes after the loading, so that controllers of pages left out of the first frame are woken
    // as well.
    contents_->awakeFromNib();
}

void Tevaro7100PreferencePane::showAndAwake(std::function<void()> onScreen) {
    onScreen_ = std::move(onScreen);
    show();
    QWindow* window = windowHandle();
    if (window == nullptr || window->isExposed()) {
        // Without a handle there is nothing to watch, and an exposed window may send no further
        // expose event, so the waking is queued now. It runs from the event loop, after this call
        // has returned.
        QTimer::singleShot(0, this, &Tevaro7100PreferencePane::awakeContents);
        return;
    }
    window->installEventFilter(this);
    // A window that is never exposed (started minimised, say) must not keep the
    // adapter down for good; waking twice does nothing.
    QTimer::singleShot(kLongestWaitForScreen, this, &Tevaro7100PreferencePane::awakeContents);
}

bool Tevaro7100PreferencePane::eventFilter(QObject* watched, QEvent* event) {
    auto* window = qobject_cast<QWindow*>(watched);
    if (window != nullptr && event->type() == QEvent::Expose && window->isExposed()) {
        // Removed at the first exposure, so that later ones do not queue the waking again.
        window->removeEventFilter(this);
        // Queued, so the window paints itself before the start-up holds the thread.
        QTimer::singleShot(0, this, &Tevaro7100PreferencePane::awakeContents);
    }
    return QMainWindow::eventFilter(watched, event);
}

void Tevaro7100PreferencePane::didSelect() {}

QTabWidget& Tevaro7100PreferencePane::tabView() {
    return *ui_->TabView;
}
