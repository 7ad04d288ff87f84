#pragma once
// What a droplet's script may say to Lobpress: the "drop files" command with the
// terms Lobpress's scripting side understands (platform/sessionbus/DropCommand.h).

#include "platform/script/ScriptCompiler.h"

namespace lobforge {

inline const QString kDropFilesCommand = QStringLiteral("drop files");

/// Lobpress's scripting dictionary for the compiler.
platform::script::ScriptDictionary lobpressScriptDictionary();

} // namespace lobforge
