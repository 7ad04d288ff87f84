#pragma once
// A private Avahi daemon for the DNS-SD tests (tests/lobwire/avahi/start.sh): its
// own system bus, the daemon on loopback in namespaces of its own, host name
// "lobpress-test". While the object lives, DBUS_SYSTEM_BUS_ADDRESS points at its
// bus, so avahi-client in the test finds it; services are published with the real
// avahi-publish and withdrawn by ending it.
//
//   AvahiDaemon daemon;
//   ASSERT_AVAHI_RUNNING(daemon);
//   auto service = daemon.publish("Printer One", 8080);   // until reset()
//
// libdbus reads the bus address once per process, so every daemon of a test
// program uses the same folder (and socket path).

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <unistd.h>

class AvahiDaemon
{
public:
    /// The host name the daemon announces (services resolve to "<it>.local").
    static inline const QString kHostName = QStringLiteral("lobpress-test");
    static constexpr int kStartTimeoutMs = 30000;
    /// A daemon with a static folder: until every service is established (a little
    /// longer than start.sh's own 270 s for that; thousands take minutes under load).
    static constexpr int kPublishTimeoutMs = 300000;
    /// Long enough for anything on loopback, short of a hang.
    static constexpr int kBoundMs = 20000;

    /// \a servicesFolder: a folder of static *.service files the daemon publishes
    /// itself (none when empty); the daemon is running once they are all established
    /// and it answers again. \a objectsPerClient: avahi's limit of objects per
    /// client instead of its default (1024) when above 0.
    explicit AvahiDaemon(const QString &servicesFolder = QString(), int objectsPerClient = 0)
        : m_folder(testenv::root() + QStringLiteral("/avahi"))
    {
        Q_ASSERT(objectsPerClient >= 0);
        QProcess start;
        QStringList arguments{m_folder, servicesFolder};
        if (objectsPerClient > 0)
            arguments << QString::number(objectsPerClient);
        start.start(scriptPath(QStringLiteral("start.sh")), arguments);
        const bool finished = start.waitForFinished(servicesFolder.isEmpty() ? kStartTimeoutMs : kPublishTimeoutMs);
        m_running = finished && start.exitStatus() == QProcess::NormalExit && start.exitCode() == 0;
        if (m_running)
            m_address.emplace("DBUS_SYSTEM_BUS_ADDRESS", start.readAllStandardOutput().trimmed());
        else
            m_startError = QString::fromLocal8Bit(start.readAllStandardError() + start.readAllStandardOutput());
    }
    ~AvahiDaemon() { stop(); }
    AvahiDaemon(const AvahiDaemon &) = delete;
    AvahiDaemon &operator=(const AvahiDaemon &) = delete;

    bool isRunning() const { return m_running; }
    QString startError() const { return m_startError; }

    /// Ends the daemon and its bus; the bus address stays set (a client then finds nothing).
    void stop()
    {
        if (!m_running)
            return;
        QProcess::execute(scriptPath(QStringLiteral("stop.sh")), {m_folder});
        m_running = false;
    }

    /// A running avahi-publish of one "_http._tcp" service (or of one address record);
    /// ending it withdraws what it published.
    using Publication = std::unique_ptr<QProcess>;

    /// Publishes the service (on \a host instead of the daemon's own host, when given)
    /// and waits until the daemon has established it; null (with the tool's words in
    /// lastError()) when it could not.
    Publication publish(const QString &name, quint16 port, const QString &host = QString())
    {
        QStringList arguments{QStringLiteral("-s")};
        if (!host.isEmpty())
            arguments << QStringLiteral("-H") << host;
        return runPublish(arguments << name << QStringLiteral("_http._tcp") << QString::number(port));
    }

    /// Publishes an address record for \a host (no reverse record), as publish() does.
    Publication publishAddress(const QString &host, const QString &address)
    {
        return runPublish({QStringLiteral("-a"), QStringLiteral("-R"), host, address});
    }
    QString lastError() const { return m_lastError; }

    /// Withdraws the service: ends its avahi-publish and waits for it.
    static void withdraw(Publication &publication)
    {
        if (!publication)
            return;
        publication->terminate();
        publication->waitForFinished(kBoundMs);
        publication.reset();
    }

    /// Writes \a count static "_http._tcp" services into \a folder for the daemon
    /// to publish: "<prefix> <n>" on port 8000 + n, n from 1. False when a file
    /// could not be written.
    static bool writeStaticServices(const QString &folder, const QString &prefix, int count)
    {
        QDir().mkpath(folder);
        for (int n = 1; n <= count; ++n) {
            QFile file(QStringLiteral("%1/service-%2.service").arg(folder).arg(n));
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write(QStringLiteral("<?xml version=\"1.0\" standalone='no'?>\n"
                                      "<!DOCTYPE service-group SYSTEM \"avahi-service.dtd\">\n"
                                      "<service-group><name>%1 %2</name>"
                                      "<service><type>_http._tcp</type><port>%3</port></service>"
                                      "</service-group>\n")
                           .arg(prefix)
                           .arg(n)
                           .arg(8000 + n)
                           .toUtf8());
        }
        return true;
    }

    static QString scriptPath(const QString &name)
    {
        return QStringLiteral(LOBPRESS_SOURCE_DIR "/tests/lobwire/avahi/") + name;
    }

private:
    /// avahi-publish with \a arguments, once the daemon has established what it publishes.
    Publication runPublish(const QStringList &arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(testenv::findProgram(QStringLiteral("avahi-publish")), arguments);
        QByteArray output;
        const bool established = QTest::qWaitFor(
            [&] {
                output += process->readAll();
                return output.contains("Established under name") || process->state() == QProcess::NotRunning;
            },
            kBoundMs);
        if (!established || !output.contains("Established under name")) {
            m_lastError = QString::fromLocal8Bit(output);
            return nullptr;
        }
        return process;
    }

    QString m_folder;
    bool m_running = false;
    QString m_startError;
    QString m_lastError;
    std::optional<testenv::ScopedEnv> m_address;
};

/// Ends the test when the daemon did not start: a failure as root (CI runs so, and
/// there it must start); a skip for other users, whose namespaces the system may
/// refuse.
#define ASSERT_AVAHI_RUNNING(daemon)                                                                     \
    do {                                                                                                 \
        if (!(daemon).isRunning()) {                                                                     \
            if (::geteuid() == 0)                                                                        \
                FAIL() << "avahi-daemon did not start: " << (daemon).startError().toStdString();         \
            else                                                                                         \
                GTEST_SKIP() << "avahi-daemon needs root here: " << (daemon).startError().toStdString(); \
        }                                                                                                \
    } while (false)
