/*
 * Reduces the link column to a state for the status line; the network name is passed on only when
 * connected, and otherwise stays empty.
 */
#include "shell/LinkSeenOf.h"

LinkSeen LinkSeenOf(const LinkStatusColumn& column) {
    switch (column.kind) {
    case LinkStatusColumn::Kind::NoAnswer:
        return {LinkSeen::State::NoCard, {}};
    case LinkStatusColumn::Kind::NotConnected:
        return {column.LinkState == "Radio OFF" ? LinkSeen::State::RadioOff : LinkSeen::State::NotConnected, {}};
    case LinkStatusColumn::Kind::Connected:
        break;
    }
    return {LinkSeen::State::Connected, column.NetworkName};
}
