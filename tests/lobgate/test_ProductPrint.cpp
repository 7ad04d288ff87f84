// From the launcher to the print server, as a user goes: the launcher (its real
// wiring, under the offscreen platform) with a product chosen, a destination added
// through its chooser against the local print server, two documents dropped on the
// drop area, their order changed in the print-order window, and Next. The
// launcher's open script starts the product's application (a private copy of the
// stamped product, under a bus identifier of this test's own) with the hand-off
// file first and the documents after it; the product takes its destination from
// the hand-off file, a hand presses Print in its option window for each document,
// both jobs reach the server for the chosen logical printer in the user's order,
// and the product quits by itself once its run is over. The product, started by the
// session-bus sender with its standard error going nowhere, leaves its log lines
// where the README says: the system log or the journal when their socket is there,
// else the user's log file under the XDG state folder.
//
// The product is its own process, so Print is pressed by the program the test
// places as the product's executable (printhand/main.cpp): the product's own
// start-up with a hand at the window, since the product offers no way to press its
// buttons from outside.

#include "Lobgate/core/LobgateController.h"
#include "Lobgate/core/ProductHandOver.h"
#include "Lobgate/ui/LobgateWindow.h"
#include "Lobgate/ui/LobgateWiring.h"
#include "LobgateTestSupport.h"
#include "PrivateProduct.h"
#include "Lobpress/printorder/PrintOrderWinController.h"
#include "Lobpress/printorder/ui/PrintOrderWindow.h"
#include "Lobwire/ChooserSheetConroller.h"
#include "Lobwire/HttpAuthWinController.h"
#include "lobpress/PrintServerFixture.h"
#include "platform/SettingsFolders.h"
#include "platform/SystemLog_p.h"
#include "support/HangWatchdog.h"

#include <QComboBox>
#include <QDBusConnection>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>
#include <unistd.h>

using namespace lobgatetest;

namespace {

const QString kPrinter = QStringLiteral("LobpressPrinter");
const QString kDestinationName = QStringLiteral("Press room");

constexpr int kWindowBoundMs = 20000;
/// Start, both jobs and their ends on a loaded machine (a bound, never a pause).
constexpr int kJobBoundMs = 120000;
/// The product's queue ends 0.2 s after the server has the last job; then it quits.
constexpr int kAutoQuitBoundMs = 30000;
constexpr int kQuitBoundMs = 10000;
/// Longer than the bounds of one run together, shorter than the runner's time-out.
constexpr std::chrono::seconds kHangBound{270};

QString renderPath(const QString &name)
{
    const QString folder = QStringLiteral(LOBPRESS_BINARY_DIR) + QStringLiteral("/tests/lobgate/renders");
    QDir().mkpath(folder);
    return folder + u'/' + name + QStringLiteral(".png");
}

QStringList reportLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

class ProductPrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no D-Bus session bus (run under scripts/with-session-bus.sh)";
        ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
        // The server as a user starts it, for this product: its list names the printer
        // with the product's code in front; jobs name it without.
        server.setPrinters({kCopiedProductCode + kPrinter});
        m_dir = testenv::freshDirectory(QStringLiteral("product-print"));
        m_identifier = QStringLiteral("com.orvanel.test.Lobsuite.p%1").arg(::getpid());
        const PrivateLauncher copy = privateLauncher(QStringLiteral(LOBGATE_BUNDLE_DIR), m_dir, m_identifier,
                                                     QStringLiteral(LOBGATE_PRINT_HAND_PROGRAM));
        ASSERT_FALSE(copy.launcher.isEmpty());
        m_launcher = copy.launcher;
    }

    void TearDown() override
    {
        watchdog.step("tearing down");
        if (m_identifier.isEmpty() || !QDBusConnection::sessionBus().isConnected())
            return;
        // A product left running by a failed run is asked to quit, or ended.
        EXPECT_TRUE(endInstance(m_identifier, kQuitBoundMs));
    }

    QString document(const QString &name, int seed, QByteArray *bytes) const
    {
        bytes->append("%PDF-1.4\n");
        for (int i = 0; i < 3000; ++i)
            bytes->append(char((i * 7 + seed) % 256));
        const QString path = m_dir + QStringLiteral("/documents/") + name;
        return testenv::writeFile(path, *bytes) ? path : QString();
    }

    testenv::HangWatchdog watchdog{kHangBound};
    PrintServer server;
    QString m_dir;
    QString m_identifier;
    QString m_launcher;
};

/// Adds an HTTP destination for the server through the chooser's HTTP dialog,
/// selects it and presses OK.
void addDestinationThroughChooser(LobgateWindow &window, const PrintServer &server)
{
    QTest::mouseClick(window.settingButton(), Qt::LeftButton);
    auto *chooser = qobject_cast<QDialog *>(ChooserSheetConroller::sharedInstance().window());
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([chooser] { return chooser->isVisible(); }, kWindowBoundMs));
    QTest::mouseClick(chooser->findChild<QPushButton *>(QStringLiteral("_addHttpSettingButton")), Qt::LeftButton);
    auto *httpDialog = qobject_cast<QDialog *>(HttpAuthWinController::sharedInstance().window());
    ASSERT_NE(httpDialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([httpDialog] { return httpDialog->isVisible(); }, kWindowBoundMs));
    QTest::keyClicks(httpDialog->findChild<QLineEdit *>(QStringLiteral("mSettingName")), kDestinationName);
    QTest::keyClicks(httpDialog->findChild<QLineEdit *>(QStringLiteral("mServerAddress")), server.address());
    QTest::mouseClick(httpDialog->findChild<QPushButton *>(QStringLiteral("_okButton")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([httpDialog] { return !httpDialog->isVisible(); }, kWindowBoundMs));
    ASSERT_EQ(ChooserSheetConroller::sharedInstance().destinationsByHttp().size(), 1);
    ChooserSheetConroller::sharedInstance().setSelectedRows(ChooserSheetConroller::Table::DstList, {0});
    QTest::mouseClick(chooser->findChild<QPushButton *>(QStringLiteral("_okButton")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([chooser] { return !chooser->isVisible(); }, kWindowBoundMs));
}

} // namespace

TEST_F(ProductPrintTest, NextHandsOverAndPrintInTheProductSendsBothDocuments)
{
    testenv::ScopedEnv http("http_proxy", QByteArray());
    testenv::ScopedEnv noProxy("no_proxy", QByteArray());
    // The product finds its own bundle from its executable, as outside the tests.
    testenv::ScopedEnv mainBundle("LOBPRESS_MAIN_BUNDLE", QByteArray());
    const QString report = m_dir + QStringLiteral("/hand.txt");
    testenv::ScopedEnv handReport("LOBGATE_PRINT_HAND_REPORT", report.toUtf8());
    testenv::ScopedEnv handRender("LOBGATE_PRINT_HAND_RENDER",
                                  renderPath(QStringLiteral("ProductOptionWindow")).toUtf8());
    // The product's log file, if its lines go to one, is the test's own.
    testenv::ScopedEnv stateHome("XDG_STATE_HOME", (m_dir + QStringLiteral("/state")).toUtf8());
    testenv::ScopedEnv logToStderr("LOBPRESS_LOG_STDERR", QByteArray());

    watchdog.step("starting the launcher");
    LauncherScope scope(m_launcher);
    lobgate::LobgateApplication launcher = lobgate::makeLobgate();
    lobgate::LobgateController &controller = *launcher.controller;
    LobgateWindow &window = *launcher.window;
    // The real open script runner, watched; quitting is counted instead of done.
    QStringList scripts;
    controller.setScriptRunner([&scripts](const QString &text) {
        scripts.append(text);
        return lobgate::ProductHandOver().run(text);
    });
    int terminated = 0;
    controller.setTerminate([&terminated] { ++terminated; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    watchdog.step("choosing the product and its destination");
    const int productIndex = window.productPopup()->findText(kCopiedProductName);
    ASSERT_GE(productIndex, 0);
    window.productPopup()->setCurrentIndex(productIndex);
    emit window.productPopup()->activated(productIndex);
    ASSERT_EQ(controller.selectedProductCode(), kCopiedProductCode);
    ASSERT_NO_FATAL_FAILURE(addDestinationThroughChooser(window, server));
    ASSERT_EQ(window.printerPopup()->currentText(), kDestinationName);
    ASSERT_TRUE(window.nextButton()->isEnabled());

    watchdog.step("dropping the documents");
    QByteArray firstBytes;
    QByteArray secondBytes;
    const QString first = document(QStringLiteral("first page.pdf"), 1, &firstBytes);
    const QString second = document(QStringLiteral("second \"copy\".pdf"), 2, &secondBytes);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    dropFiles(window.dropView(), {first, second});
    auto *order = qobject_cast<PrintOrderWindow *>(PrintOrderWinController::sharedInstance().window());
    ASSERT_NE(order, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([order] { return order->isVisible(); }, kWindowBoundMs));
    // The print-order window lists a drop last first; the user moves "first" up.
    ASSERT_EQ(PrintOrderWinController::sharedInstance().editedFilePathArray(), (QStringList{second, first}));
    order->orderTable()->selectRow(1);
    QTest::mouseClick(order->upButton(), Qt::LeftButton);
    QTest::mouseClick(order->okButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([order] { return !order->isVisible(); }, kWindowBoundMs));
    const QStringList documents = controller.filePathList();
    ASSERT_EQ(documents, (QStringList{first, second}));
    window.grab().save(renderPath(QStringLiteral("LobgateWindow-before-next")));

    watchdog.step("Next");
    QTest::mouseClick(window.nextButton(), Qt::LeftButton);
    ASSERT_EQ(scripts.size(), 1);
    EXPECT_EQ(terminated, 1) << "the launcher quits once the product has the paths";
    const auto script = readOpenScript(scripts.first());
    ASSERT_TRUE(script);
    ASSERT_EQ(script->paths.size(), 3);
    const QString handOff = script->paths.first();
    EXPECT_TRUE(handOff.startsWith(platform::folders::varTmp() + QStringLiteral("/__VKTL_PRINTER_LIST__")))
        << handOff.toStdString();
    EXPECT_EQ(script->paths.mid(1), documents);

    watchdog.step("waiting for the jobs at the server");
    const auto alerted = [&] { return reportLines(report).filter(QStringLiteral("alert ")).join(u'\n'); };
    const auto bothEnded = [&] {
        const QList<int> sessions = server.sessions();
        return sessions.size() == 2 && std::all_of(sessions.begin(), sessions.end(), [&](int s) {
                   return server.jobState(s) == QStringLiteral("ended");
               });
    };
    ASSERT_TRUE(spinUntil([&] { return bothEnded() || !alerted().isEmpty(); }, kJobBoundMs))
        << "jobs at the server: " << server.sessions().size()
        << "; the hand saw: " << reportLines(report).join(u'\n').toStdString();
    ASSERT_TRUE(alerted().isEmpty()) << alerted().toStdString();

    // Each document reached the chosen logical printer whole, in the order the user set.
    const QList<int> sessions = server.sessions();
    ASSERT_EQ(sessions.size(), 2);
    const QList<QByteArray> expected{firstBytes, secondBytes};
    for (int i = 0; i < sessions.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(server.printer(sessions[i]), kPrinter);
        EXPECT_TRUE(server.document(sessions[i]) == expected[i]);
    }

    // The product showed the hand-off file's destination, then one document after
    // the other, in the launcher's order; the hand-off file was never one of them.
    const QStringList presses = reportLines(report).filter(QStringLiteral("print "));
    ASSERT_EQ(presses.size(), 2) << reportLines(report).join(u'\n').toStdString();
    const QStringList shown{QFileInfo(first).fileName(), QFileInfo(second).fileName()};
    for (int i = 0; i < presses.size(); ++i) {
        SCOPED_TRACE(presses[i].toStdString());
        const QStringList fields = presses[i].mid(int(qstrlen("print "))).split(u'\t');
        ASSERT_EQ(fields.size(), 3);
        EXPECT_EQ(fields[0], kDestinationName);
        EXPECT_TRUE(fields[1].contains(shown[i]));
        // The product's own build of Lobpress: its window names the product.
        EXPECT_TRUE(fields[2].contains(kCopiedProduct)) << fields[2].toStdString();
    }

    // Started with documents, the product quits by itself once its run is over.
    watchdog.step("waiting for the product to quit by itself");
    EXPECT_TRUE(spinUntil([&] { return !serviceRegistered(m_identifier); }, kAutoQuitBoundMs));

    // Each job sent left its line where the README says the product's lines go.
    const auto sink = platform::log::detail::chooseSink(platform::log::detail::kSystemLogSocket,
                                                        platform::log::detail::kJournalSocket);
    if (sink.sink != platform::log::detail::Sink::StandardError) {
        std::cout << "[   NOTE   ] the product's lines went to " << sink.socketPath.toStdString() << "\n";
        return;
    }
    QFile logFile(platform::log::detail::logFilePath());
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly)) << logFile.fileName().toStdString();
    EXPECT_TRUE(logFile.fileName().startsWith(m_dir + QStringLiteral("/state/lobpress/")));
    const QString log = QString::fromUtf8(logFile.readAll());
    for (const QString &path : documents) {
        const QString line = QStringLiteral("job sent: document \"%1\" to \"%2\" (server %3, printer \"%4\")")
                                 .arg(QFileInfo(path).fileName(), kDestinationName, server.address(), kPrinter);
        EXPECT_TRUE(log.contains(QStringLiteral("]: ") + line + u'\n')) << line.toStdString() << "\n"
                                                                        << log.toStdString();
    }
}
