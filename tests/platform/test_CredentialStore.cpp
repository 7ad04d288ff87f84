// The credential store against a real Secret Service (gnome-keyring under
// scripts/with-session-bus.sh), and against one that stops answering: a service of
// the test's own on a private bus that takes every call and never replies.

#include "platform/CredentialStore.h"

#include "TestEnvironment.h"
#include "platform/SystemLog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <atomic>
#include <gtest/gtest.h>

using namespace platform;

namespace {

const credentials::Attributes kItem{{QStringLiteral("list"), QStringLiteral("destinations_http")},
                                    {QStringLiteral("server"), QStringLiteral("127.0.0.1")}};

// Set in the environment of the child that talks to the unanswering service.
constexpr char kUnansweredChild[] = "LOBPRESS_TEST_UNANSWERED_SECRETS";
const QString kSecretsName = QStringLiteral("org.freedesktop.secrets");
// libdbus and GDBus give up on an unanswered call after 25 s; ours must end first.
constexpr qint64 kBusOwnTimeoutMs = 25000;
constexpr int kBusStartMs = 10000;
// Bounds the wait for the child, which without its own time-outs would wait out
// the bus's, several times over.
constexpr int kChildMs = 240000;
constexpr int kPollMs = 50;

/// A D-Bus daemon of the test's own (tests/platform/data/private-bus.conf).
class PrivateBus
{
public:
    PrivateBus()
    {
        const QString program = testenv::findProgram(QStringLiteral("dbus-daemon"));
        if (program.isEmpty())
            return;
        m_daemon.start(program, {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                                 QStringLiteral("--config-file=%1/private-bus.conf").arg(LOBPRESS_TEST_DATA_DIR)});
        if (!m_daemon.waitForStarted())
            return;
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(kBusStartMs)) {}
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

/// Takes every call and never answers it, as a hung keyring does.
class UnansweringService : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override { return QString(); }
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override
    {
        ++calls;
        return true;
    }
    std::atomic<int> calls{0};
};

} // namespace

TEST(CredentialStore, StoreFindReplaceRemove)
{
    if (!credentials::isAvailable())
        GTEST_SKIP() << "no Secret Service on the session bus (run under scripts/with-session-bus.sh)";
    const credentials::Attributes id = kItem;
    ASSERT_EQ(credentials::store(id, QStringLiteral("test"), QStringLiteral("s3cret é")), credentials::Status::Ok);
    EXPECT_EQ(credentials::find(id).value_or(QString()), QStringLiteral("s3cret é"));
    ASSERT_EQ(credentials::store(id, QStringLiteral("test"), QStringLiteral("new")), credentials::Status::Ok);
    EXPECT_EQ(credentials::find(id).value_or(QString()), QStringLiteral("new"));

    credentials::Attributes other = id;
    other[QStringLiteral("server")] = QStringLiteral("127.0.0.2");
    credentials::Status status{};
    EXPECT_FALSE(credentials::find(other, &status));
    EXPECT_EQ(status, credentials::Status::NotFound);

    EXPECT_EQ(credentials::remove(id), credentials::Status::Ok);
    EXPECT_EQ(credentials::remove(id), credentials::Status::NotFound);
    EXPECT_FALSE(credentials::find(id));
}

TEST(CredentialStore, AServiceThatStopsAnsweringCostsOneBoundedWait)
{
    const PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon cannot be started";
    const QString connectionName = QStringLiteral("unanswering-secrets");
    UnansweringService service;
    {
        QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), connectionName);
        ASSERT_TRUE(connection.isConnected());
        ASSERT_TRUE(connection.registerVirtualObject(QStringLiteral("/"), &service, QDBusConnection::SubPath));
        ASSERT_TRUE(connection.registerService(kSecretsName));
    }

    // libsecret keeps one bus connection for the whole process, so the calls run in
    // a child of this program that knows only the private bus.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QString::fromLatin1(kUnansweredChild), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=CredentialStoreUnanswered.*")});
    // The service's calls are taken on this thread's event loop: keep it running.
    const QDeadlineTimer deadline(kChildMs);
    while (child.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        child.waitForFinished(kPollMs);
        QCoreApplication::processEvents();
    }
    const bool ended = child.state() == QProcess::NotRunning;
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray output = child.readAll();
    EXPECT_TRUE(ended) << output.constData();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
    EXPECT_GT(service.calls.load(), 0) << "the calls reached the unanswering service";

    QDBusConnection(connectionName).unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(connectionName);
}

// The child's half of the test above; skipped when run on its own.
TEST(CredentialStoreUnanswered, CallsEndInTimeLeaveTheStoreAloneAndLogOnce)
{
    if (qEnvironmentVariableIsEmpty(kUnansweredChild))
        GTEST_SKIP() << "runs as the child of AServiceThatStopsAnsweringCostsOneBoundedWait";
    log::Capture capture;
    QElapsedTimer clock;
    clock.start();

    credentials::Status status = credentials::Status::Ok;
    EXPECT_FALSE(credentials::find(kItem, &status));
    EXPECT_EQ(status, credentials::Status::Unavailable);
    // Loading a list asks once per destination: the later ones do not wait again.
    status = credentials::Status::Ok;
    EXPECT_FALSE(credentials::find(kItem, &status));
    EXPECT_EQ(status, credentials::Status::Unavailable);
    EXPECT_EQ(credentials::store(kItem, QStringLiteral("test"), QStringLiteral("pw")),
              credentials::Status::Unavailable);
    EXPECT_EQ(credentials::remove(kItem), credentials::Status::Unavailable);
    EXPECT_FALSE(credentials::isAvailable());
    EXPECT_LT(clock.elapsed(), kBusOwnTimeoutMs) << "the calls waited for the bus's own time-out";

    QStringList failures;
    for (const QString &line : capture.lines()) {
        if (line.startsWith(QStringLiteral("### credential store")))
            failures.append(line);
    }
    ASSERT_EQ(failures.size(), 1) << failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(failures.first().contains(QStringLiteral("did not answer"))) << failures.first().toStdString();
    EXPECT_FALSE(failures.first().contains(QStringLiteral("pw")));
}
