#pragma once
// Where the AppleTalk tool Papwick is, and whether it may run. It is found inside
// the application bundle only (Contents/Resources/Papwick), and runs only when it
// is a regular executable file that nobody but the bundle's owner (or root) can
// have changed: the same rule as the option-pane plug-ins.

#include <QString>
#include <QStringList>
#include <optional>

class DestinationInfo;
class QProcess;

namespace papwick {

/// The tool's file name in the bundle's Resources folder.
inline const QString kToolName = QStringLiteral("Papwick");
/// How long a killed tool may take to be reaped.
inline constexpr int kReapMilliseconds = 5000;

/// The tool's path, or nullopt with the reason in *refusal (missing, not a regular
/// executable file, a symbolic link, owned by someone else, writable by others).
std::optional<QString> toolPath(QString *refusal = nullptr);

/// The tool's path, logging "### ## Papwick refused: <reason>" when there is none.
std::optional<QString> toolPathOrLog();

/// The command line of a query about one printer: command "-o" object "-t" type
/// "-z" zone.
QStringList nodeArguments(const QString &command, const DestinationInfo &node);

/// Makes the child end with us: if our thread that started it goes away without
/// ending it (a crash), the kernel kills it. A `standardOutput` descriptor of 0 or
/// more becomes the child's standard output (a pipe of the caller's own).
void endWithParent(QProcess &process, int standardOutput = -1);

} // namespace papwick
