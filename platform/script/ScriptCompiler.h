#pragma once
// The script compiler: a strict parser of exactly the scripts our programs write,
// never an interpreter of anything else. It knows
//   - an open handler: on open (NAME) ... end open;
//   - set NAME to "text" | integer | {} and set NAME to NAME & "text";
//   - ignoring application responses ... end ignoring;
//   - the repeat block that turns each item of a list into an alias:
//       repeat with ITEM in LIST / set end of ALIASES to ITEM as alias / end repeat;
//   - tell application "path" ... end tell, holding application commands:
//       activate; open {POSIX file "path", ...}; and the commands of the target's
//       own dictionary (ScriptDictionary), e.g. "drop files every item of LIST
//       option X printer Y ... with a , b and c".
// String literals take \" and \\ as their only escapes. Lines end with CR, LF or
// CR LF; leading blanks and TABs are layout. Anything else is a compile error with
// its line and reason.

#include "platform/script/CompiledScript.h"

#include <QString>
#include <QStringList>
#include <variant>

namespace platform::script {

/// One application command beyond the standard "activate" and "open".
struct CommandTerms
{
    QString name;         ///< its words, e.g. "drop files"
    QStringList labelled; ///< terms followed by a value
    QStringList switches; ///< terms given after "with" / "and" (booleans)
};

/// The application commands a script may send (the target's scripting dictionary).
struct ScriptDictionary
{
    QList<CommandTerms> commands;
};

struct CompileError
{
    int line = 0; ///< 1-based line of the source text
    QString reason;
    QString message() const; ///< "line N: reason"
};

using CompileResult = std::variant<CompiledScript, CompileError>;

CompileResult compileScript(const QString &source, const ScriptDictionary &dictionary = {});

} // namespace platform::script
