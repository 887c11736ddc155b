#pragma once
// Finding the card for one command, without disturbing a pane that may be
// using it at the same time: no scan, no profile applied, only what the pane's
// start-up learns by asking (the radio state, the 5 GHz capability) and the
// scan list the card holds now.
#include <optional>
#include <string>

class QW7100Access;

// The reason when no card answers; none when it is there and the shared state
// says what the pane would know of it.
std::optional<std::string> ReachCard(QW7100Access& adapter);

// A fresh scan, waited for as the pane's start-up waits, and its list.
void RescanCard(QW7100Access& adapter);
