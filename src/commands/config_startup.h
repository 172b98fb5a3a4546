// The configuration start-up that most command handlers run first, the
// default settings, the theme's version check and the two error functions
// of the command layer.
//
// InitializeConfig turns the config file, the 40 defaults and the root's
// persistent flags into settings of the program-wide registry, sets up the
// cache folder and the log output, and checks the theme. It runs once per
// run on the main thread, before a handler does anything else; what it
// cannot go on from (a missing theme folder, a cache folder that cannot be
// made or is not safe to use, a log file that cannot be opened) ends the
// process. CheckErr and StopOnErr keep no state and may be called from any
// thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/error/error.h"

namespace vorn::commands {

void InitializeConfig();

// Installs the 40 defaults in the registry's lowest layer, in their order.
void LoadDefaultSettings();

// Whether the theme asks for a newer program version than this one, and
// the version it asks for.
std::pair<bool, std::string> isThemeVsVornVersionMismatch();

// Every setting, one line each in byte order of the keys: the key, " = "
// when MetaDataFormat is "toml" (else ": ") and the value in its %+v form,
// texts between double quotes. What the config command prints.
std::string SettingsText();

// Reports err (nothing when it is empty) and lets the caller go on: without
// messages the error at CRITICAL, else each message and then the error at
// ERROR.
void CheckErr(const Error& err, const std::vector<std::string>& messages = {});

// Reports err (nothing when it is empty) at CRITICAL, by its non-empty
// messages or else by its own text, and ends the process with status -1.
void StopOnErr(const Error& err, const std::vector<std::string>& messages = {});

}  // namespace vorn::commands
