#pragma once
// The local print server for tests: lighttpd on 127.0.0.1 running the CGI program
// tests/servers/printserver/cgi-bin/lobpress.exe, optionally with tinyproxy in front,
// started on free ports with a spool folder of its own and stopped when the object
// goes away. Tests read what the server received (every command, the reassembled
// documents, the option strings) and tell it how to misbehave (control rules).
//
//   PrintServer server;                       // or PrintServer(options), see Options
//   ASSERT_TRUE(server.isRunning()) << server.startError();
//   DestinationInfo destination; destination.setNbpZone(server.address()); ...
//   server.setRule("LP_ISSTART", {{"action", "busy"}});
//   EXPECT_EQ(server.document(1), expectedBytes);
//
// Rules (see the CGI program): action "ok" | "error" (Y_RESULT=result, default 1) |
// "invalid-printer" (Y_RESULT=result, default 3) | "busy" (Y_ISSTART=0) |
// "status" (HTTP status, default 500) | "raw" (body as given) | "split" (the reply in
// two parts, "pause" seconds apart) | "silent" (no reply for "pause" seconds);
// "delay" seconds before any reply; "after": n applies only once the command was
// seen n times; "crlf": CR LF line ends; "challenge" (with "status") a WWW-Authenticate
// header; "hold": the reply waits until release() is called with that name.

#include "support/TestEnvironment.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

class PrintServer
{
public:
    struct Options
    {
        bool withProxy = false;
        /// "user:password": the CGI then requires Basic authentication.
        QString auth;
        /// "user:password": tinyproxy then requires Basic proxy authentication.
        QString proxyAuth;
        /// The job-password key file the server decrypts passwords with (see passwordChecks).
        QString keyFile;
    };

    /// One request the CGI program saw.
    struct Command
    {
        QString command;
        QMap<QString, QString> fields; ///< both encoding layers undone (X_FILEDATA empty)
        QByteArray body;               ///< the body as sent, up to the raw segment bytes
        qint64 dataLength = 0;         ///< raw segment bytes after X_FILEDATA
        QString method;
        QString protocol;
        QString contentType;
        QString pragma;
        QString language;           ///< X-VKTL-Language
        QString remoteUser;         ///< the Basic user the server accepted
        QString via;                ///< Via header a proxy added
        QString authorization;      ///< Authorization header that reached the server
        QString proxyAuthorization; ///< Proxy-Authorization header that reached the server
    };

    static constexpr int kStartTimeoutMs = 20000;

    PrintServer() : PrintServer(Options{}) {}
    explicit PrintServer(const Options &options)
        : m_spool(testenv::freshDirectory(QStringLiteral("printserver"))), m_port(testenv::freePort())
    {
        QStringList arguments{QString::number(m_port), m_spool};
        if (options.withProxy) {
            m_proxyPort = testenv::freePort();
            while (m_proxyPort == m_port)
                m_proxyPort = testenv::freePort();
            arguments << QStringLiteral("--proxy-port") << QString::number(m_proxyPort);
        }
        if (!options.auth.isEmpty())
            arguments << QStringLiteral("--auth") << options.auth;
        if (!options.proxyAuth.isEmpty())
            arguments << QStringLiteral("--proxy-auth") << options.proxyAuth;
        if (!options.keyFile.isEmpty())
            arguments << QStringLiteral("--key-file") << options.keyFile;
        QProcess start;
        start.setProcessChannelMode(QProcess::MergedChannels);
        start.start(scriptPath(QStringLiteral("start.sh")), arguments);
        const bool finished = start.waitForFinished(kStartTimeoutMs);
        m_running = finished && start.exitStatus() == QProcess::NormalExit && start.exitCode() == 0;
        if (!m_running)
            m_startError = QString::fromLocal8Bit(start.readAll());
    }

    ~PrintServer() { stop(); }
    PrintServer(const PrintServer &) = delete;
    PrintServer &operator=(const PrintServer &) = delete;

    void stop()
    {
        if (!m_running)
            return;
        QProcess::execute(scriptPath(QStringLiteral("stop.sh")), {m_spool});
        m_running = false;
    }

    static QString scriptPath(const QString &name)
    {
        return QStringLiteral(LOBPRESS_SOURCE_DIR "/tests/servers/printserver/") + name;
    }

    bool isRunning() const { return m_running; }
    QString startError() const { return m_startError; }
    int port() const { return m_port; }
    int proxyPort() const { return m_proxyPort; }
    /// The destination's server address: "127.0.0.1:<port>".
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString spoolDirectory() const { return m_spool; }

    /// The printers the server knows (LP_ISSTART and LP_START refuse others with Y_RESULT=2).
    void setPrinters(const QStringList &names)
    {
        writeFile(QStringLiteral("printers.txt"), (names.join(u'\n') + u'\n').toUtf8());
    }

    /// Sets the rule for one command ("*" for all), keeping the others.
    void setRule(const QString &command, const QJsonObject &rule)
    {
        m_control.insert(command, rule);
        writeFile(QStringLiteral("control.json"), QJsonDocument(m_control).toJson());
    }

    /// Lets the replies held by a rule's "hold" name go.
    void release(const QString &holdName) const { writeFile(holdName, QByteArray()); }

    void clearRules()
    {
        m_control = {};
        QFile::remove(m_spool + QStringLiteral("/control.json"));
    }

    QList<Command> commands() const
    {
        QList<Command> result;
        QFile file(m_spool + QStringLiteral("/commands.jsonl"));
        if (!file.open(QIODevice::ReadOnly))
            return result;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            Command command;
            command.command = object.value(QStringLiteral("command")).toString();
            const QJsonObject fields = object.value(QStringLiteral("fields")).toObject();
            for (auto it = fields.begin(); it != fields.end(); ++it)
                command.fields.insert(it.key(), it.value().toString());
            command.body = object.value(QStringLiteral("body")).toString().toLatin1();
            command.dataLength = object.value(QStringLiteral("dataLength")).toInteger();
            command.method = object.value(QStringLiteral("method")).toString();
            command.protocol = object.value(QStringLiteral("protocol")).toString();
            command.contentType = object.value(QStringLiteral("contentType")).toString();
            command.pragma = object.value(QStringLiteral("pragma")).toString();
            command.language = object.value(QStringLiteral("language")).toString();
            command.remoteUser = object.value(QStringLiteral("remoteUser")).toString();
            command.via = object.value(QStringLiteral("via")).toString();
            command.authorization = object.value(QStringLiteral("authorization")).toString();
            command.proxyAuthorization = object.value(QStringLiteral("proxyAuthorization")).toString();
            result.append(command);
        }
        return result;
    }

    QStringList commandNames() const
    {
        QStringList names;
        for (const Command &command : commands())
            names.append(command.command);
        return names;
    }

    /// Sessions the server has started, in order.
    QList<int> sessions() const
    {
        QList<int> result;
        const QStringList names = QDir(m_spool + QStringLiteral("/jobs")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &name : names)
            result.append(name.toInt());
        std::sort(result.begin(), result.end());
        return result;
    }

    /// The document as reassembled from the job's LP_IMAGE segments.
    QByteArray document(int session) const { return readJobFile(session, QStringLiteral("document")); }
    /// The option string of LP_START, after the whole-form decoding (values still encoded once).
    QString optionString(int session) const
    {
        return QString::fromUtf8(readJobFile(session, QStringLiteral("options.txt")));
    }
    /// Per option key holding "PASSWORD": {"checked", "valid", "sha256" of the plain text}.
    QJsonObject passwordChecks(int session) const
    {
        return QJsonDocument::fromJson(readJobFile(session, QStringLiteral("passwords.json"))).object();
    }
    /// "started", "ended" (LP_END) or "cancelled" (LP_CANCEL).
    QString jobState(int session) const { return QString::fromUtf8(readJobFile(session, QStringLiteral("state"))); }
    QString printer(int session) const
    {
        return QString::fromUtf8(readJobFile(session, QStringLiteral("printer.txt")));
    }
    /// Path of the reassembled document (for large jobs compare without loading it).
    QString documentPath(int session) const { return QStringLiteral("%1/jobs/%2/document").arg(m_spool).arg(session); }

private:
    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(m_spool + u'/' + name);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }

    QByteArray readJobFile(int session, const QString &name) const
    {
        QFile file(QStringLiteral("%1/jobs/%2/%3").arg(m_spool).arg(session).arg(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString m_spool;
    int m_port = 0;
    int m_proxyPort = 0;
    bool m_running = false;
    QString m_startError;
    QJsonObject m_control;
};
