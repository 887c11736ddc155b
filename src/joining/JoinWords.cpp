/*
 * Turns a refusal or a failed join into one sentence for the user. Refusals put the network's name
 * first, while failures start from a fixed opening and add what to check for the security used; an
 * open network has nothing to add.
 */
#include "joining/JoinWords.h"

namespace {

std::string named(std::string_view network) {
    return network.empty() ? std::string("This network") : std::string(network);
}

}  // namespace

std::string RefusalText(JoinRefusal refusal, std::string_view network) {
    switch (refusal) {
    case JoinRefusal::None:
        return {};
    case JoinRefusal::Enterprise:
        return named(network) + " needs an enterprise sign-in (802.1X), which this card cannot do";
    case JoinRefusal::Wpa2Only:
        return named(network) + " offers WPA2 only, and this card cannot join WPA2-only networks";
    }
    // Reached only with a value that is none of the enumerators, since each of those returns
    // above.
    return {};
}

std::string JoinFailureText(std::string_view network, JoinSecurity security) {
    std::string text = "Could not join " + std::string(network);
    switch (security) {
    case JoinSecurity::Open:
        break;
    case JoinSecurity::Wep:
        text += ": check the key, the key number and Open System or Shared Key";
        break;
    case JoinSecurity::Wpa:
        text += ": the network did not accept the key";
        break;
    }
    return text;
}
