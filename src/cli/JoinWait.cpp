/*
 * Sends a join request to the applier, then polls the link until the pane's status line changes or
 * the looks run out, and turns the result into a line of output and an exit code.
 */
#include "cli/JoinWait.h"

#include <ostream>

#include "cli/CliContext.h"
#include "joining/ConnectRequest.h"
#include "joining/ConnectionApplier.h"
#include "joining/TaskQueue.h"
#include "pages/linkstatus/LinkStatusColumn.h"
#include "shell/LinkSeenOf.h"
#include "shell/PaneStatus.h"
#include "state/SharedState.h"

JoinOutcome WaitForJoin(CliIo& io, QW7100Access& adapter, const std::string& network, JoinSecurity security) {
    PaneStatus status(io.now);
    status.JoinRequested(network, security);
    const std::string pending = status.text();
    // Bounded by looks as well as by the clock: a clock that stands still must
    // not keep the command waiting for ever.
    const auto looks = PaneStatus::kJoinDeadline / kLinkLookInterval + 2;
    // With a deadline of 10 seconds, `looks` is 10 s / 2 s + 2 = 7, and the loop looks up to 8
    // times with 7 waits between; the first look comes at once.
    for (long look = 0; look <= looks; ++look) {
        if (look > 0 && io.sleep) {
            io.sleep(kLinkLookInterval);
        }
        const LinkStatusColumn column = RefreshLinkStatus(adapter);
        status.LinkRefreshed(LinkSeenOf(column));
        // Any change of the text ends the wait; whether it is a success is read from the link
        // column of the same look.
        if (status.text() == pending) {
            continue;
        }
        return {column.kind == LinkStatusColumn::Kind::Connected, status.text()};
    }
    return {false, JoinFailureText(network, security)};
}

void SendJoin(CliContext& context, PROFILE_DATA request) {
    G_bRescan = NO;
    TaskQueue queue;
    ConnectionApplier applier(context.adapter, {});
    ConnectionApplier::SetTaskQueue(std::move(request));
    applier.DoTask();
}

int ApplyAndWait(CliContext& context, PROFILE_DATA request, const std::string& shownName) {
    // Read before the request is moved away on the next line.
    const JoinSecurity security = JoinSecurityOf(request);
    SendJoin(context, std::move(request));
    return SayJoinOutcome(context, shownName, security);
}

int SayJoinOutcome(CliContext& context, const std::string& shownName, JoinSecurity security) {
    const JoinOutcome outcome = WaitForJoin(context.io, context.adapter, shownName, security);
    if (!outcome.joined) {
        return context.fail(outcome.text);
    }
    context.io.out << outcome.text << '\n';
    return kExitDone;
}
