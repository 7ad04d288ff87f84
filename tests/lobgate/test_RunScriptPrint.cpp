// The README's runs, followed literally: scripts/run-local-print-server.sh (what
// scripts/run.sh ends in, after building) starts the local print server as a user
// gets it and then the program with two documents.
// - Lobpress: the script writes its printer-list hand-off file and starts Lobpress
//   with that file and the documents. Lobpress is a private copy of the built bundle
//   whose executable is the product start-up with a hand that presses Print for each
//   document (printhand/main.cpp).
// - The launcher: the script starts Lobgate with the documents alone. Lobgate is a
//   private copy of the built bundle whose executable is the launcher's start-up with
//   a hand that goes the README's way (launcherhand/main.cpp): "Setting the
//   destination", Add, the server's address, OK, OK, Next; its first product is a
//   copy with the print hand as its executable.
// Both documents reach the server whole, for the printer as the dialogs name it, and
// the run ends by itself (after the product the launcher handed the documents to) with
// the server stopped and no hand-off file left. The product the launcher started
// leaves its log lines where the README says (here, without a system log: the
// user's log file), a "job sent" line per document, and with the script's resource
// service on its port no failed resource request.

#include "PrivateProduct.h"
#include "platform/SystemLog_p.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace lobgatetest;

namespace {

/// Build-free run: start-up, two jobs and the quit on a loaded machine (a bound).
constexpr int kRunBoundMs = 180000;
constexpr int kConnectBoundMs = 2000;
constexpr int kQuitBoundMs = 10000;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray documentBytes(int seed)
{
    QByteArray bytes("%PDF-1.4\n");
    for (int i = 0; i < 4000; ++i)
        bytes.append(char((i * 11 + seed) % 256));
    return bytes;
}

struct RunScript
{
    QString dir;
    QStringList documents;
    QList<QByteArray> expected;
    QString spool;
    QString report;
    int port = 0;
    QProcessEnvironment environment;
};

/// A fresh folder with two documents, a spool, a hand's report file and a free port.
RunScript prepareRun(const QString &name)
{
    RunScript run;
    run.dir = testenv::freshDirectory(name);
    run.expected = {documentBytes(1), documentBytes(2)};
    run.documents = {run.dir + QStringLiteral("/documents/first page.pdf"),
                     run.dir + QStringLiteral("/documents/second.pdf")};
    for (int i = 0; i < run.documents.size(); ++i)
        EXPECT_TRUE(testenv::writeFile(run.documents[i], run.expected[i]));
    run.spool = run.dir + QStringLiteral("/spool");
    run.report = run.dir + QStringLiteral("/hand.txt");
    run.port = testenv::freePort();
    run.environment = QProcessEnvironment::systemEnvironment();
    run.environment.insert(QStringLiteral("LOBGATE_PRINT_HAND_REPORT"), run.report);
    // Outside the tests the application finds its bundle from its executable.
    run.environment.remove(QStringLiteral("LOBPRESS_MAIN_BUNDLE"));
    run.environment.remove(QStringLiteral("http_proxy"));
    run.environment.remove(QStringLiteral("no_proxy"));
    // A log file the programs write goes into the run's folder.
    run.environment.insert(QStringLiteral("XDG_STATE_HOME"), run.dir + QStringLiteral("/state"));
    run.environment.remove(QStringLiteral("LOBPRESS_LOG_STDERR"));
    return run;
}

/// Runs the run script with `arguments` until it ends by itself; answers its output.
QString runToTheEnd(const RunScript &run, const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(run.environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(LOBPRESS_SOURCE_DIR "/scripts/run-local-print-server.sh"),
                  QStringList{QStringLiteral("--port"), QString::number(run.port), QStringLiteral("--spool"), run.spool}
                      + arguments);
    const bool ended = process.waitForFinished(kRunBoundMs);
    const QString output = QString::fromUtf8(process.readAll());
    EXPECT_TRUE(ended) << "the run did not end by itself: " << output.toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("127.0.0.1:%1").arg(run.port))) << output.toStdString();
    return output;
}

/// The printer-list hand-off files in the folder they are written to.
QStringList handOffFiles()
{
    const QString varTmp = qEnvironmentVariable("LOBPRESS_VAR_TMP");
    EXPECT_FALSE(varTmp.isEmpty());
    return QDir(varTmp).entryList({QStringLiteral("*__VKTL_PRINTER_LIST__*")}, QDir::Files | QDir::Hidden);
}

/// Both jobs, whole, in `order` (indexes into the run's documents), to the printer as
/// the dialogs name it; the server stopped and its lock file gone.
void expectJobsAndTheEnd(const RunScript &run, const QList<int> &order)
{
    const QString jobs = run.spool + QStringLiteral("/jobs/");
    for (int i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        const QString job = jobs + QString::number(i + 1);
        EXPECT_EQ(readAll(job + QStringLiteral("/state")), QByteArray("ended"));
        EXPECT_EQ(readAll(job + QStringLiteral("/printer.txt")), QByteArray("LobpressPrinter"));
        EXPECT_TRUE(readAll(job + QStringLiteral("/document")) == run.expected.value(order[i]));
    }
    EXPECT_FALSE(QFile::exists(jobs + QString::number(order.size() + 1)));

    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(run.port));
    EXPECT_FALSE(probe.waitForConnected(kConnectBoundMs));
    EXPECT_TRUE(QDir(run.spool).entryList({QStringLiteral(".run-lock*")}, QDir::Files | QDir::Hidden).isEmpty());
}

/// The hands' report lines that begin with `kind` (e.g. "print ").
QStringList handLines(const RunScript &run, const QString &kind)
{
    QStringList lines;
    for (const QString &line : QString::fromUtf8(readAll(run.report)).split(u'\n', Qt::SkipEmptyParts))
        if (line.startsWith(kind))
            lines.append(line);
    return lines;
}

} // namespace

TEST(RunScriptPrint, TheLocalServerRunPrintsBothDocumentsAndEndsByItself)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no D-Bus session bus (run under scripts/with-session-bus.sh)";
    RunScript run = prepareRun(QStringLiteral("run-script"));
    const QString identifier = QStringLiteral("com.orvanel.test.Lobpress.run%1").arg(::getpid());
    const QString app = run.dir + QStringLiteral("/Lobpress.app");
    ASSERT_TRUE(mirrorTree(QStringLiteral(LOBPRESS_BUNDLE_DIR), app));
    const QString executable = placeProgram(app, identifier, QStringLiteral(LOBGATE_PRINT_HAND_PROGRAM));
    ASSERT_FALSE(executable.isEmpty());

    runToTheEnd(run, QStringList{QStringLiteral("--"), executable} + run.documents);

    const std::string seen = handLines(run, QString()).join(u'\n').toStdString();
    EXPECT_TRUE(handLines(run, QStringLiteral("alert ")).isEmpty()) << seen;
    EXPECT_EQ(handLines(run, QStringLiteral("print ")).size(), 2) << seen;
    expectJobsAndTheEnd(run, {0, 1});
    EXPECT_EQ(handOffFiles(), QStringList{}) << "the script's hand-off file went with the server";
}

TEST(RunScriptPrint, TheLauncherRunAddsTheLocalServerAndItsProductPrintsBothDocuments)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no D-Bus session bus (run under scripts/with-session-bus.sh)";
    RunScript run = prepareRun(QStringLiteral("run-script-launcher"));
    const QString productIdentifier = QStringLiteral("com.orvanel.test.Lobsuite.run%1").arg(::getpid());
    // A product a failed run left running ends with the test.
    const auto endProduct = qScopeGuard([&] { endInstance(productIdentifier, kQuitBoundMs); });
    const PrivateLauncher copy = privateLauncher(QStringLiteral(LOBGATE_BUNDLE_DIR), run.dir, productIdentifier,
                                                 QStringLiteral(LOBGATE_PRINT_HAND_PROGRAM), kFirstProduct);
    ASSERT_FALSE(copy.launcher.isEmpty());
    const QString launcher = placeProgram(copy.launcher,
                                          QStringLiteral("com.orvanel.test.Lobgate.run%1").arg(::getpid()),
                                          QStringLiteral(LOBGATE_LAUNCHER_HAND_PROGRAM));
    ASSERT_FALSE(launcher.isEmpty());
    const QString renders = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/lobgate/renders");
    QDir().mkpath(renders);
    run.environment.insert(QStringLiteral("LOBGATE_LAUNCHER_HAND_SERVER"),
                           QStringLiteral("127.0.0.1:%1").arg(run.port));
    run.environment.insert(QStringLiteral("LOBGATE_LAUNCHER_HAND_RENDER"),
                           renders + QStringLiteral("/LobgateWindow-run-script.png"));
    run.environment.insert(QStringLiteral("LOBGATE_PRINT_HAND_RENDER"),
                           renders + QStringLiteral("/ProductOptionWindow-run-script.png"));

    const QString output = runToTheEnd(run, QStringList{QStringLiteral("--no-hand-off"), QStringLiteral("--"), launcher}
                                                + run.documents);

    const std::string seen = handLines(run, QString()).join(u'\n').toStdString();
    EXPECT_TRUE(handLines(run, QStringLiteral("alert ")).isEmpty()) << seen;
    // The README's way through the launcher, its first product and the added server.
    const QStringList next = handLines(run, QStringLiteral("launcher next "));
    ASSERT_EQ(next.size(), 1) << seen;
    EXPECT_EQ(next.first(),
              QStringLiteral("launcher next ") + kFirstProductName + QStringLiteral("\tLocal print server"));
    // The product printed the documents in the order the print-order window listed them.
    const QStringList order = handLines(run, QStringLiteral("launcher order "));
    ASSERT_EQ(order.size(), 1) << seen;
    QList<int> printed;
    for (const QString &path : order.first().mid(int(qstrlen("launcher order "))).split(u'\t'))
        printed.append(int(run.documents.indexOf(path)));
    ASSERT_TRUE(printed == QList<int>({0, 1}) || printed == QList<int>({1, 0})) << seen;
    const QStringList presses = handLines(run, QStringLiteral("print "));
    ASSERT_EQ(presses.size(), 2) << seen;
    for (int i = 0; i < presses.size(); ++i) {
        const QStringList fields = presses[i].mid(int(qstrlen("print "))).split(u'\t');
        ASSERT_EQ(fields.size(), 3) << seen;
        EXPECT_EQ(fields[0], QStringLiteral("Local print server"));
        EXPECT_TRUE(fields[1].contains(QFileInfo(run.documents.value(printed[i])).fileName())) << seen;
        EXPECT_TRUE(fields[2].contains(kFirstProduct)) << seen;
    }
    expectJobsAndTheEnd(run, printed);
    // The script wrote none; the launcher wrote one for its product (which keeps it).
    EXPECT_EQ(handOffFiles().size(), 1) << handOffFiles().join(u' ').toStdString();
    EXPECT_FALSE(serviceRegistered(productIdentifier)) << "the product quit by itself";

    // The product's log lines, where the README says they go.
    namespace logsink = platform::log::detail;
    if (logsink::chooseSink(logsink::kSystemLogSocket, logsink::kJournalSocket).sink != logsink::Sink::StandardError) {
        GTEST_SKIP() << "the log lines went to the system log or the journal";
    }
    const QString log = QString::fromUtf8(readAll(run.dir + QStringLiteral("/state/lobpress/lobpress.log")));
    for (const int i : printed) {
        const QString line = QStringLiteral("]: job sent: document \"%1\" to \"Local print server\" (server "
                                            "127.0.0.1:%2, printer \"LobpressPrinter\")\n")
                                 .arg(QFileInfo(run.documents.value(i)).fileName())
                                 .arg(run.port);
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << log.toStdString();
    }
    if (output.contains(QStringLiteral("resources     http://127.0.0.1:8888"))) {
        EXPECT_FALSE(log.contains(QStringLiteral("ResponseError"))) << log.toStdString();
    }
}
