// DnsSdBrowser against a real avahi-daemon on a private system bus: services
// published with avahi-publish are found once each and resolved to the daemon's
// host and their port (a service whose host answers late once it does), a withdrawn
// one is reported gone, names outside ASCII come
// through whole, and without any daemon the search ends at once with its reason.

#include "AvahiFixture.h"
#include "Lobwire/DnsSdBrowser.h"
#include "Lobwire/DnsSdBrowser_p.h"
#include "platform/SystemLog.h"
#include "support/TestEnvironment.h"
#include "support/SpinUntil.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <map>

namespace {

const QString kType = QStringLiteral("_http._tcp");

/// What the browser has reported so far, kept as the window would keep it.
struct Seen
{
    explicit Seen(DnsSdBrowser &browser)
    {
        QObject::connect(&browser, &DnsSdBrowser::serviceFound, &browser, [this](const DnsSdService &service) {
            ++foundCount[service.name];
            live[service.name] = service;
        });
        QObject::connect(&browser, &DnsSdBrowser::serviceRemoved, &browser,
                         [this](const DnsSdService &service) { live.erase(service.name); });
        QObject::connect(&browser, &DnsSdBrowser::serviceResolved, &browser,
                         [this](const DnsSdService &service, const QString &host, quint16 port) {
                             addresses[service.name] = DnsSdBrowser::serverAddress(host, port);
                         });
        QObject::connect(&browser, &DnsSdBrowser::searchFailed, &browser,
                         [this](const QString &reason) { failure = reason; });
    }
    std::map<QString, int> foundCount;
    std::map<QString, DnsSdService> live;
    std::map<QString, QString> addresses;
    QString failure;
};

QString expectedAddress(quint16 port)
{
    return DnsSdBrowser::serverAddress(AvahiDaemon::kHostName + QStringLiteral(".local"), port);
}

} // namespace

TEST(DnsSdBrowserTest, ServerAddressLeavesOutTheDefaultPort)
{
    struct Case
    {
        QString host;
        quint16 port;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("office.local"), 80, QStringLiteral("office.local")},
        {QStringLiteral("office.local"), 8080, QStringLiteral("office.local:8080")},
        {QStringLiteral("office.local"), 0, QStringLiteral("office.local")},
        {QString(), 8080, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DnsSdBrowser::serverAddress(c.host, c.port), c.expected) << c.host.toStdString() << " " << c.port;
}

TEST(DnsSdBrowserTest, ServicesComeAndGoOnceEach)
{
    AvahiDaemon daemon;
    ASSERT_AVAHI_RUNNING(daemon);
    AvahiDaemon::Publication one = daemon.publish(QStringLiteral("Printer One"), 8080);
    ASSERT_TRUE(one) << daemon.lastError().toStdString();

    DnsSdBrowser browser;
    Seen seen(browser);
    ASSERT_TRUE(browser.start(kType));
    EXPECT_TRUE(browser.isRunning());
    // A service published while the search runs is found as well.
    AvahiDaemon::Publication two = daemon.publish(QStringLiteral("Printer Two"), 80);
    ASSERT_TRUE(two) << daemon.lastError().toStdString();

    ASSERT_TRUE(testenv::spinUntil([&] { return seen.addresses.size() == 2; }, AvahiDaemon::kBoundMs));
    EXPECT_EQ(seen.addresses[QStringLiteral("Printer One")], expectedAddress(8080));
    EXPECT_EQ(seen.addresses[QStringLiteral("Printer Two")], expectedAddress(80));
    const DnsSdService first = seen.live[QStringLiteral("Printer One")];
    EXPECT_EQ(first.type, kType);
    EXPECT_EQ(first.domain, QStringLiteral("local"));

    AvahiDaemon::withdraw(one);
    ASSERT_TRUE(testenv::spinUntil([&] { return seen.live.size() == 1; }, AvahiDaemon::kBoundMs));
    EXPECT_EQ(seen.live.count(QStringLiteral("Printer Two")), 1u);

    // Published again, it comes back as a service found anew.
    one = daemon.publish(QStringLiteral("Printer One"), 8080);
    ASSERT_TRUE(one) << daemon.lastError().toStdString();
    ASSERT_TRUE(testenv::spinUntil([&] { return seen.live.size() == 2; }, AvahiDaemon::kBoundMs));
    EXPECT_EQ(seen.foundCount[QStringLiteral("Printer One")], 2);
    EXPECT_EQ(seen.foundCount[QStringLiteral("Printer Two")], 1);
    EXPECT_TRUE(seen.failure.isEmpty()) << seen.failure.toStdString();
}

TEST(DnsSdBrowserTest, JapaneseServiceNameComesThroughWhole)
{
    AvahiDaemon daemon;
    ASSERT_AVAHI_RUNNING(daemon);
    const QString name = QStringLiteral("営業部のプリンタ 2F");
    AvahiDaemon::Publication service = daemon.publish(name, 631);
    ASSERT_TRUE(service) << daemon.lastError().toStdString();

    DnsSdBrowser browser;
    Seen seen(browser);
    ASSERT_TRUE(browser.start(kType));
    ASSERT_TRUE(testenv::spinUntil([&] { return seen.addresses.count(name) == 1; }, AvahiDaemon::kBoundMs));
    EXPECT_EQ(seen.live[name].name, name);
    EXPECT_EQ(seen.addresses[name], expectedAddress(631));
}

TEST(DnsSdBrowserTest, ServiceWhoseHostAnswersLateIsResolvedOnceItDoes)
{
    // A resolve that times out (a host slow to answer, a daemon busy with a large
    // network) is tried again: the row gets its address once the host answers.
    const QString host = QStringLiteral("late-host.local");
    AvahiDaemon daemon;
    ASSERT_AVAHI_RUNNING(daemon);
    AvahiDaemon::Publication service = daemon.publish(QStringLiteral("Late Host"), 8090, host);
    ASSERT_TRUE(service) << daemon.lastError().toStdString();

    platform::log::Capture log;
    DnsSdBrowser browser;
    Seen seen(browser);
    ASSERT_TRUE(browser.start(kType));
    ASSERT_TRUE(
        testenv::spinUntil([&] { return seen.live.count(QStringLiteral("Late Host")) == 1; }, AvahiDaemon::kBoundMs));
    // avahi gives up on the first resolve after about 5 s; the browser says it tries again.
    ASSERT_TRUE(
        testenv::spinUntil([&] { return log.containsPart(QStringLiteral("DNS-SD resolve of \"Late Host\" failed")); },
                           AvahiDaemon::kBoundMs));
    EXPECT_EQ(seen.addresses.count(QStringLiteral("Late Host")), 0U);
    AvahiDaemon::Publication address = daemon.publishAddress(host, QStringLiteral("127.0.0.9"));
    ASSERT_TRUE(address) << daemon.lastError().toStdString();
    ASSERT_TRUE(testenv::spinUntil([&] { return seen.addresses.count(QStringLiteral("Late Host")) == 1; },
                                   AvahiDaemon::kBoundMs));
    EXPECT_EQ(seen.addresses[QStringLiteral("Late Host")], DnsSdBrowser::serverAddress(host, 8090));
}

// Resolver making that the daemon refuses for the services named "Refused ...":
// the first kRefusals asks for each (a D-Bus time-out while the daemon is busy).
struct RefusingResolverNew
{
    static inline std::atomic_int refusals = 0;
    static inline std::atomic_int asks = 0;
    static inline std::atomic_int okAfter = 0;

    static AvahiServiceResolver *make(AvahiClient *client, AvahiIfIndex interface, AvahiProtocol protocol,
                                      const char *name, const char *type, const char *domain,
                                      AvahiProtocol addressProtocol, AvahiLookupFlags flags,
                                      AvahiServiceResolverCallback callback, void *context)
    {
        if (QString::fromUtf8(name).startsWith(QStringLiteral("Refused")) && asks++ < okAfter) {
            ++refusals;
            return nullptr;
        }
        return avahi_service_resolver_new(client, interface, protocol, name, type, domain, addressProtocol, flags,
                                          callback, context);
    }

    explicit RefusingResolverNew(int refused)
    {
        refusals = 0;
        asks = 0;
        okAfter = refused;
        dnssd::setServiceResolverNew(&make);
    }
    ~RefusingResolverNew() { dnssd::setServiceResolverNew(nullptr); }
};

TEST(DnsSdBrowserTest, AServiceWhoseResolverCannotBeMadeIsTriedAgain)
{
    AvahiDaemon daemon;
    ASSERT_AVAHI_RUNNING(daemon);
    AvahiDaemon::Publication refused = daemon.publish(QStringLiteral("Refused Once"), 8081);
    ASSERT_TRUE(refused) << daemon.lastError().toStdString();
    AvahiDaemon::Publication steady = daemon.publish(QStringLiteral("Steady"), 8082);
    ASSERT_TRUE(steady) << daemon.lastError().toStdString();

    {
        // Refused at first: the service is asked for again and gets its address.
        RefusingResolverNew refusing(DnsSdBrowser::kResolveAttempts - 1);
        DnsSdBrowser browser;
        Seen seen(browser);
        ASSERT_TRUE(browser.start(kType));
        ASSERT_TRUE(testenv::spinUntil([&] { return seen.addresses.size() == 2; }, AvahiDaemon::kBoundMs));
        EXPECT_EQ(seen.addresses[QStringLiteral("Refused Once")], expectedAddress(8081));
        EXPECT_EQ(seen.addresses[QStringLiteral("Steady")], expectedAddress(8082));
        EXPECT_EQ(RefusingResolverNew::refusals.load(), DnsSdBrowser::kResolveAttempts - 1);
    }
    {
        // Refused every time: kResolveAttempts asks in all, then the row keeps no
        // address, and the other service is resolved all the same.
        RefusingResolverNew refusing(1000);
        DnsSdBrowser browser;
        Seen seen(browser);
        ASSERT_TRUE(browser.start(kType));
        ASSERT_TRUE(testenv::spinUntil(
            [&] {
                return seen.addresses.count(QStringLiteral("Steady")) == 1
                       && RefusingResolverNew::refusals.load() == DnsSdBrowser::kResolveAttempts;
            },
            AvahiDaemon::kBoundMs));
        EXPECT_EQ(seen.live.count(QStringLiteral("Refused Once")), 1u);
        EXPECT_EQ(seen.addresses.count(QStringLiteral("Refused Once")), 0u);
        EXPECT_TRUE(seen.failure.isEmpty()) << seen.failure.toStdString();
    }
}

TEST(DnsSdBrowserTest, DaemonThatGoesAwayTakesItsServicesWithIt)
{
    AvahiDaemon daemon;
    ASSERT_AVAHI_RUNNING(daemon);
    AvahiDaemon::Publication service = daemon.publish(QStringLiteral("Short-lived"), 8080);
    ASSERT_TRUE(service) << daemon.lastError().toStdString();

    DnsSdBrowser browser;
    Seen seen(browser);
    ASSERT_TRUE(browser.start(kType));
    ASSERT_TRUE(testenv::spinUntil([&] { return seen.live.size() == 1; }, AvahiDaemon::kBoundMs));

    daemon.stop();
    ASSERT_TRUE(testenv::spinUntil([&] { return !seen.failure.isEmpty(); }, AvahiDaemon::kBoundMs));
    EXPECT_EQ(seen.live.count(QStringLiteral("Short-lived")), 0u);
    EXPECT_FALSE(browser.isRunning());
}

TEST(DnsSdBrowserTest, NoDaemonEndsTheSearchAtOnceWithItsReason)
{
    // The same bus address the daemons of this program use, with nothing behind it.
    const QString folder = testenv::root() + QStringLiteral("/avahi");
    QProcess::execute(AvahiDaemon::scriptPath(QStringLiteral("stop.sh")), {folder});
    const testenv::ScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + folder + "/bus.sock").toUtf8());

    DnsSdBrowser browser;
    QSignalSpy failed(&browser, &DnsSdBrowser::searchFailed);
    QSignalSpy found(&browser, &DnsSdBrowser::serviceFound);
    EXPECT_FALSE(browser.start(kType));
    EXPECT_FALSE(browser.isRunning());
    // Reported through the event loop, like every other outcome.
    ASSERT_TRUE(failed.count() == 1 || failed.wait(AvahiDaemon::kBoundMs));
    EXPECT_FALSE(failed.front().front().toString().isEmpty());
    EXPECT_EQ(found.count(), 0);
    // A second start does not try again.
    EXPECT_FALSE(browser.start(kType));
}
