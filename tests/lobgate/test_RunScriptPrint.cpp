// The README's run of Lobpress, followed literally: scripts/run-local-print-server.sh
// (what scripts/run.sh ends in, after building) starts the local print server as a
// user gets it, writes its printer-list hand-off file and starts Lobpress with that
// file and two documents. Lobpress is a private copy of the built bundle whose
// executable is the product start-up with a hand that presses Print for each
// document (printhand/main.cpp). Both documents reach the server whole, for the
// printer the hand-off file names, and the run ends by itself with the server
// stopped and the hand-off file gone.

#include "PrivateProduct.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace lobgatetest;

namespace {

/// Build-free run: start-up, two jobs and the quit on a loaded machine (a bound).
constexpr int kRunBoundMs = 180000;
constexpr int kConnectBoundMs = 2000;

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

} // namespace

TEST(RunScriptPrint, TheLocalServerRunPrintsBothDocumentsAndEndsByItself)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no D-Bus session bus (run under scripts/with-session-bus.sh)";
    const QString dir = testenv::freshDirectory(QStringLiteral("run-script"));
    const QString identifier = QStringLiteral("com.orvanel.test.Lobpress.run%1").arg(::getpid());
    const QString app = dir + QStringLiteral("/Lobpress.app");
    ASSERT_TRUE(mirrorTree(QStringLiteral(LOBPRESS_BUNDLE_DIR), app));
    const QString executable = placeProgram(app, identifier, QStringLiteral(LOBGATE_PRINT_HAND_PROGRAM));
    ASSERT_FALSE(executable.isEmpty());

    const QList<QByteArray> expected{documentBytes(1), documentBytes(2)};
    const QStringList documents{dir + QStringLiteral("/documents/first page.pdf"),
                                dir + QStringLiteral("/documents/second.pdf")};
    for (int i = 0; i < documents.size(); ++i)
        ASSERT_TRUE(testenv::writeFile(documents[i], expected[i]));

    const QString spool = dir + QStringLiteral("/spool");
    const QString report = dir + QStringLiteral("/hand.txt");
    const int port = testenv::freePort();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LOBGATE_PRINT_HAND_REPORT"), report);
    // Outside the tests the application finds its bundle from its executable.
    environment.remove(QStringLiteral("LOBPRESS_MAIN_BUNDLE"));
    environment.remove(QStringLiteral("http_proxy"));
    environment.remove(QStringLiteral("no_proxy"));

    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral(LOBPRESS_SOURCE_DIR "/scripts/run-local-print-server.sh"),
              QStringList{QStringLiteral("--port"), QString::number(port), QStringLiteral("--spool"), spool,
                          QStringLiteral("--"), executable}
                  + documents);
    ASSERT_TRUE(run.waitForFinished(kRunBoundMs)) << "the run did not end by itself";
    const QString output = QString::fromUtf8(run.readAll());
    ASSERT_EQ(run.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("127.0.0.1:%1").arg(port))) << output.toStdString();

    const QStringList hand = QString::fromUtf8(readAll(report)).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(hand.filter(QStringLiteral("alert ")).isEmpty()) << hand.join(u'\n').toStdString();
    EXPECT_EQ(hand.filter(QStringLiteral("print ")).size(), 2) << hand.join(u'\n').toStdString();

    // Both jobs, whole, in order, to the printer as the dialogs name it.
    const QString jobs = spool + QStringLiteral("/jobs/");
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const QString job = jobs + QString::number(i + 1);
        EXPECT_EQ(readAll(job + QStringLiteral("/state")), QByteArray("ended"));
        EXPECT_EQ(readAll(job + QStringLiteral("/printer.txt")), QByteArray("LobpressPrinter"));
        EXPECT_TRUE(readAll(job + QStringLiteral("/document")) == expected[i]);
    }
    EXPECT_FALSE(QFile::exists(jobs + QString::number(expected.size() + 1)));

    // The server stopped and the hand-off file went with it.
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    EXPECT_FALSE(probe.waitForConnected(kConnectBoundMs));
    const QString varTmp = qEnvironmentVariable("LOBPRESS_VAR_TMP");
    ASSERT_FALSE(varTmp.isEmpty());
    EXPECT_TRUE(
        QDir(varTmp).entryList({QStringLiteral("*__VKTL_PRINTER_LIST__*")}, QDir::Files | QDir::Hidden).isEmpty());
}
