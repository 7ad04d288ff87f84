// The whole print road as a user walks it: a run started with a printer-list
// hand-off file naming the local print server and one document shows the real
// option window; Print (pressed with QTest) queues the job on the real job queue,
// which sends it to the real print server of the tests; the server's spool then
// holds the document byte for byte with the job's option string.

#include "lobpress/JobTestSupport.h"
#include "lobpress/PrintServerFixture.h"

#include "Lobpress/window/JobNameWinController.h"
#include "Lobpress/window/OptionWinController.h"
#include "Lobpress/jobs/ProgressWinController.h"
#include "Lobpress/window/ui/OptionWindow.h"
#include "Lobpress/printorder/ui/PrintOrderWindow.h"
#include "Lobpress/window/ui/SmallWindows.h"
#include "Lobpress/plugins/PanePlugInMgr.h"
#include "Lobpress/plugins/ui/PanePlugInControls.h"
#include "Lobpress/options/ui/ComOrvanelKV2R4_PluginVKTLUI.h"
#include "printservice/SoapStandIn.h"
#include "platform/Alert.h"
#include "platform/SettingsFolders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using lobpress::window::OptionWinController;
using lobpress::window::OptionWindow;

/// Long enough for the server to start the job, take its data and end it.
constexpr int kJobTimeoutMs = 60000;

// Counts what the controller reports to its run owner. The fixture's runEnded() polls `quits`, so
// a run that reports its end without asking to quit does not count as finished there.
struct RunOwner : lobpress::window::OptionRunOwner
{
    int ends = 0;
    int quits = 0;
    void runEnded() override { ++ends; }
    void quitAppIfNeed() override { ++quits; }
};

struct RoadCase
{
    const char *name;
    const char *jobNameMode; ///< null: the sheet as it is (automatic names)
    const char *typedName;
    const char *expectedJobName; ///< as the option string carries it
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// RoadCase; without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const RoadCase &c, std::ostream *os)
{
    *os << c.name;
}

// Owns a print server, an alert recorder and a counting run owner; the controller and the window
// are borrowed. A printing test calls startToShowWindow(), waits in runEnded() and then reads what
// the server kept.
class OptionWindowPrintRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server as a user starts it: it lists "00001LobpressPrinter" and takes jobs
        // for the name the hand-off file gives, without the product code.
        ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
        installSmallWindows();
        controller = &lobpress::window::installOptionWindow();
        controller->setRunOwner(&owner);
        // topLevelWidgets() lists hidden windows too, so the option window is found before it has
        // been shown. If several existed, the last one listed would win.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<OptionWindow *>(widget))
                window = found;
        }
        ASSERT_TRUE(window);
    }

    void TearDown() override
    {
        // The owner is a member of this fixture and dies with it, so the controller must let go of
        // it first. The null check covers a SetUp() that stopped before it got the controller.
        if (controller)
            controller->setRunOwner(nullptr);
    }

    // Writes a one-line printer list of six tab-separated fields: address, protocol, printer name,
    // two zeros and a description. The file is closed when the QFile goes out of scope, before the
    // caller hands the path on.
    QString handOff() const
    {
        // Shared by all tests of the process, so every call gets a file name of its own: road1,
        // road2 and so on.
        static int serial = 0;
        QDir().mkpath(platform::folders::varTmp());
        const QString path = platform::folders::varTmp() + QStringLiteral("/__VKTL_PRINTER_LIST__road%1").arg(++serial);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(
            QStringLiteral("%1\thttp\tLobpressPrinter\t0\t0\tLocal print server").arg(server.address()).toUtf8());
        return path;
    }

    /// A document of its own bytes (`seed` tells documents apart).
    QString document(const QString &name, int seed, QByteArray *bytes) const
    {
        const QString path = testenv::freshDirectory(QStringLiteral("printroad")) + u'/' + name;
        bytes->append("%PDF-1.4\n");
        // As 7 and 256 share no factor, 256 successive bytes hold every byte value once, zeros and
        // line ends included. Seed 1 starts 1, 8, 15 and seed 2 starts 2, 9, 16, so two documents
        // differ right after the header.
        for (int i = 0; i < 5000; ++i)
            bytes->append(char((i * 7 + seed) % 256));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(*bytes);
        return path;
    }

    // qWaitFor() keeps handling events while it waits and returns as soon as the count is above
    // zero, or false after kJobTimeoutMs. The count is not reset, so it serves one run per
    // fixture.
    bool runEnded()
    {
        return QTest::qWaitFor([&] { return owner.quits > 0; }, kJobTimeoutMs);
    }

    void expectNoAlerts()
    {
        for (const auto &alert : alerts.requests())
            ADD_FAILURE() << "alert: " << alert.messageText.toStdString() << " " << alert.informativeText.toStdString();
    }

    /// The documents the server received, in the order of its sessions.
    QList<QByteArray> receivedDocuments() const
    {
        QList<QByteArray> documents;
        for (int session : server.sessions())
            documents.append(server.document(session));
        return documents;
    }

    PrintServer server;
    platform::ScriptedAlertPresenter alerts;
    RunOwner owner;
    OptionWinController *controller = nullptr;
    OptionWindow *window = nullptr;
};

class OptionWindowPrintRoadTest : public OptionWindowPrintRoad, public ::testing::WithParamInterface<RoadCase>
{};

TEST_P(OptionWindowPrintRoadTest, PrintSendsTheDocumentToTheHandedOffServer)
{
    const RoadCase &c = GetParam();
    QByteArray bytes;
    // The local name hides the method from here on, its own initializer included, hence the
    // `this->`.
    const QString document = this->document(QStringLiteral("Road test.pdf"), 0, &bytes);

    QStringList collected{handOff(), document};
    controller->startToShowWindow(collected);
    EXPECT_TRUE(collected.isEmpty()) << "the run took the hand-off file and its document";
    ASSERT_TRUE(window->isVisible());
    ASSERT_TRUE(window->printButton()->isEnabled());
    if (c.jobNameMode)
        JobNameWinController::sharedInstance().restoreValues(QString::fromLatin1(c.jobNameMode),
                                                             QString::fromLatin1(c.typedName));

    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    // Checked before any waiting: the window has to close within the click itself, while the job
    // may still be on its way.
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(runEnded()) << "the queue finishes the run";
    expectNoAlerts();

    ASSERT_EQ(server.sessions().size(), 1);
    const int session = server.sessions().front();
    EXPECT_EQ(server.jobState(session), QStringLiteral("ended"));
    EXPECT_EQ(server.printer(session), QStringLiteral("LobpressPrinter"));
    EXPECT_TRUE(server.document(session) == bytes) << "the spool holds the document byte for byte";
    const QString options = server.optionString(session);
    // For the first case the string has to end in JJN=Road%20test.pdf&JUN= and the login. arg()
    // with two arguments fills both places in one pass, so the %20 inside the name is not taken
    // for a place marker.
    EXPECT_TRUE(
        options.endsWith(QStringLiteral("JJN=%1&JUN=%2").arg(QString::fromLatin1(c.expectedJobName), jobtest::login())))
        << options.toStdString();
    EXPECT_EQ(options.count(QStringLiteral("JJN=")), 1) << options.toStdString();
}

// The automatic name is the document's file name with its space percent-encoded. The lambda makes
// `name` part of the test's name, so it has to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(JobName, OptionWindowPrintRoadTest,
                         ::testing::Values(RoadCase{"AutomaticName", nullptr, nullptr, "Road%20test.pdf"},
                                           RoadCase{"TypedName", "Input", "Weekly report", "Weekly%20report"}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST_F(OptionWindowPrintRoad, ReorderedDocumentsWithTheSameSettingsArriveInTheNewOrder)
{
    // Sized up front, because document() fills the elements through pointers to them; growing the
    // list in between could move them.
    QList<QByteArray> bytes(3);
    const QStringList documents{document(QStringLiteral("a.pdf"), 1, &bytes[0]),
                                document(QStringLiteral("b.pdf"), 2, &bytes[1]),
                                document(QStringLiteral("c.pdf"), 3, &bytes[2])};
    QStringList collected = QStringList{handOff()} + documents;
    controller->startToShowWindow(collected);
    ASSERT_TRUE(window->isVisible());

    QTest::mouseClick(window->printOrderButton(), Qt::LeftButton);
    PrintOrderWindow *order = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<PrintOrderWindow *>(widget); found && found->isVisible())
                order = found;
        return order != nullptr;
    }));
    // The last document goes first: select it and press Up twice.
    order->orderTable()->selectRow(2);
    // a, b, c becomes a, c, b and then c, a, b. The second press works because the selection moves
    // along with the row.
    QTest::mouseClick(order->upButton(), Qt::LeftButton);
    QTest::mouseClick(order->upButton(), Qt::LeftButton);
    QTest::mouseClick(order->okButton(), Qt::LeftButton);
    EXPECT_EQ(window->fileNameField()->text(), QStringLiteral("c.pdf"));

    QTest::mouseClick(window->sameSettingForNextBox(), Qt::LeftButton);
    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible()) << "the other documents go without the window";
    ASSERT_TRUE(runEnded());
    expectNoAlerts();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.sessions().size() == 3; }, kJobTimeoutMs));
    // Seeds 3, 1, 2. Wrapped in EXPECT_TRUE, a mismatch does not dump three binary documents into
    // the log.
    EXPECT_TRUE(receivedDocuments() == (QList<QByteArray>{bytes[2], bytes[0], bytes[1]}));
}

TEST_F(OptionWindowPrintRoad, TheProductsPanesSettingsTravelWithTheJob)
{
    // As the program starts: the panes' control builder, then the product's bundles.
    lobpress::plugins::PanePlugInControls::installInSharedHost();
    auto &host = lobpress::plugins::PanePlugInMgr::sharedInstance();
    ASSERT_TRUE(host.loadPlugIns());
    ASSERT_FALSE(host.paneNames().isEmpty());

    QByteArray bytes;
    QStringList collected{handOff(), document(QStringLiteral("panes.pdf"), 6, &bytes)};
    controller->startToShowWindow(collected);
    ASSERT_TRUE(window->isVisible());
    host.setStringValue(QStringLiteral("3"), QStringLiteral("Copies"));
    ASSERT_EQ(host.getStringValueFromKey(QStringLiteral("Copies")), QStringLiteral("3"));
    // The window as a user sees it with the product's panes.
    const QString renders = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/window/renders");
    QDir().mkpath(renders);
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(renders + QStringLiteral("/OptionWindow-ProductPanes.png")));

    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    ASSERT_TRUE(runEnded());
    expectNoAlerts();
    ASSERT_EQ(server.sessions().size(), 1);
    const int session = server.sessions().front();
    EXPECT_TRUE(server.document(session) == bytes);
    const QString options = server.optionString(session);
    // The closing ampersand makes this match 3 and not 30.
    EXPECT_TRUE(options.contains(QStringLiteral("PR_COPIES=3&"))) << options.toStdString();
    EXPECT_TRUE(options.contains(QStringLiteral("PR_DUPLEX="))) << "the panes' other settings go too";
}

TEST_F(OptionWindowPrintRoad, WhatThePopupsShowAsPickedIsWhatThePrintedJobCarries)
{
    // The destination's resource service: entries whose pairs come in orders of the
    // server's own, a profile named as the popup's own "None", two fonts of one
    // display name, finishers named without their capabilities, and one list whose
    // reply is no XML.
    SoapStandIn soap;
    // Set before the bundles load and the window opens, so that the replies are in place whichever
    // of these steps asks for them.
    soap.setControl({{"fixtures", QJsonObject{{"getCalibFileList", "calib_pair_orders.xml"},
                                              {"getDeviceLinkFileList", "devicelink_pair_orders.xml"},
                                              {"getFontList", "font_same_names.xml"},
                                              {"getUserTrcProfileList", "not_xml.xml"},
                                              {"getPrePostDeviceList", "prepost_devices_only.xml"}}}});
    lobpress::plugins::PanePlugInControls::installInSharedHost();
    auto &host = lobpress::plugins::PanePlugInMgr::sharedInstance();
    ASSERT_TRUE(host.loadPlugIns());

    QByteArray bytes;
    QStringList collected{handOff(), document(QStringLiteral("picked.pdf"), 9, &bytes)};
    controller->startToShowWindow(collected);
    ASSERT_TRUE(window->isVisible());
    // Searches all descendants of the window, so it also finds controls on tabs that are not in
    // front. Null when no control has the keyword, which the ASSERT in the loop catches.
    const auto control = [this](const QString &keyword) -> ComOrvanelKV2R4_PluginVKTLUI * {
        for (auto *one : window->findChildren<ComOrvanelKV2R4_PluginVKTLUI *>())
            if (one->mainKeyword() == keyword)
                return one;
        return nullptr;
    };
    const struct
    {
        const char *keyword;
        const char *value; // picked by the item that carries it
        const char *shown;
        // Ends with the ampersand so that a longer value with the same beginning does not match;
        // the staple position goes out as a number, not under its own name.
        const char *sent;
    } picks[] = {
        {"CalibrationFile", "Calib_B.cal", "Calib_B.cal", "CL_CALIB=Calib_B.cal&"},
        {"DeviceLinkProfile", "None", "None", "CL_DEVLINK=None&"},
        {"MemoCommentFont", "Helvetica-Narrow", "Helvetica", "MM_CMTFONT=Helvetica-Narrow&"},
        // The finishers said nothing of what they can do: every position is offered.
        {"Staple", "TopLeftCorner", nullptr, "FN_STAPLE=1&"},
    };
    for (const auto &pick : picks) {
        SCOPED_TRACE(pick.keyword);
        ComOrvanelKV2R4_PluginVKTLUI *popup = control(QString::fromLatin1(pick.keyword));
        ASSERT_TRUE(popup);
        // isVisible() would be false for a control on a tab in the back; isHidden() tells only
        // whether the control itself was hidden.
        ASSERT_FALSE(popup->isHidden());
        const PopupPairs pairs = popup->popupButtonArray();
        int index = -1;
        // No break, so the last match counts: if the popup's own entry and a profile both carry
        // None, the later one is picked.
        for (int i = 0; i < pairs.size(); ++i)
            if (pairs.at(i).value(1) == QString::fromLatin1(pick.value))
                index = i;
        ASSERT_GE(index, 0) << "offered";
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so
        // the test emits it itself.
        popup->popupButton()->setCurrentIndex(index);
        emit popup->popupButton()->activated(index);
        if (pick.shown) {
            // Editing of the field ends (Return would press Print, the default button).
            emit popup->popupButton()->lineEdit()->editingFinished();
            EXPECT_EQ(popup->popupButton()->currentText(), QString::fromLatin1(pick.shown));
            // The text alone cannot tell the two fonts shown as Helvetica apart; a control that
            // looked its entry up again by text could jump to the other one here.
            EXPECT_EQ(popup->popupButton()->currentIndex(), index);
        }
    }

    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    ASSERT_TRUE(runEnded());
    expectNoAlerts();
    ASSERT_EQ(server.sessions().size(), 1);
    const QString options = server.optionString(server.sessions().front());
    for (const auto &pick : picks)
        EXPECT_TRUE(options.contains(QString::fromLatin1(pick.sent))) << pick.sent << " in " << options.toStdString();
}

TEST_F(OptionWindowPrintRoad, DirectDropCommandQueuesWithoutTheWindow)
{
    QByteArray bytes;
    const QString doc = document(QStringLiteral("direct.pdf"), 4, &bytes);
    // Takes the place of the hand-off file: the same six fields come as an argument, so the
    // collected list below holds the document alone. It is given before startToShowWindow(), which
    // acts on it.
    controller->loadAppleScriptArguments(
        {{QStringLiteral("toPrinter"),
          QStringLiteral("%1\thttp\tLobpressPrinter\t0\t0\tDroplet server").arg(server.address())},
         {QStringLiteral("isPrintWithoutDlg"), true}});
    QStringList collected{doc};
    controller->startToShowWindow(collected);
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(runEnded());
    expectNoAlerts();
    EXPECT_TRUE(receivedDocuments() == QList<QByteArray>{bytes});
}

TEST_F(OptionWindowPrintRoad, CancelQueuesNothing)
{
    QByteArray bytes;
    QStringList collected{handOff(), document(QStringLiteral("kept.pdf"), 5, &bytes)};
    controller->startToShowWindow(collected);
    ASSERT_TRUE(window->isVisible());
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    // Checked without waiting, so cancelling has to end the run within the click, and exactly
    // once.
    EXPECT_EQ(owner.quits, 1);
    EXPECT_TRUE(ProgressWinController::sharedInstance().jobList().empty());
    EXPECT_TRUE(server.commands().isEmpty()) << "nothing reached the server";
}

} // namespace
