#pragma once
// The Papwick stand-in (tests/lobwire/papwick) installed as the AppleTalk tool of
// a bundle of the test's own, with its script and log in the test's folder. The
// main bundle points at that bundle while the fixture lives.

#include "TestEnvironment.h"
#include "platform/Bundle.h"
#include "platform/Plist.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVariantMap>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>

class PapwickStandIn
{
public:
    explicit PapwickStandIn(const QString &name)
        : m_folder(testenv::freshDirectory(name)),
          m_bundle(m_folder + QStringLiteral("/Lobpress.app")),
          m_bundleEnv("LOBPRESS_MAIN_BUNDLE", m_bundle.toUtf8()),
          m_scriptEnv("LOBPRESS_PAPWICK_SCRIPT", scriptPath().toUtf8()),
          m_logEnv("LOBPRESS_PAPWICK_LOG", logPath().toUtf8())
    {
        QDir().mkpath(resources());
        // The tests run from any umask: the tool must be writable by its owner only.
        ::chmod(QFile::encodeName(m_folder).constData(), 0755);
        ::chmod(QFile::encodeName(m_bundle).constData(), 0755);
        for (const QString &folder : {m_bundle + QStringLiteral("/Contents"), resources()})
            ::chmod(QFile::encodeName(folder).constData(), 0755);
        EXPECT_TRUE(QFile::copy(QStringLiteral(LOBPRESS_PAPWICK_STANDIN), toolPath()));
        ::chmod(QFile::encodeName(toolPath()).constData(), 0755);
        platform::Bundle::setMainBundlePath(QString()); // the next main() reads the variable
        setScript({});
    }
    ~PapwickStandIn() { platform::Bundle::setMainBundlePath(QString()); }

    QString resources() const { return m_bundle + QStringLiteral("/Contents/Resources"); }
    QString toolPath() const { return resources() + QStringLiteral("/Papwick"); }
    QString scriptPath() const { return m_folder + QStringLiteral("/script.plist"); }
    QString logPath() const { return m_folder + QStringLiteral("/papwick.log"); }

    void setScript(const QVariantMap &script) { ASSERT_TRUE(platform::plist::writeFile(scriptPath(), script)); }

    /// Every entry of the log, in order.
    QList<QJsonObject> log() const
    {
        QList<QJsonObject> entries;
        QFile file(logPath());
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    entries << QJsonDocument::fromJson(line).object();
        return entries;
    }
    /// The argument vectors of every run, in order.
    QList<QStringList> runs() const
    {
        QList<QStringList> argvs;
        for (const QJsonObject &entry : log())
            if (entry.contains(QStringLiteral("argv")))
                argvs << entry.value(QStringLiteral("argv")).toVariant().toStringList();
        return argvs;
    }
    /// The process id of the last run.
    qint64 lastPid() const
    {
        qint64 pid = 0;
        for (const QJsonObject &entry : log())
            if (entry.contains(QStringLiteral("pid")))
                pid = entry.value(QStringLiteral("pid")).toInteger();
        return pid;
    }
    /// The session's standard input, byte for byte.
    QByteArray input() const
    {
        QFile file(logPath() + QStringLiteral(".stdin"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void clearLog() const
    {
        QFile::remove(logPath());
        QFile::remove(logPath() + QStringLiteral(".stdin"));
    }

    /// Whether a process of that id is still there (a reaped child is not).
    static bool processExists(qint64 pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH); }
    /// The child processes of this test program, from every thread.
    static QStringList childProcesses()
    {
        QStringList children;
        for (const QString &task :
             QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile file(QStringLiteral("/proc/self/task/%1/children").arg(task));
            if (file.open(QIODevice::ReadOnly))
                children << QString::fromLatin1(file.readAll()).split(u' ', Qt::SkipEmptyParts);
        }
        return children;
    }

private:
    QString m_folder;
    QString m_bundle;
    testenv::ScopedEnv m_bundleEnv;
    testenv::ScopedEnv m_scriptEnv;
    testenv::ScopedEnv m_logEnv;
};
