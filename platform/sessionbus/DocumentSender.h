#pragma once
// The sending side of document hand-over: `Lobpress --open PATH...`, a second launch
// of Lobpress, and the "drop files" command that droplets send all come through
// here. When no instance runs, Lobpress is started directly (an argument vector,
// never a shell) and the documents are delivered once it is up.

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace lobpress {

struct SendOptions
{
    /// The Lobpress executable to start when no instance runs.
    QString executable;
    /// The bundle identifier that names the instance on the bus.
    QString bundleIdentifier = QStringLiteral("com.orvanel.Lobpress");
    /// How long a started Lobpress may take to appear on the bus.
    int launchTimeoutMs = 20000;
    /// How long a delivery may take to be answered.
    int callTimeoutMs = 10000;
};

struct SendResult
{
    bool delivered = false; ///< the running instance (or the one started) took the request
    QString error;          ///< why not, in words
    qint64 launchedPid = 0; ///< the process started for the request, when one was
    QString errorName;      ///< the bus error's name when the instance answered with one
};

class DocumentSender
{
public:
    explicit DocumentSender(SendOptions options, const QDBusConnection &connection = QDBusConnection::sessionBus());

    /// True while an instance owns the name.
    bool isInstanceRunning() const;
    /// Hands the paths over as open-document events, in order. Relative paths are
    /// made absolute against this process's working folder first. Without a running
    /// instance (or without a bus) Lobpress is started with the paths as its
    /// launch documents.
    SendResult sendOpen(const QStringList &paths) const;
    /// Asks the running instance to come to the front.
    SendResult sendActivate() const;
    /// Sends the "drop files" command; starts Lobpress first when none runs.
    SendResult sendDrop(const QVariantMap &arguments) const;
    /// Asks the running instance to quit (as its Quit menu item does).
    SendResult sendQuit() const;

    /// Absolute forms of the paths, in order.
    static QStringList absolutePaths(const QStringList &paths);

    /// The drop command's argument dictionary from the command as a script words it:
    /// the documents of its direct parameter (nullopt when it names none, which is
    /// not an empty list; relative paths are made absolute here) and its labelled
    /// parameters by term (DropCommand.h). An unknown term or a value of the wrong
    /// type gives an empty dictionary and names the fault in `error`.
    static QVariantMap dropArgumentsFromTerms(const std::optional<QStringList> &documents,
                                              const QVariantMap &parameters, QString *error);

private:
    SendResult call(const QString &interface, const QString &method, const QVariantList &arguments) const;
    SendResult launch(const QStringList &arguments) const;
    bool waitForInstance(int timeoutMs) const;

    SendOptions m_options;
    QDBusConnection m_connection;
};

} // namespace lobpress
