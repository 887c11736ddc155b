#pragma once
// What Apply and the radio switch send to the driver; the page around them
// only reads and shows widgets.
#include "pages/advanced/AdvancedSettings.h"

class QW7100Access;

// Makes the settings fit the card and the mode (a card without 802.11a gets the
// b/g mixed mode; 802.11b and 802.11a use no protection and keep only rates of
// their own lists), leaves the mode in G_enumWirelessMode, and sends the PHY
// mode and the station configuration where the driver's differ and the desired
// rates always. Returns the settings as applied, to be saved and shown.
//
// A PHY mode query that fails leaves nothing to compare, so the mode is sent.
// A station configuration query that fails or answers short leaves no record
// whose radio-status and error bits could be sent back, so that set is skipped
// and "StaConfig ERROR\n" is written.
AdvancedSettings ApplyAdvancedSettings(QW7100Access& adapter, AdvancedSettings settings);

// The radio record for the state in G_bRadio, then a new scan and the new list
// in G_pBssidList.
void SendRadioState(QW7100Access& adapter);
