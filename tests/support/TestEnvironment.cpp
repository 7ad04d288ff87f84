/*
 * Keeps what a test program writes below one temporary folder, which the first call of root()
 * creates. The settings variables and the per-test folders are built on that path, so they share
 * its lifetime. The variables belong to the whole process and must be set before the code that
 * reads them runs.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>

namespace testenv {

namespace {
QTemporaryDir &tempRoot()
{
    // A function-local static is destroyed at normal exit, which removes the folder with its
    // contents.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/lobpress-test-XXXXXX"));
    return dir;
}
} // namespace

QString root()
{
    return tempRoot().path();
}

void usePrivateSettingsRoots()
{
    const auto setRoot = [](const char *var, const QString &sub) {
        const QString path = root() + QStringLiteral("/") + sub;
        QDir().mkpath(path);
        qputenv(var, path.toUtf8());
    };
    setRoot("LOBPRESS_USER_LIBRARY", QStringLiteral("home/Library"));
    setRoot("LOBPRESS_LOCAL_LIBRARY", QStringLiteral("machine/Library"));
    setRoot("LOBPRESS_DEFAULTS_DIR", QStringLiteral("home/defaults"));
    setRoot("LOBPRESS_VAR_TMP", QStringLiteral("var-tmp"));
    setRoot("XDG_CONFIG_HOME", QStringLiteral("home/config"));
    // The log file of programs the tests start with standard error going nowhere.
    setRoot("XDG_STATE_HOME", QStringLiteral("home/state"));
}

QString freshDirectory(const QString &name)
{
    // Eight random hex digits keep two calls with one name apart: "home" may become
    // "home-3fa9c04e".
    const QString path = root() + QStringLiteral("/") + name + QStringLiteral("-")
                         + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QDir().mkpath(path);
    return path;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as failure too.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString bundleDirectory()
{
    return QStringLiteral(LOBPRESS_BUNDLE_DIR);
}

int freePort()
{
    QTcpServer server;
    // Port 0 lets the system choose; a result of 0 means that listening failed.
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

QString findProgram(const QString &name)
{
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return found;
}

// The name is kept as a pointer, so it must outlive the object, as a string literal does.
ScopedEnv::ScopedEnv(const char *name, const QByteArray &value)
    : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
{
    set(value);
}

ScopedEnv::~ScopedEnv()
{
    if (m_wasSet)
        qputenv(m_name, m_old);
    else
        qunsetenv(m_name);
}

void ScopedEnv::set(const QByteArray &value)
{
    // Null, not empty, decides: an empty value that is not null still sets the variable.
    if (value.isNull())
        qunsetenv(m_name);
    else
        qputenv(m_name, value);
}

} // namespace testenv
