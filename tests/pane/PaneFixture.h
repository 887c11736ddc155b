#pragma once
// The real pane on the in-process emulated card, with the scan wait and every
// alert answered by the scripted responder.
#include "emulator/EmulatedCard.h"
#include "platform/toolkit/ScriptedResponder.h"
#include "shell/Tevaro7100PreferencePane.h"

#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CurrentWirelessNetworkController;
class Tevaro7100Controller;

namespace panetest {

// Networks on channels 6 and 14, one on 165 (outside the channel table), and
// an ad hoc cell listed before an access point of the same name.
emu::Environment testEnvironment();

class PaneFixture final {
public:
    // `configFolder` holds the pane's remembered settings; by default a fresh
    // folder of this fixture's own, so no test starts from another's choices.
    explicit PaneFixture(emu::Environment environment = testEnvironment(), const QString& configFolder = {},
                         ContentsLoading loading = ContentsLoading::Whole);
    ~PaneFixture();

    emu::EmulatedCard& card() { return card_; }
    toolkit::ScriptedResponder& responder() { return responder_; }
    Tevaro7100PreferencePane& pane() { return *pane_; }
    Tevaro7100Controller& mainController();
    CurrentWirelessNetworkController& linkPage();

    // The OIDs the card received, in order, since the journal was last cleared.
    std::vector<ULONG> oids() const;
    std::size_t count(ULONG oid) const;
    // Adapter-appeared sequences seen: each asks the card for its PHY types once.
    std::size_t sequences() const { return count(OID_802_11_NETWORK_TYPES_SUPPORTED); }

    // Joins the network with `bssid` as the connection applier would.
    void join(const std::array<UCHAR, 6>& bssid);
    void setPhyMode(QW_802_11_PHY_MODE mode);

    // A field of the link status page.
    QString linkText(const char* field);
    int signal();
    // Rows of the survey page's list of networks in range.
    int surveyRows();

    std::vector<std::string> logLines;
    // The framed debug lines of `logName` in `logLines`, in order.
    std::vector<std::string> framedLines(std::string_view logName) const;
    // `lines` in a build with the debug switch, none in one without.
    static std::vector<std::string> debugOnly(std::vector<std::string> lines);

private:
    QTemporaryDir ownConfigFolder_;
    toolkit::ScriptedResponder responder_;
    emu::EmulatedCard card_;
    std::unique_ptr<Tevaro7100PreferencePane> pane_;
};

} // namespace panetest
