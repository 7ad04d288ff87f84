// The whole print road as a user walks it: a run started with a printer-list
// hand-off file naming the local print server and one document shows the real
// option window; Print (pressed with QTest) queues the job on the real job queue,
// which sends it to the real print server of the tests; the server's spool then
// holds the document byte for byte with the job's option string.

#include "lobpress/JobTestSupport.h"
#include "lobpress/PrintServerFixture.h"

#include "Lobpress/window/JobNameWinController.h"
#include "Lobpress/window/OptionWinController.h"
#include "Lobpress/window/ui/OptionWindow.h"
#include "Lobpress/window/ui/SmallWindows.h"
#include "platform/Alert.h"
#include "platform/SettingsFolders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using lobpress::window::OptionWinController;
using lobpress::window::OptionWindow;

/// Long enough for the server to start the job, take its data and end it.
constexpr int kJobTimeoutMs = 60000;

struct RunOwner : lobpress::window::OptionRunOwner
{
    int removes = 0;
    int quits = 0;
    void removeAllPathObjects() override { ++removes; }
    void quitAppIfNeed() override { ++quits; }
};

struct RoadCase
{
    const char *name;
    const char *jobNameMode; ///< null: the sheet as it is (automatic names)
    const char *typedName;
    const char *expectedJobName; ///< as the option string carries it
};

void PrintTo(const RoadCase &c, std::ostream *os)
{
    *os << c.name;
}

class OptionWindowPrintRoadTest : public ::testing::TestWithParam<RoadCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
        server.setPrinters({QStringLiteral("LobpressPrinter")});
        installSmallWindows();
        controller = &lobpress::window::installOptionWindow();
        controller->setRunOwner(&owner);
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<OptionWindow *>(widget))
                window = found;
        }
        ASSERT_TRUE(window);
    }

    void TearDown() override
    {
        if (controller)
            controller->setRunOwner(nullptr);
    }

    QString handOff() const
    {
        QDir().mkpath(platform::folders::varTmp());
        const QString path = platform::folders::varTmp() + QStringLiteral("/__VKTL_PRINTER_LIST__road")
                             + GetParam().name;
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(
            QStringLiteral("%1\thttp\tLobpressPrinter\t0\t0\tLocal print server").arg(server.address()).toUtf8());
        return path;
    }

    PrintServer server;
    platform::ScriptedAlertPresenter alerts;
    RunOwner owner;
    OptionWinController *controller = nullptr;
    OptionWindow *window = nullptr;
};

TEST_P(OptionWindowPrintRoadTest, PrintSendsTheDocumentToTheHandedOffServer)
{
    const RoadCase &c = GetParam();
    const QString folder = testenv::freshDirectory(QStringLiteral("printroad"));
    const QString document = folder + QStringLiteral("/Road test.pdf");
    QByteArray bytes("%PDF-1.4\n");
    for (int i = 0; i < 5000; ++i)
        bytes.append(char(i * 7 % 256));
    {
        QFile file(document);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QStringList collected{handOff(), document};
    controller->startToShowWindow(collected);
    EXPECT_TRUE(collected == QStringList{document}) << "the hand-off file left the list";
    ASSERT_TRUE(window->isVisible());
    ASSERT_TRUE(window->printButton()->isEnabled());
    if (c.jobNameMode)
        JobNameWinController::sharedInstance().restoreValues(QString::fromLatin1(c.jobNameMode),
                                                             QString::fromLatin1(c.typedName));

    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner.quits > 0; }, kJobTimeoutMs)) << "the queue finishes the run";
    for (const auto &alert : alerts.requests())
        ADD_FAILURE() << "alert: " << alert.messageText.toStdString() << " " << alert.informativeText.toStdString();

    ASSERT_EQ(server.sessions().size(), 1);
    const int session = server.sessions().front();
    EXPECT_EQ(server.jobState(session), QStringLiteral("ended"));
    EXPECT_EQ(server.printer(session), QStringLiteral("LobpressPrinter"));
    EXPECT_TRUE(server.document(session) == bytes) << "the spool holds the document byte for byte";
    const QString options = server.optionString(session);
    EXPECT_TRUE(
        options.endsWith(QStringLiteral("JJN=%1&JUN=%2").arg(QString::fromLatin1(c.expectedJobName), jobtest::login())))
        << options.toStdString();
    EXPECT_EQ(options.count(QStringLiteral("JJN=")), 1) << options.toStdString();
}

INSTANTIATE_TEST_SUITE_P(JobName, OptionWindowPrintRoadTest,
                         ::testing::Values(RoadCase{"AutomaticName", nullptr, nullptr, "Road%20test.pdf"},
                                           RoadCase{"TypedName", "Input", "Weekly report", "Weekly%20report"}),
                         [](const auto &param) { return std::string(param.param.name); });

} // namespace
