#pragma once
// The droplet program: runs the droplet's compiled script with the documents it
// was given. The script's "tell application" names Lobpress by its path; its
// commands go to that Lobpress over the session bus (platform/sessionbus/DocumentSender),
// which starts it first when it is not running.

#include "platform/script/ScriptRunner.h"
#include "platform/sessionbus/DocumentSender.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <span>

namespace lobforge {

/// The documents from the program's arguments: paths (made absolute) or file://
/// URIs, as file managers pass them; other URIs are left out (and logged).
QStringList documentsFromArguments(const QStringList &arguments);

/// The compiled script of the droplet whose program is `program`: the first script
/// resource of the program file itself (a single-file droplet), else the bundle's
/// Contents/Resources/Scripts/main.scpt. nullopt, and why, when there is none.
std::optional<platform::script::CompiledScript> dropletScript(const QString &program, QString *error);

/// The drop command's arguments (Lobpress's dictionary keys) that a "drop files"
/// command carries; empty, and why in *error, when they are not understood.
QVariantMap dropArgumentsOf(const platform::script::ApplicationCommand &command, QString *error);

/// The waits before each new try of a drop that Lobpress refused as busy: the
/// moments it is busy only in passing (a run starting, a job's end being tidied)
/// are over long before the last try.
inline constexpr int kRefusedDropRetryWaitsMs[] = {250, 500, 1000, 2000};

/// Sends a drop with `send`; a refusal (drop::RefusedErrorName) is tried again after
/// each wait in turn. Every refusal is logged; the last answer is returned, so a
/// drop still refused then fails with Lobpress's reason.
lobpress::SendResult deliverDrop(const std::function<lobpress::SendResult()> &send,
                                 std::span<const int> retryWaitsMs = kRefusedDropRetryWaitsMs);

/// Delivers a droplet's commands to the application its tell block names.
class LobpressTarget : public platform::script::ScriptTarget
{
public:
    std::optional<QString> send(const platform::script::ApplicationCommand &command) override;
};

/// The whole run; the program's exit status (0 when the documents were handed over).
/// With kRunDropletOption and a droplet's path first (the desktop entries' form),
/// that droplet's script runs when the droplet is still the user's own
/// (runOwnDroplet); otherwise the program's own.
int runDroplet(const QString &program, const QStringList &arguments);
/// Runs the script of the user's own droplet at `dropletPath`; when the droplet is
/// gone or not the user's, nothing runs and its menu entry is removed.
int runOwnDroplet(const QString &dropletPath, const QStringList &documents);
/// Runs a droplet's script with the documents from the arguments.
int runDropletScript(const platform::script::CompiledScript &script, const QStringList &arguments);

} // namespace lobforge
