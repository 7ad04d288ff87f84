#pragma once
// Runs the launcher's open script: the product application named by its "tell
// application" line is handed the paths of its "open" line, in order, through
// that application's own hand-over: Open over the session bus to a running
// instance of its bundle identifier, else the application is started with the
// paths (an argument vector, never a shell).

#include "Lobgate/core/LobgateController.h"

#include <QDBusConnection>

namespace lobgate {

class ProductHandOver
{
public:
    explicit ProductHandOver(const QDBusConnection &connection = QDBusConnection::sessionBus());

    /// Parses the script and hands the paths over.
    ScriptOutcome run(const QString &scriptText) const;
    /// The hand-over alone.
    ScriptOutcome open(const QString &applicationPath, const QStringList &paths) const;

private:
    QDBusConnection m_connection;
};

} // namespace lobgate
