#pragma once
// The command line as a function: the words after the program's name in, the
// exit code out, every answer written to the streams of `io`. main() and the
// tests both run it.
#include <span>
#include <string>

#include "cli/CliIo.h"

int RunCli(std::span<const std::string> words, CliIo& io);
