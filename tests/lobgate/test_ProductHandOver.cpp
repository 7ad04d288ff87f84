// The open script's hand-over to a real product application: the stamped Lobpress
// of the second product is started with the hand-off file and a document, comes up
// under its own bundle identifier, takes a second hand-over over the session bus,
// and quits when asked.

#include "Lobgate/core/LauncherOpenScript.h"
#include "Lobgate/core/PrinterListHandOff.h"
#include "Lobgate/core/ProductHandOver.h"
#include "platform/sessionbus/DocumentSender.h"
#include "platform/Bundle.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Limit for a real process to start or to end, hence longer than a wait on a window. The waits
// return as soon as the bus name appears or goes.
constexpr int kLaunchBoundMs = 120000;

// The product name becomes part of the folder name: "Tessaro 60" gives "OV Lobsuite for Tessaro
// 60.app" in the launcher's resources.
QString productApplication(const QString &product)
{
    return QStringLiteral(LOBGATE_BUNDLE_DIR) + QStringLiteral("/Contents/Resources/OV Lobsuite for ") + product
           + QStringLiteral(".app");
}

// An error reply counts as not registered. The bus must be connected, because interface() gives
// null otherwise; the test below checks that before its first call.
bool serviceRegistered(const QDBusConnection &bus, const QString &name)
{
    const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(name);
    return reply.isValid() && reply.value();
}

} // namespace

// The two products share their structure but not their resource files, so each row names the files
// its bundle must contain. Validity is asserted first, since the other checks read from the
// bundle.
TEST(ProductHandOverTest, ProductApplicationsAreStampedFromLobpress)
{
    const struct
    {
        QString product, identifier, ppd, panes, convert;
    } products[] = {
        {QStringLiteral("Tessaro 1200"), QStringLiteral("com.orvanel.Lobsuite.Tessaro1200"),
         QStringLiteral("Lobpress.ppd"), QStringLiteral("PanesTree.plist"), QStringLiteral("ConvertTable.plist")},
        {QStringLiteral("Tessaro 60"), QStringLiteral("com.orvanel.Lobsuite.Tessaro60"),
         QStringLiteral("Tessaro60.ppd"), QStringLiteral("Tessaro60PanesTree.plist"),
         QStringLiteral("Tessaro60ConvertTable.plist")},
    };
    for (const auto &p : products) {
        SCOPED_TRACE(p.product.toStdString());
        const platform::Bundle bundle(productApplication(p.product));
        ASSERT_TRUE(bundle.isValid());
        EXPECT_EQ(bundle.bundleIdentifier(), p.identifier);
        EXPECT_EQ(bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleName")).toString(),
                  QStringLiteral("OV Lobsuite for ") + p.product);
        EXPECT_TRUE(QFileInfo(bundle.executablePath()).isExecutable());
        for (const QString &file : {p.ppd, p.panes, p.convert})
            EXPECT_TRUE(QFileInfo::exists(bundle.resourcePath() + u'/' + file)) << file.toStdString();
        EXPECT_TRUE(QFileInfo(bundle.builtInPlugInsPath()).isDir());
    }
}

TEST(ProductHandOverTest, RealProductStartsWithThePathsThenTakesOpenOverTheBus)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no session bus (run under scripts/with-session-bus.sh)";
    const QString identifier = QStringLiteral("com.orvanel.Lobsuite.Tessaro60");
    // The name has to be free at the start. An instance already running would satisfy the wait for
    // registration below, and the test would pass without having started anything.
    ASSERT_FALSE(serviceRegistered(bus, identifier));
    // The product must find its own bundle, not the one the tests point at.
    testenv::ScopedEnv mainBundle("LOBPRESS_MAIN_BUNDLE", QByteArray());

    const QString folder = testenv::freshDirectory(QStringLiteral("real-product"));
    const auto handOff = lobgate::PrinterListHandOff(folder).write(
        QStringLiteral("127.0.0.1:9\thttp\tLobpressPrinter\t4\t2\tPress room"));
    ASSERT_TRUE(handOff.ok) << handOff.error.toStdString();
    const QString document = folder + QStringLiteral("/document.pdf");
    ASSERT_TRUE(testenv::writeFile(document, "%PDF-1.4\n"));

    // The order of the paths matters: the hand-off file comes first and the document after it.
    lobgate::OpenScript script{productApplication(QStringLiteral("Tessaro 60")), {handOff.path, document}};
    const lobgate::ProductHandOver handOver(bus);
    const lobgate::ScriptOutcome started = handOver.run(script.text());
    ASSERT_TRUE(started.ok) << started.error.toStdString();
    // A successful outcome does not yet mean that the application is up. Its name on the bus shows
    // that, and the second hand-over needs it to be there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return serviceRegistered(bus, identifier); }, kLaunchBoundMs));

    // Running now: the next hand-over is an Open to that instance.
    const lobgate::ScriptOutcome again = handOver.open(script.applicationPath, {document});
    // Expected, not asserted, so that a failure here still lets the test go on and ask the product
    // to quit.
    EXPECT_TRUE(again.ok) << again.error.toStdString();

    lobpress::SendOptions options;
    options.bundleIdentifier = identifier;
    EXPECT_TRUE(lobpress::DocumentSender(options, bus).sendQuit().delivered);
    // Delivery only says that the request arrived. The wait for the name to leave the bus shows
    // that the product acted on it, and leaves the name free for another run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !serviceRegistered(bus, identifier); }, kLaunchBoundMs));
}
