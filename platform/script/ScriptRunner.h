#pragma once
// Runs a compiled script: walks its statements with a table of variables and hands
// each application command to a target, which delivers it (our programs: over the
// session bus). No script text is read here, and nothing is run in a shell.

#include "platform/script/CompiledScript.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace platform::script {

/// One command as the target receives it, with every variable resolved.
struct ApplicationCommand
{
    QString application;                  ///< as the tell block names it (classic or POSIX path)
    QString command;                      ///< "activate", "open", or a command of the target's dictionary
    std::optional<QStringList> documents; ///< the direct parameter: absolute POSIX paths
    QVariantMap parameters;               ///< labelled parameters by term: QString or qlonglong
    QStringList switches;                 ///< terms given with "with" / "and"
    bool ignoringResponses = false;       ///< inside "ignoring application responses"
};

/// Delivers commands to applications.
class ScriptTarget
{
public:
    virtual ~ScriptTarget() = default;
    /// nullopt when delivered, else why not (the run stops there).
    virtual std::optional<QString> send(const ApplicationCommand &command) = 0;
};

struct RunError
{
    int line = 0;
    QString reason;
    QString message() const; ///< "line N: reason"
};

/// Runs the script. An open handler gets `documents` (absolute POSIX paths) as its
/// parameter; top-level statements ignore them. nullopt when it ran to its end.
std::optional<RunError> runScript(const CompiledScript &script, const QStringList &documents, ScriptTarget &target);

} // namespace platform::script
