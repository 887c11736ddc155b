#pragma once
// The commands. Each gets its parsed words and answers through the context;
// the return value is the exit code.
#include "cli/CliArguments.h"
#include "cli/CliContext.h"

int RunStatus(CliContext& context, const Invocation& invocation);
int RunScan(CliContext& context, const Invocation& invocation);
int RunConnect(CliContext& context, const Invocation& invocation);
int RunRadio(CliContext& context, const Invocation& invocation);
int RunProfilesList(CliContext& context, const Invocation& invocation);
int RunProfilesShow(CliContext& context, const Invocation& invocation);
int RunProfilesDelete(CliContext& context, const Invocation& invocation);
int RunProfilesActivate(CliContext& context, const Invocation& invocation);
int RunProfilesAdd(CliContext& context, const Invocation& invocation);
int RunAdvancedShow(CliContext& context, const Invocation& invocation);
int RunAdvancedSet(CliContext& context, const Invocation& invocation);
