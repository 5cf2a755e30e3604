// The usage line and the help texts, made from each command's options.
#pragma once

#include <string>

// "uso: rioconsole [read [BYTE] | ... | --help | --version]", with its line end.
std::string usageline();

// The program's help: every command, the exit statuses; without the
// interruption's status, which is the platform's.
std::string helptext();

// One command's usage and options with their ranges; empty for an unknown command.
std::string commandhelp(const std::string& command);

// What a usage error shows after its reason: the usage of command (the
// program's usage line when empty), then where its help is.
std::string usagefor(const std::string& command);
