/*
 * Runs a Python process as the server and talks to it through two files in a fresh folder: a
 * control file that tells it how to answer, and a log with one JSON object per line for what it
 * received. The constructor writes an empty control, starts the process and waits for its ready
 * line before the client is given the port. A test then changes the answers with setControl or
 * useFixture, lets the client send, and reads the log back. The client's port and timeout are
 * static settings, so the destructor resets them.
 */
#pragma once
// Starts the resource service's stand-in (tests/servers/soap/soap_service.py) on
// 127.0.0.1 at a free port for one test, points the client at it, and reads back
// what it received. The stand-in is stopped when the object goes.

#include "Common/WebService/PrintService/WebServiceClient.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <gtest/gtest.h>

class SoapStandIn
{
public:
    static constexpr int kStartMs = 30000;

    SoapStandIn()
    {
        m_dir = testenv::freshDirectory(QStringLiteral("soap-stand-in"));
        // Written before the start, because the process is given this file's path on its command
        // line.
        setControl({});
        start();
    }

    ~SoapStandIn()
    {
        stop();
        // Static settings outlive this object, so they go back to 0 and the next test does not
        // inherit a dead port.
        WebServiceClient::setServicePortForTesting(0);
        WebServiceClient::setRequestTimeoutForTesting(0);
    }

    // The ASSERTs leave just this function, so after a failed start the constructor still finishes
    // and the test continues with a recorded failure.
    void start()
    {
        m_port = testenv::freePort();
        // The system's interpreter first: a version-manager shim on PATH may take
        // seconds to start.
        const QString system = QStringLiteral("/usr/bin/python3");
        const QString python = QFileInfo(system).isExecutable() ? system
                                                                : testenv::findProgram(QStringLiteral("python3"));
        ASSERT_FALSE(python.isEmpty()) << "python3 is needed for the stand-in service";
        m_process.setProgram(python);
        m_process.setArguments({QStringLiteral(LOBPRESS_SOURCE_DIR "/tests/servers/soap/soap_service.py"),
                                QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--control"),
                                controlPath(), QStringLiteral("--log"), logPath()});
        // Errors of the script go straight to the test's output, while standard output stays
        // readable here for the ready line.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        ASSERT_TRUE(m_process.waitForStarted(kStartMs));
        QByteArray out;
        // The line may arrive in pieces, so it is collected up to the newline. The loop also ends
        // when a wait of kStartMs passes without output or the process exits, and the check below
        // then fails with what did arrive.
        while (!out.contains('\n') && m_process.waitForReadyRead(kStartMs))
            out += m_process.readAllStandardOutput();
        ASSERT_TRUE(out.startsWith("READY")) << out.constData();
        // Set last, so that the client is not sent to a port where nothing listens yet.
        WebServiceClient::setServicePortForTesting(m_port);
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            // Waits for the killed process to be gone before its QProcess object is destroyed.
            m_process.waitForFinished(kStartMs);
        }
    }

    int port() const { return m_port; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    /// Replaces the stand-in's control (see soap_service.py).
    void setControl(const QJsonObject &control)
    {
        // QSaveFile writes to a temporary file and renames it on commit, so the running process
        // reads either the old control or the new one, not half of it.
        QSaveFile f(controlPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(control).toJson(QJsonDocument::Compact));
        ASSERT_TRUE(f.commit());
    }
    /// Answers `operation` from another fixture file.
    void useFixture(const QString &operation, const QString &file, const QJsonObject &more = {})
    {
        // Starts from more and sets "fixtures" on top, replacing an entry of that name. Settings
        // from an earlier call are dropped, because the whole file is rewritten.
        QJsonObject control = more;
        control.insert(QStringLiteral("fixtures"), QJsonObject{{operation, file}});
        setControl(control);
    }

    /// The requests received so far, oldest first.
    QList<QJsonObject> requests() const
    {
        QList<QJsonObject> out;
        QFile f(logPath());
        // No log file counts as no requests, which is also the state after clearRequests.
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                out.append(QJsonDocument::fromJson(line).object());
        return out;
    }
    void clearRequests() { QFile::remove(logPath()); }

    // Headers are logged as pairs of name and value. The names keep their order, spelling and
    // repeats.
    static QStringList headerNames(const QJsonObject &request)
    {
        QStringList names;
        for (const auto &h : request.value(QStringLiteral("headers")).toArray())
            names.append(h.toArray().at(0).toString());
        return names;
    }
    static QString header(const QJsonObject &request, const QString &name)
    {
        // Returns the first match, ignoring case as HTTP does for header names. A missing header
        // and an empty one both give an empty string.
        for (const auto &h : request.value(QStringLiteral("headers")).toArray())
            if (h.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
                return h.toArray().at(1).toString();
        return {};
    }

private:
    QString controlPath() const { return m_dir + QStringLiteral("/control.json"); }
    QString logPath() const { return m_dir + QStringLiteral("/requests.jsonl"); }

    // Test traffic stays on loopback whatever proxy the environment names.
    testenv::ScopedEnv m_httpProxy{"http_proxy", QByteArray()};
    // Both spellings are covered because programs differ in which one they read. As members these
    // are set before the constructor's body runs, and so before the process starts.
    testenv::ScopedEnv m_httpProxyUpper{"HTTP_PROXY", QByteArray()};
    testenv::ScopedEnv m_allProxy{"all_proxy", QByteArray()};
    testenv::ScopedEnv m_allProxyUpper{"ALL_PROXY", QByteArray()};
    QString m_dir;
    int m_port = 0;
    QProcess m_process;
};
