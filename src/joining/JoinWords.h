#pragma once
// What the user is told when a join is refused before anything is sent, or
// when a join that was sent did not succeed: the cause in words and what to
// check. Plain text, shared by the pane's status line and the command line.
#include <string>
#include <string_view>

// Why a listed network is not joined at all.
enum class JoinRefusal {
    None,
    Enterprise,  // WPA with 802.1X: no supplicant runs for this card
    Wpa2Only,    // an RSN element and no WPA element: the card speaks WPA only
};

// What a join asked of the network, which says what to check when it failed.
enum class JoinSecurity {
    Open,
    Wep,
    Wpa,  // a pre-shared key
};

// `network` is the name as shown; an empty one reads "This network".
std::string RefusalText(JoinRefusal refusal, std::string_view network);
std::string JoinFailureText(std::string_view network, JoinSecurity security);
