#pragma once
// Waiting for a join as the pane does: the link is looked at every two seconds
// as the link page looks at it, and the pane's status line decides when the
// join has succeeded or failed (its deadline, its words).
#include <chrono>
#include <string>

#include "cli/CliIo.h"
#include "joining/JoinWords.h"

class QW7100Access;

inline constexpr std::chrono::milliseconds kLinkLookInterval{2000};

struct JoinOutcome {
    bool joined = false;
    std::string text;  // what the pane's status line would say
};

// `network` is the name shown for the join, as the pane's status line gets it;
// what the join asked of the network says what to check should it fail.
JoinOutcome WaitForJoin(CliIo& io, QW7100Access& adapter, const std::string& network, JoinSecurity security);

struct CliContext;
struct PROFILE_DATA;

// Hands `request` to the applier as the pages do.
void SendJoin(CliContext& context, PROFILE_DATA request);
// Waits for the join and answers: "Connected to ..." and 0, or the failure and 1.
int SayJoinOutcome(CliContext& context, const std::string& shownName, JoinSecurity security);
// Both.
int ApplyAndWait(CliContext& context, PROFILE_DATA request, const std::string& shownName);
