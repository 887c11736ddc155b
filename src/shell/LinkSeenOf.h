#pragma once
// What the status line cares about in what the link page found: the pane and
// the command line judge a join from the same look at the link.
#include "pages/linkstatus/LinkStatusColumn.h"
#include "shell/PaneStatus.h"

LinkSeen LinkSeenOf(const LinkStatusColumn& column);
