/*
 * Runs the alert helpers against a scripted presenter, which records the requests instead of
 * waiting for a user, and compares what it recorded with the expected texts. The fixture points
 * the main bundle at a copy with added translations before a helper looks a string up, and lets go
 * of the copy afterwards. One table holds the helpers that show something at once; a test of its
 * own covers the helper that only builds a request.
 */
#include "Common/Alerts.h"

#include "TestEnvironment.h"
#include "platform/Bundle.h"
#include "platform/Exception.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <functional>
#include <stdexcept>
#include <gtest/gtest.h>

namespace {

// A copy of the application bundle whose strings translate the exception texts, so
// that the alerts show they look both the format and the reason up.
class AlertsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The target must not exist yet, so that cp -R makes the copy under this very name; into
        // an existing folder it would put the bundle one level deeper.
        const QString bundle = testenv::freshDirectory(QStringLiteral("alerts")) + QStringLiteral("/Lobpress.app");
        ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-R"), testenv::bundleDirectory(), bundle}),
                  0);
        QFile strings(bundle + QStringLiteral("/Contents/Resources/en.lproj/Localizable.strings"));
        ASSERT_TRUE(strings.open(QIODevice::Append));
        // The leading line break keeps the first entry off an unfinished last line. The percent
        // sign in the translated reason shows whether that text is formatted a second time.
        strings.write("\n\"Exception: %@\" = \"Failure: %@\";\n\"ERR_DISK_FULL\" = \"The disk is full (100%).\";\n");
        strings.close();
        platform::Bundle::setMainBundlePath(bundle);
    }
    static void TearDownTestSuite() { platform::Bundle::setMainBundlePath(QString()); }
};

struct AlertCase
{
    const char *name;
    std::function<void()> show;
    bool shown;
    QString messageText;
    QString informativeText;
};

TEST_F(AlertsTest, ShowsEachFormOrNothing)
{
    const platform::Exception named(QStringLiteral("Print failed"), QStringLiteral("ERR_DISK_FULL"));
    // In the first row the reason key becomes "The disk is full (100%)." and then fills the %@ of
    // "Failure: %@". In the second, a %@ inside the reason has to come through as plain text.
    const AlertCase cases[] = {
        {"exception", [&] { ExceptionAlert(named); }, true, QStringLiteral("Print failed"),
         QStringLiteral("Failure: The disk is full (100%).")},
        {"exception with untranslated reason",
         [] { ExceptionAlert(platform::Exception(QStringLiteral("N"), QStringLiteral("no such key %@"))); }, true,
         QStringLiteral("N"), QStringLiteral("Failure: no such key %@")},
        {"other exception", [] { ExceptionAlert(std::runtime_error("boom")); }, true, QStringLiteral("Exception"),
         QStringLiteral("Failure: boom")},
        {"null exception", [] { ExceptionAlert(static_cast<const platform::Exception *>(nullptr)); }, false, {}, {}},
        {"warning", [] { WarningAlert(QStringLiteral("Paper jam")); }, true, QString(), QStringLiteral("Paper jam")},
        {"null warning", [] { WarningAlert(QString()); }, false, {}, {}},
        {"simple", [] { SimpleAlert(QStringLiteral("Title"), QStringLiteral("Body")); }, true, QStringLiteral("Title"),
         QStringLiteral("Body")},
        {"simple without message", [] { SimpleAlert(QStringLiteral("Title"), QString()); }, false, {}, {}},
    };
    for (const AlertCase &c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScriptedAlertPresenter alerts;
        c.show();
        // Stops the test on a wrong count, since front() below needs one request.
        ASSERT_EQ(alerts.requests().size(), c.shown ? 1u : 0u);
        if (!c.shown)
            continue;
        const platform::AlertRequest &request = alerts.requests().front();
        EXPECT_EQ(request.messageText, c.messageText);
        EXPECT_EQ(request.informativeText, c.informativeText);
        EXPECT_FALSE(request.sheet);
        // No titles or one: MessageBoxPresenter gives a request without titles a single OK, so
        // both look alike to the user.
        EXPECT_LE(request.buttons.size(), 1);
    }
}

TEST(Alerts, SimpleAlertObjectIsAWarningForTheCallerToRun)
{
    platform::ScriptedAlertPresenter alerts;
    const platform::AlertRequest request = SimpleAlertObject(QStringLiteral("details"), QStringLiteral("message"));
    // Building the request must not show it.
    EXPECT_TRUE(alerts.requests().empty());
    EXPECT_EQ(request.style, platform::AlertStyle::Warning);
    EXPECT_EQ(request.messageText, QStringLiteral("message"));
    EXPECT_EQ(request.informativeText, QStringLiteral("details"));
    EXPECT_TRUE(SimpleAlertObject(QString(), QString()).informativeText.isEmpty());
}

} // namespace
