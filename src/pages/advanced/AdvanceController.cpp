/*
 * Keeps the page's choices in settings_ and moves them between the widgets, the adapter and the
 * settings file. Each user action updates settings_ and enables Apply and Cancel; OnApply sends
 * and saves, then showSettings puts the result back on the page and disables both buttons. The
 * radio switch stands apart: it works on the shared flag G_bRadio and acts at once. connectOutlets
 * has to come before awakeFromNib, which fills the widgets found there.
 */
#include "pages/advanced/AdvanceController.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "adapter/QW7100Access.h"
#include "pages/advanced/AdvancedApply.h"
#include "pages/advanced/AdvancedSettingsFile.h"
#include "joining/SurveyTasks.h"
#include "platform/prefs/KeptFiles.h"
#include "platform/prefs/Paths.h"
#include "platform/seams/Alert.h"
#include "platform/seams/KeptFileAlert.h"
#include "platform/toolkit/Nib.h"
#include "platform/toolkit/Outlets.h"
#include "state/SharedState.h"
#include "ui_AdvanceController.h"

namespace {

// The helpers accept null because an outlet that was not found, or a widget already destroyed,
// leaves its QPointer null.
void setEnabled(QAbstractButton* button, bool enabled) {
    if (button != nullptr) {
        button->setEnabled(enabled);
    }
}

void select(QComboBox* list, int index) {
    if (list != nullptr) {
        list->setCurrentIndex(index);  // an index the list does not hold leaves no selection
    }
}

void setChecked(QCheckBox* box, BOOL on) {
    if (box != nullptr) {
        box->setChecked(on != NO);
    }
}

// A radio mast sending: shown beside the switch while the radio is on.
QPixmap radioPicture() {
    constexpr int kSize = 32;
    QPixmap picture(kSize, kSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor green(0x2E, 0x9E, 0x44);
    painter.setPen(QPen(green, 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(16, 14), QPointF(16, 30));
    painter.setBrush(green);
    painter.drawEllipse(QPointF(16, 12), 2.5, 2.5);
    painter.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, counterclockwise from three o'clock. The arcs of
    // each ring run from 30 to 150, from 210 back to 150 and from -30 to 30, so only the lower 120
    // degrees stay open, where the mast stands. Radius 7 gives a square 14 wide with its corner at
    // (9, 5).
    for (const int radius : {7, 12}) {
        const QRectF ring(16 - radius, 12 - radius, 2 * radius, 2 * radius);
        painter.drawArc(ring, 30 * 16, 120 * 16);   // upper left and right arcs
        painter.drawArc(ring, 210 * 16, -60 * 16);
        painter.drawArc(ring, -30 * 16, 60 * 16);
    }
    return picture;
}

}  // namespace

// The records object exists from the start, so the slots can use it without a null test;
// awakeFromNib replaces it with the one for the real file.
AdvanceController::AdvanceController(QObject* parent)
    : QObject(parent), records(std::make_unique<AdvancedSettingsFile>(std::string())) {
    setObjectName(QStringLiteral("AdvancePage"));
}

AdvanceController::~AdvanceController() = default;

QWidget* AdvanceController::createView(QWidget* parent) {
    auto* view = new QWidget(parent);
    Ui::AdvanceController ui;
    ui.setupUi(view);
    ui.RadioSwitchPic->setPixmap(radioPicture());
    return view;
}

void AdvanceController::connectOutlets(const toolkit::Nib& nib, QW7100Access& adapter) {
    Adapter = &adapter;
    SiteSurveyPage = nib.outlet<QObject>("SiteSurveyPage");
    // Looked up inside this page's view: the survey page has an "Apply" and a
    // "Cancel" of its own.
    auto* view = nib.outlet<QWidget>("AdvancedView");
    // Without the view every widget pointer stays null and no signal is connected, and the methods
    // below then skip the widgets.
    if (view == nullptr) {
        return;
    }
    AdhocModeUseOFDMrate = toolkit::outlet<QCheckBox>(*view, "AdhocModeUseOFDMrate");
    BGprotection = toolkit::outlet<QComboBox>(*view, "BGprotection");
    EnableTXburst = toolkit::outlet<QCheckBox>(*view, "EnableTXburst");
    RadioSwitchPic = toolkit::outlet<QLabel>(*view, "RadioSwitchPic");
    TXrate = toolkit::outlet<QComboBox>(*view, "TXrate");
    WirelessMode = toolkit::outlet<QComboBox>(*view, "WirelessMode");
    RadioOnOff = toolkit::outlet<QPushButton>(*view, "RadioOnOff");
    Apply = toolkit::outlet<QAbstractButton>(*view, "Apply");
    Cancel = toolkit::outlet<QAbstractButton>(*view, "Cancel");

    // Only the user's own choices are actions: the page sets its lists itself
    // without calling them.
    if (WirelessMode != nullptr) {
        connect(WirelessMode, &QComboBox::activated, this, &AdvanceController::OnSelChangeWirelessMode);
    }
    if (TXrate != nullptr) {
        connect(TXrate, &QComboBox::activated, this, &AdvanceController::OnTxRate);
    }
    if (BGprotection != nullptr) {
        connect(BGprotection, &QComboBox::activated, this, &AdvanceController::OnSelBGProtection);
    }
    if (EnableTXburst != nullptr) {
        connect(EnableTXburst, &QCheckBox::clicked, this, &AdvanceController::OnTxBurst);
    }
    if (AdhocModeUseOFDMrate != nullptr) {
        connect(AdhocModeUseOFDMrate, &QCheckBox::clicked, this, &AdvanceController::OnAdHocUseOFDM);
    }
    if (Apply != nullptr) {
        connect(Apply, &QAbstractButton::clicked, this, &AdvanceController::OnApply);
    }
    if (Cancel != nullptr) {
        connect(Cancel, &QAbstractButton::clicked, this, &AdvanceController::OnCancel);
    }
    if (RadioOnOff != nullptr) {
        connect(RadioOnOff, &QAbstractButton::clicked, this, &AdvanceController::OnRadioSwitch);
        // The card start-up learns the radio state after this page woke, and a
        // card put back is started again: the switch looks again whenever it is
        // about to be drawn.
        RadioOnOff->installEventFilter(this);
    }
    view->installEventFilter(this);
}

void AdvanceController::awakeFromNib() {
    records = std::make_unique<AdvancedSettingsFile>(prefs::ExpandTilde(kAdvancedSettingsFile));
    records->Load();
    // With no saved record, settings_ keeps the defaults it was built with.
    if (records->HasRecord()) {
        settings_ = records->ReadRecord();
    }
    showSettings();
    showRadioState();
}

void AdvanceController::showSettings() {
    select(WirelessMode, settings_.nWirelessMode);
    // Setting the list from code does not emit activated, so the slot is called by hand. It has to
    // run before the rate is selected, because it rebuilds the rate list for the mode.
    OnSelChangeWirelessMode();
    select(BGprotection, settings_.nBGProtection);
    select(TXrate, settings_.nTxRate);
    setChecked(EnableTXburst, settings_.bTXBurst);
    setChecked(AdhocModeUseOFDMrate, settings_.bAdhocOfdm);
    // Must come last: the slot called above has just enabled both buttons.
    DisabledButton();
}

void AdvanceController::OnSelChangeWirelessMode() {
    if (TXrate != nullptr) {
        TXrate->clear();
    }
    const int selected = WirelessMode != nullptr ? WirelessMode->currentIndex() : -1;
    // A missing list or one without a selection counts as mode 0, so the stored mode is never
    // negative.
    settings_.nWirelessMode = selected < 0 ? 0 : selected;
    const bool bOnly = settings_.nWirelessMode == kModeB;
    const bool aOnly = settings_.nWirelessMode == kModeA;
    if (TXrate != nullptr) {
        // Adding to an empty list makes its first entry current, so the stored rate is selected
        // again after the filling.
        for (const std::string_view title : TxRateTitles(settings_.nWirelessMode)) {
            TXrate->addItem(QString::fromLatin1(title.data(), static_cast<qsizetype>(title.size())));
        }
    }
    if (BGprotection != nullptr) {
        BGprotection->setEnabled(!bOnly && !aOnly);
    }
    if (bOnly || aOnly) {
        // The protection list keeps showing its entry; the value sent is 0.
        settings_.nBGProtection = 0;
        // A rate past the end of the new list falls back to the first entry: if the last index is
        // 4, a stored 7 becomes 0 and a stored 4 stays.
        if (settings_.nTxRate > LastTxRateIndex(settings_.nWirelessMode)) {
            settings_.nTxRate = 0;
        }
    }
    select(TXrate, settings_.nTxRate);
    EnableButton();
}

void AdvanceController::OnTxRate() {
    settings_.nTxRate = TXrate != nullptr ? TXrate->currentIndex() : 0;
    EnableButton();
}

void AdvanceController::OnSelBGProtection() {
    settings_.nBGProtection = BGprotection != nullptr ? BGprotection->currentIndex() : 0;
    EnableButton();
}

void AdvanceController::OnTxBurst() {
    settings_.bTXBurst = EnableTXburst != nullptr && EnableTXburst->isChecked() ? YES : NO;
    EnableButton();
}

void AdvanceController::OnAdHocUseOFDM() {
    settings_.bAdhocOfdm = AdhocModeUseOFDMrate != nullptr && AdhocModeUseOFDMrate->isChecked() ? YES : NO;
    EnableButton();
}

void AdvanceController::OnApply() {
    // Read from the list again, because a change to a mode other than B only or A only does not
    // check the stored rate against the new list. A rate the list does not hold leaves no
    // selection, which is passed on as -1.
    settings_.nTxRate = TXrate != nullptr ? TXrate->currentIndex() : -1;
    if (Adapter != nullptr) {
        // The returned settings replace the chosen ones before the save, so the file records what
        // the apply step settled on.
        settings_ = ApplyAdvancedSettings(*Adapter, settings_);
    }
    const bool saved = records->Save(settings_);
    for (const prefs::KeptFile& kept : prefs::TakeKeptFiles()) {
        seams::runModalAlert(seams::KeptFileAlert(kept.original, kept.keptAs));
    }
    if (!saved) {
        seams::runModalAlert({"The advanced settings could not be saved.",
                              "The file \"" + records->path() + "\" could not be written."});
    }
    // What was applied may differ from what was chosen (a mode the card lacks,
    // a rate outside the mode's list): the page shows what the card now uses.
    showSettings();
}

void AdvanceController::OnCancel() {
    if (records->HasRecord()) {
        settings_ = records->ReadRecord();
    }
    showSettings();
}

// SurveyTasks is not a QObject, so the cast crosses between two bases of the page object. It gives
// null when the page is gone or does not implement SurveyTasks, and callers must test for that.
SurveyTasks* AdvanceController::surveyTasks() const { return dynamic_cast<SurveyTasks*>(SiteSurveyPage.data()); }

void AdvanceController::OnRadioSwitch() {
    // The flag is flipped first because showRadioState reads it. The survey list is rebuilt after
    // the driver has been told, and G_bRescan is raised last.
    G_bRadio = G_bRadio == NO ? YES : NO;
    showRadioState();
    if (Adapter != nullptr) {
        SendRadioState(*Adapter);
    }
    if (SurveyTasks* survey = surveyTasks()) {
        survey->RefreshSurveyList();
    }
    G_bRescan = YES;
}

void AdvanceController::showRadioState() {
    const bool on = G_bRadio != NO;
    const QString title = on ? QStringLiteral("Radio Off") : QStringLiteral("Radio On");
    // This also runs from paint events, and changing a widget there asks for another paint. The
    // title and the picture are therefore touched only when they differ from the flag.
    if (RadioOnOff != nullptr && RadioOnOff->text() != title) {
        RadioOnOff->setText(title);
    }
    // isHidden tells whether the label itself was hidden, whereas isVisible would also be false
    // while its tab is out of sight. Hidden with the radio on, or not hidden with it off, is the
    // mismatch to correct.
    if (RadioSwitchPic != nullptr && RadioSwitchPic->isHidden() == on) {
        RadioSwitchPic->setVisible(on);
    }
}

bool AdvanceController::eventFilter(QObject* watched, QEvent* event) {
    // The filter sits on both the view and the switch, so either one being shown or painted brings
    // the radio display up to date.
    if (event->type() == QEvent::Show || event->type() == QEvent::Paint) {
        showRadioState();
    }
    return QObject::eventFilter(watched, event);
}

void AdvanceController::EnableButton() {
    setEnabled(Apply, true);
    setEnabled(Cancel, true);
}

void AdvanceController::DisabledButton() {
    setEnabled(Apply, false);
    setEnabled(Cancel, false);
}
