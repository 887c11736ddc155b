/*
 * Fills one editor sheet from a blank profile, a stored one or a surveyed network, and turns its
 * widgets back into a profile record. AddInit, EditInit or AddProfile must run before the sheet is
 * shown: each loads a working copy of the profile list, refills the network names from the shared
 * scan list and resets the controls, since the window is reused and still holds the last values.
 * OK checks the input, puts the record into the copy and writes the whole list back; Cancel drops
 * the copy. Security controls and WEP keys are left to rules_, which exists only once the window
 * was found.
 */
#include "pages/profiles/ProfileEditorController.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QIntValidator>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <algorithm>

#include "records/ByteCursor.h"
#include "records/NetworkText.h"
#include "pages/profiles/ProfileStore.h"
#include "surveydata/AccessPointRows.h"
#include "surveydata/ChannelMap.h"
#include "platform/log/Log.h"
#include "platform/prefs/ByteText.h"
#include "platform/seams/Alert.h"
#include "platform/toolkit/FieldRefusal.h"
#include "platform/toolkit/Nib.h"
#include "platform/toolkit/Outlets.h"
#include "platform/toolkit/Sheets.h"
#include "security/SecretText.h"
#include "state/SharedState.h"
#include "ui_ProfileEditorWindow.h"

namespace {

// Item data under this role is the name's raw bytes; the text shown may not turn back into them.
constexpr int kSsidBytesRole = Qt::UserRole;
// Counted in bytes, not characters: 17 letters of two UTF-8 bytes each make 34 and are too long,
// though 17 ASCII letters fit.
constexpr std::size_t kMaxSsidBytes = 32;

QString displayText(const std::string& ssidBytes) { return QString::fromStdString(SsidDisplayText(ssidBytes)); }

int indexOf(const QComboBox* combo) { return combo != nullptr ? combo->currentIndex() : 0; }

std::string number(int value) { return std::to_string(value); }

std::string text(const QLineEdit* field) { return field != nullptr ? field->text().toStdString() : std::string(); }

void setChecked(QCheckBox* box, bool on) {
    if (box != nullptr) {
        box->setChecked(on);
    }
}

void clearField(QLineEdit* field) {
    if (field != nullptr) {
        field->clear();
    }
}

}  // namespace

ProfileEditorController::ProfileEditorController(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("ProfileEditor"));
}

ProfileEditorController::~ProfileEditorController() {
    qwlog::always("ProfileEditorController - dealloc \n");
}

QDialog* ProfileEditorController::createWindow(QWidget* parent) {
    auto* window = new QDialog(parent);
    Ui::ProfileEditorWindow ui;
    ui.setupUi(window);
    return window;
}

void ProfileEditorController::connectOutlets(const toolkit::Nib& nib, QW7100Access&) {
    ProfileEditorWindow = nib.outlet<QDialog>("ProfileEditorWindow");
    if (ProfileEditorWindow == nullptr) {
        return;
    }
    const QDialog& w = *ProfileEditorWindow;
    TabView = toolkit::outlet<QTabWidget>(w, "TabView");
    ProfileName = toolkit::outlet<QLineEdit>(w, "ProfileName");
    SSID = toolkit::outlet<QComboBox>(w, "SSID");
    Channel = toolkit::outlet<QComboBox>(w, "Channel");
    NetworkType = toolkit::outlet<QComboBox>(w, "NetworkType");
    PreambleType = toolkit::outlet<QComboBox>(w, "PreambleType");
    TxPower = toolkit::outlet<QComboBox>(w, "TxPower");
    PSMode = toolkit::outlet<QCheckBox>(w, "PSMode");
    CamWhenAcPower = toolkit::outlet<QCheckBox>(w, "CamWhenAcPower");
    RtsThresholdCheck = toolkit::outlet<QCheckBox>(w, "RtsThresholdCheck");
    RtsThresholdSlider = toolkit::outlet<QSlider>(w, "RtsThresholdSlider");
    RtsThresholdText = toolkit::outlet<QLineEdit>(w, "RtsThresholdText");
    FragThresholdCheck = toolkit::outlet<QCheckBox>(w, "FragThresholdCheck");
    FragThresholdSlider = toolkit::outlet<QSlider>(w, "FragThresholdSlider");
    FragThresholdText = toolkit::outlet<QLineEdit>(w, "FragThresholdText");
    rules_.emplace(SecurityOutlets::find(w));

    const SecurityOutlets& o = rules_->outlets();
    if (o.AuthenType != nullptr) {
        // activated fires only for a choice made by the user, not for setCurrentIndex. Code that
        // selects an item itself has to call the matching OnSelchange method afterwards, as
        // AddInit, EditInit and AddProfile do.
        connect(o.AuthenType, &QComboBox::activated, this, &ProfileEditorController::OnAuthType);
    }
    if (o.EncryType != nullptr) {
        connect(o.EncryType, &QComboBox::activated, this, &ProfileEditorController::OnEncryType);
    }
    if (RtsThresholdCheck != nullptr) {
        connect(RtsThresholdCheck, &QCheckBox::toggled, this, &ProfileEditorController::OnSelRTS);
    }
    if (FragThresholdCheck != nullptr) {
        connect(FragThresholdCheck, &QCheckBox::toggled, this, &ProfileEditorController::OnSelFrag);
    }
    if (RtsThresholdSlider != nullptr) {
        connect(RtsThresholdSlider, &QSlider::valueChanged, this, &ProfileEditorController::OnRtsSlider);
    }
    if (FragThresholdSlider != nullptr) {
        connect(FragThresholdSlider, &QSlider::valueChanged, this, &ProfileEditorController::OnFragSlider);
    }
    // The stored thresholds are these texts: only whole numbers in the sliders' ranges.
    if (RtsThresholdText != nullptr && RtsThresholdSlider != nullptr) {
        // The field is the validator's parent and deletes it; setValidator alone does not take
        // ownership.
        RtsThresholdText->setValidator(
            new QIntValidator(RtsThresholdSlider->minimum(), RtsThresholdSlider->maximum(), RtsThresholdText));
    }
    if (FragThresholdText != nullptr && FragThresholdSlider != nullptr) {
        FragThresholdText->setValidator(
            new QIntValidator(FragThresholdSlider->minimum(), FragThresholdSlider->maximum(), FragThresholdText));
    }
    // Each new profile starts from the thresholds the window defines.
    rtsDefault_ = thresholdOf(RtsThresholdCheck, RtsThresholdSlider, RtsThresholdText);
    // Must be read before a profile is shown, because showThreshold overwrites the same widgets.
    // Both copies are the reference that storedThreshold compares with.
    fragDefault_ = thresholdOf(FragThresholdCheck, FragThresholdSlider, FragThresholdText);
    ok_ = toolkit::outlet<QAbstractButton>(w, "ProfileEditorOK");
    if (ok_ != nullptr) {
        connect(ok_, &QAbstractButton::clicked, this, &ProfileEditorController::OnOK);
    }
    if (SSID != nullptr) {
        connect(SSID, &QComboBox::currentTextChanged, this, &ProfileEditorController::enableOK);
    }
    enableOK();
    if (auto* cancel = toolkit::outlet<QAbstractButton>(w, "ProfileEditorCancel")) {
        connect(cancel, &QAbstractButton::clicked, this, &ProfileEditorController::OnCANCEL);
    }
}

void ProfileEditorController::awakeFromNib() {
    if (!rules_) {
        return;
    }
    for (auto& material : rules_->KeyMaterial) {
        material.fill(0);
    }
    rules_->KeyLen.fill(0);
    rules_->selFlag = 0;
    rules_->OnSelchangeAuthType();
}

void ProfileEditorController::loadProfileList() { records_ = profilestore::LoadProfileList(); }

void ProfileEditorController::showFirstPage() {
    if (TabView != nullptr) {
        TabView->setCurrentIndex(0);
    }
}

void ProfileEditorController::select(QComboBox* combo, int index) {
    if (combo != nullptr) {
        // A stored value that names no item shows the first one.
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
    }
}

ProfileEditorController::Threshold ProfileEditorController::thresholdOf(const QCheckBox* check, const QSlider* slider,
                                                                       const QLineEdit* text) {
    return {check != nullptr && check->isChecked(), slider != nullptr ? slider->value() : 0,
            text != nullptr ? text->text() : QString()};
}

void ProfileEditorController::showThreshold(QCheckBox* check, QSlider* slider, QLineEdit* text,
                                            const Threshold& shown) {
    if (slider != nullptr) {
        const QSignalBlocker quiet(slider);  // the text is set as it is, not from the slider
        // setValue clamps to the slider's range, so a stored number outside it shows at the
        // nearest end while the text keeps the stored number.
        slider->setValue(shown.position);
    }
    if (text != nullptr) {
        text->setText(shown.text);
    }
    if (check != nullptr) {
        // toggled fires only when the tick changes, and its slot then enables or disables the
        // slider and the text field.
        check->setChecked(shown.inUse);
    }
}

ProfileEditorController::Threshold ProfileEditorController::storedThreshold(const std::string& value,
                                                                           const Threshold& window) {
    const QString text = QString::fromStdString(value);
    bool number = false;
    const int position = text.toInt(&number);
    // The tick is not stored: it is set when the text differs from the window's own. With a window
    // text of 2000, a stored 500 gives ticked at 500, and a stored 2000 gives unticked at 2000.
    // Text that is not a whole number, such as an empty one, leaves the slider at the window's
    // position.
    return {text != window.text, number ? position : window.position, text};
}

void ProfileEditorController::showDefaultThresholds() {
    showThreshold(RtsThresholdCheck, RtsThresholdSlider, RtsThresholdText, rtsDefault_);
    showThreshold(FragThresholdCheck, FragThresholdSlider, FragThresholdText, fragDefault_);
}

// Empties the key fields and goes back to the first key. EditInit restores the key types and the
// transmit key afterwards, but not the key texts, so stored keys are not put on screen.
void ProfileEditorController::resetKeys() {
    if (!rules_) {
        return;
    }
    const SecurityOutlets& o = rules_->outlets();
    for (std::size_t i = 0; i < 4; ++i) {
        select(o.WEPKeyCombo[i], 0);
        clearField(o.WEPKeyText[i]);
    }
    if (o.WEPKeyRadio[0] != nullptr) {
        o.WEPKeyRadio[0]->setChecked(true);
    }
    clearField(o.WPAPreSharedKey);
}

void ProfileEditorController::AddInit() {
    IsNewData = true;
    loadProfileList();
    showFirstPage();
    GetBssidList();
    if (ProfileName != nullptr) {
        ProfileName->setText(QString::fromStdString(GetNextProfileName()));
    }
    setChecked(CamWhenAcPower, false);
    if (rules_) {
        // Authentication comes before encryption, because the meaning of an encryption index
        // depends on it, as the mapping in AddProfile shows.
        select(rules_->outlets().AuthenType, 0);
        rules_->OnSelchangeAuthType();
    }
    select(Channel, 0);
    if (rules_) {
        select(rules_->outlets().EncryType, 0);
        rules_->OnSelchangeEncryptionType();
    }
    select(NetworkType, 1);
    select(PreambleType, 0);
    setChecked(PSMode, false);
    select(TxPower, 0);
    showDefaultThresholds();
    if (SSID != nullptr) {
        // Filling an empty combo box makes its first item current, so the choice is cleared after
        // GetBssidList; a new profile must not start with a network nobody picked.
        SSID->setCurrentIndex(-1);
        SSID->setEditText(QString());
    }
    resetKeys();
    editedSsid_.clear();
    editedBssid_.clear();
}

bool ProfileEditorController::EditInit(int index) {
    loadProfileList();
    // Checked against the list just loaded, before any widget or IsNewData is changed, so a false
    // return leaves the sheet and its mode as they were.
    if (index < 0 || static_cast<std::size_t>(index) >= records_.size()) {
        return false;
    }
    namespace k = profilekeys;
    showFirstPage();
    IsNewData = false;
    modifyIndex = index;
    const ProfileRecord r = records_[static_cast<std::size_t>(index)];
    if (ProfileName != nullptr) {
        ProfileName->setText(QString::fromStdString(TextOf(r, k::ProfileName)));
    }
    setChecked(CamWhenAcPower, NumberOf(r, k::AcPowerCam) != 0);
    if (rules_) {
        select(rules_->outlets().AuthenType, NumberOf(r, k::AuthenticationType));
        rules_->OnSelchangeAuthType();
    }
    // Items count from 0 and channels from 1: channel 6 is item 5. A stored 0 gives -1, which
    // select turns into the first item.
    select(Channel, NumberOf(r, k::Channel) - 1);
    if (rules_) {
        select(rules_->outlets().EncryType, NumberOf(r, k::EncryptionType));
        rules_->OnSelchangeEncryptionType();
    }
    select(NetworkType, NumberOf(r, k::NetworkType));
    select(PreambleType, NumberOf(r, k::PreambleType));
    setChecked(PSMode, NumberOf(r, k::PowerSaveMode) != 0);
    select(TxPower, NumberOf(r, k::TxPower));
    // The stored thresholds, so that confirming unchanged stores them again.
    showThreshold(RtsThresholdCheck, RtsThresholdSlider, RtsThresholdText,
                  storedThreshold(TextOf(r, k::RtsThreshold), rtsDefault_));
    showThreshold(FragThresholdCheck, FragThresholdSlider, FragThresholdText,
                  storedThreshold(TextOf(r, k::FragmentationThreshold), fragDefault_));

    // The name list has to be filled before the stored name is looked up in it; refilling it later
    // would lose the choice.
    GetBssidList();
    editedSsid_ = BytesOf(r, k::Ssid);
    editedBssid_ = TextOf(r, k::Bssid);
    if (SSID != nullptr) {
        // Looked up by bytes rather than by the text shown. findData gives -1 when the network is
        // not in the scan; no item is then current and the name is put in as if typed.
        const int found = SSID->findData(QByteArray::fromStdString(editedSsid_), kSsidBytesRole);
        SSID->setCurrentIndex(found);
        if (found < 0) {
            SSID->setEditText(displayText(editedSsid_));
        }
    }
    resetKeys();
    if (rules_) {
        const SecurityOutlets& o = rules_->outlets();
        for (std::size_t i = 0; i < 4; ++i) {
            select(o.WEPKeyCombo[i], NumberOf(r, k::WepKeyType[i]));
        }
        const int use = NumberOf(r, k::WepKeyUse);
        if (use >= 0 && use <= 3 && o.WEPKeyRadio[static_cast<std::size_t>(use)] != nullptr) {
            o.WEPKeyRadio[static_cast<std::size_t>(use)]->setChecked(true);
        }
    }
    return true;
}

BOOL ProfileEditorController::AddProfile(const SurveyedNetwork& n) {
    showFirstPage();
    IsNewData = true;
    loadProfileList();
    if (ProfileName != nullptr) {
        ProfileName->setText(QString::fromStdString(GetNextProfileName()));
    }
    setChecked(CamWhenAcPower, false);
    // Index 0 is open, 1 is shared key and 2 is WPA; a mode not tested for below stays at 0.
    int authIndex = 0;
    if (n.authenticationMode == Ndis802_11AuthModeShared) {
        authIndex = 1;
    } else if (n.authenticationMode == Ndis802_11AuthModeWPA || n.authenticationMode == Ndis802_11AuthModeWPAPSK ||
               n.authenticationMode == Ndis802_11AuthModeWPANone) {
        // An ad hoc WPA cell too: shown as open it would be saved as an open
        // profile, which starts an unencrypted cell under the network's name.
        authIndex = 2;
    }
    if (rules_) {
        select(rules_->outlets().AuthenType, authIndex);
        rules_->OnSelchangeAuthType();
    }
    select(Channel, n.channel - 1);
    // The encryption choices differ by authentication: under WPA index 1 is Encryption3, otherwise
    // 1 is WEP, and 0 covers the rest. A WPA network with Encryption2 gives 0, an open one with
    // WEP gives 1.
    const int encryIndex = authIndex == 2 ? (n.encryptionStatus == Ndis802_11Encryption3Enabled ? 1 : 0)
                                          : (n.encryptionStatus == Ndis802_11WEPEnabled ? 1 : 0);
    if (rules_) {
        select(rules_->outlets().EncryType, encryIndex);
        rules_->OnSelchangeEncryptionType();
    }
    // A network in automatic mode is joined as an infrastructure network.
    select(NetworkType, n.networkType == Ndis802_11IBSS ? 0 : 1);
    select(PreambleType, 0);
    setChecked(PSMode, false);
    select(TxPower, 0);
    showDefaultThresholds();
    GetBssidList();
    if (SSID != nullptr && SSID->count() > 0) {
        const QByteArray ssid = QByteArray::fromStdString(n.ssid);
        // Item i is scan entry i: the entry's own item, so that of several
        // access points sharing a name the chosen one is stored.
        const bool own = n.entry >= 0 && n.entry < SSID->count() &&
                         SSID->itemData(n.entry, kSsidBytesRole).toByteArray() == ssid;
        // The names were refilled just now and may differ from the scan the entry number came
        // from, so that item counts only if its bytes still match; otherwise the first item with
        // the same bytes is looked for.
        SSID->setCurrentIndex(own ? n.entry : std::max(SSID->findData(ssid, kSsidBytesRole), 0));
    }
    resetKeys();
    editedSsid_.clear();
    editedBssid_.clear();
    return YES;
}

std::string ProfileEditorController::GetNextProfileName() const { return ::GetNextProfileName(records_); }

void ProfileEditorController::GetBssidList() {
    // An ad hoc cell is best started where the networks heard overlap least.
    // Only the tool tip says so: the stored "Channel" is the chosen item's text.
    if (Channel != nullptr) {
        const auto advice = BuildChannelMap(G_pBssidList.bytes(), G_pBssidList.exists()).leastUsed;
        Channel->setToolTip(advice ? QString::fromStdString(LeastUsedAdvice(*advice)) : QString());
    }
    if (SSID == nullptr) {
        return;
    }
    SSID->clear();
    // Item i is entry i of the scan list; a name keeps its own bytes beside the text shown.
    // One walk over the list: looking each entry up by its row would walk it again.
    BssidListCursor entries(G_pBssidList.bytes());
    // No entry is left out here, not even a repeated or empty name: pickedBssid uses the item's
    // index to find the access point in the scan list.
    while (const auto entry = entries.next()) {
        const std::string bytes = SsidBytes(entry->fixed.Ssid);
        SSID->addItem(displayText(bytes), QByteArray::fromStdString(bytes));
    }
}

std::optional<int> ProfileEditorController::pickedEntry() const {
    if (SSID == nullptr) {
        return std::nullopt;
    }
    const int index = SSID->currentIndex();
    // The field is editable, and typing over a chosen name can leave the index where it was. If
    // item 2 reads home and the user types home2, the index is still 2 but the texts differ, so
    // nothing counts as picked.
    if (index < 0 || SSID->currentText() != SSID->itemText(index)) {
        return std::nullopt;
    }
    return index;
}

// Empty for a typed name, or when the scan list has no entry at that index; only an item picked
// from the list names an access point.
std::string ProfileEditorController::pickedBssid() const {
    const auto picked = pickedEntry();
    if (!picked) {
        return {};
    }
    const auto entry = BssidEntryAt(G_pBssidList.bytes(), static_cast<std::size_t>(*picked));
    if (!entry) {
        return {};
    }
    std::array<UCHAR, 6> mac{};
    std::copy(std::begin(entry->fixed.MacAddress), std::end(entry->fixed.MacAddress), mac.begin());
    return BssidText(mac);
}

std::string ProfileEditorController::ssidBytes() const {
    if (SSID == nullptr) {
        return {};
    }
    if (const auto picked = pickedEntry()) {
        return SSID->itemData(*picked, kSsidBytesRole).toByteArray().toStdString();
    }
    // An unchanged name of an edited profile gives the stored bytes. Encoding the text instead
    // would always yield valid UTF-8, and so could not reproduce a name whose bytes are not. Only
    // other typed text is encoded, below.
    if (!IsNewData && SSID->currentText() == displayText(editedSsid_)) {
        return editedSsid_;
    }
    return SSID->currentText().toUtf8().toStdString();
}

ProfileRecord ProfileEditorController::createProfileData() {
    namespace k = profilekeys;
    ProfileRecord r;
    const auto put = [&r](std::string_view key, std::string value) { r.set(key, prefs::Value(std::move(value))); };
    put(k::ProfileName, text(ProfileName));
    put(k::AcPowerCam, number(CamWhenAcPower != nullptr && CamWhenAcPower->isChecked() ? 1 : 0));
    const int a = rules_ ? rules_->getAuthenTypeCombo() : 0;
    const int e = rules_ ? rules_->getEncryTypeCombo() : 0;
    put(k::AuthenticationType, number(a));
    // The item's text, so 6 rather than index 5; EditInit undoes this by subtracting 1.
    put(k::Channel, Channel != nullptr ? Channel->currentText().toStdString() : std::string("1"));
    put(k::EncryptionType, number(e));
    put(k::FragmentationThreshold, text(FragThresholdText));
    put(k::NetworkType, number(indexOf(NetworkType)));
    put(k::PreambleType, number(indexOf(PreambleType)));
    put(k::PowerSaveMode, number(PSMode != nullptr && PSMode->isChecked() ? 1 : 0));
    put(k::RtsThreshold, text(RtsThresholdText));
    put(k::Ssid, prefs::TextFromBytes(ssidBytes()));
    put(k::TxPower, number(indexOf(TxPower)));

    std::string bssid;
    // A new profile takes the BSSID of the picked scan entry. An edited one whose name is
    // unchanged keeps its own, rewritten by BssidText if it can be parsed and left as it was if
    // not. A changed name takes the new pick only for an infrastructure network; for ad hoc the
    // BSSID stays empty.
    if (IsNewData) {
        bssid = pickedBssid();
    } else if (ssidBytes() == editedSsid_) {
        const auto parsed = ParseBssidText(editedBssid_);
        bssid = parsed ? BssidText(*parsed) : editedBssid_;
    } else if (indexOf(NetworkType) == 1) {
        // Another network: the old BSSID would keep joining the old access point.
        bssid = pickedBssid();
    }
    put(k::Bssid, bssid);

    const bool wep = a == 1 || e == 1;
    if (wep && rules_) {
        // Has to run before the loop below, which reads KeyMaterial and KeyLen.
        rules_->ConvertKeys();
    }
    // All four slots are written each time; when WEP is not in use they get empty texts.
    for (std::size_t i = 0; i < 4; ++i) {
        std::string stored;
        if (wep && rules_) {
            // The whole key, zero bytes included: a hexadecimal key may hold them.
            const auto length = std::min<std::size_t>(rules_->KeyLen[i], keyrules::kMaxWepKeyBytes);
            stored = prefs::TextFromBytes(std::span<const std::uint8_t>(rules_->KeyMaterial[i].data(), length));
        }
        put(k::WepKey[i], std::move(stored));
    }
    for (std::size_t i = 0; i < 4; ++i) {
        put(k::WepKeyType[i], number(rules_ ? indexOf(rules_->outlets().WEPKeyCombo[i]) : 0));
    }
    put(k::WepKeyUse, number(rules_ ? rules_->TransmitKeyIndex() : 0));
    const SecretText psk(rules_ ? rules_->outlets().WPAPreSharedKey : nullptr);
    put(k::WpaPsk, prefs::TextFromBytes(std::string_view(psk.view().data(), psk.view().size())));
    return r;
}

void ProfileEditorController::saveProfile() {
    const auto faults = profilestore::SaveProfileList(records_);
    profilestore::ReportSaveFaults(faults);
}

// Follows the name field through currentTextChanged; connectOutlets calls it once for the state
// before the first change.
void ProfileEditorController::enableOK() {
    if (ok_ != nullptr) {
        ok_->setEnabled(SSID != nullptr && !SSID->currentText().isEmpty());
    }
}

void ProfileEditorController::OnOK() {
    if (ProfileEditorWindow == nullptr) {
        return;
    }
    // A profile without a network name could never be activated.
    if (SSID == nullptr || SSID->currentText().isEmpty()) {
        return;
    }
    // The name fields hold 32 bytes; a longer name is refused, never cut.
    if (ssidBytes().size() > kMaxSsidBytes) {
        toolkit::refuseField(SSID, {"Invalid SSID length. SSID should be 32 characters or fewer.", std::string()});
        return;
    }
    // This refusal, like those above, returns before records_ is touched and leaves the sheet open
    // for correction.
    if (rules_ && rules_->VerifyKey() != YES) {
        return;
    }
    ProfileRecord record = createProfileData();
    // An index that does not fit the list is treated as a new profile, so the input is appended
    // rather than lost.
    if (IsNewData || modifyIndex < 0 || static_cast<std::size_t>(modifyIndex) >= records_.size()) {
        records_.push_back(std::move(record));
    } else {
        records_[static_cast<std::size_t>(modifyIndex)] = std::move(record);
    }
    // Saved before the sheet closes: ProfileController reloads the list from the store once
    // runSheet returns, and shows what it finds there.
    saveProfile();
    records_.clear();
    // Code 1 is what makes AddFromSurvey open the drawer.
    toolkit::stopModalWithCode(*ProfileEditorWindow, 1);
}

void ProfileEditorController::OnCANCEL() {
    // Edits live only in the widgets until OK, so dropping the copy of the list is enough; the
    // next opening loads it afresh.
    records_.clear();
    if (ProfileEditorWindow != nullptr) {
        toolkit::stopModalWithCode(*ProfileEditorWindow, 0);
    }
}

void ProfileEditorController::OnAuthType() {
    if (rules_) {
        rules_->OnSelchangeAuthType();
    }
}

void ProfileEditorController::OnEncryType() {
    if (rules_) {
        rules_->OnSelchangeEncryptionType();
    }
}

void ProfileEditorController::OnSelRTS() {
    const bool on = RtsThresholdCheck != nullptr && RtsThresholdCheck->isChecked();
    for (QWidget* control : {static_cast<QWidget*>(RtsThresholdSlider.data()), static_cast<QWidget*>(RtsThresholdText.data())}) {
        if (control != nullptr) {
            control->setEnabled(on);
        }
    }
}

void ProfileEditorController::OnSelFrag() {
    const bool on = FragThresholdCheck != nullptr && FragThresholdCheck->isChecked();
    for (QWidget* control :
         {static_cast<QWidget*>(FragThresholdSlider.data()), static_cast<QWidget*>(FragThresholdText.data())}) {
        if (control != nullptr) {
            control->setEnabled(on);
        }
    }
}

void ProfileEditorController::OnRtsSlider() {
    if (RtsThresholdSlider != nullptr && RtsThresholdText != nullptr) {
        // One way only: typing in the field does not move the slider, and it is the text that
        // createProfileData stores.
        RtsThresholdText->setText(QString::number(RtsThresholdSlider->value()));
    }
}

// showThreshold blocks the slider's signals while it sets the position, so this does not overwrite
// a stored text; a move by the user does.
void ProfileEditorController::OnFragSlider() {
    if (FragThresholdSlider != nullptr && FragThresholdText != nullptr) {
        FragThresholdText->setText(QString::number(FragThresholdSlider->value()));
    }
}
