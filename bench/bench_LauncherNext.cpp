// The launcher's Next to the product's option window shown.
//
// Next: pressing Next in the launcher window (its real wiring: a product chosen, a
// destination of that product stored, two documents collected) until the product's
// Lobpress, which Next starts, has painted its option window for the first
// document. Next writes the hand-off file, builds and runs the open script, and the
// script's hand-over starts the product with the paths.
// Reference: the product's own hand-over with the same paths (a hand-off file
// written beforehand, outside the clock), as any program hands documents to it:
// DocumentSender::sendOpen, which starts the product with them. The difference is
// the launcher's own share.
//
// Both sides start the same product application: a private copy of the stamped
// "OV Lobsuite for Tessaro 60.app" (its files linked, its own bus identifier) whose
// executable is this program. Started so, this program runs the product's start-up
// (runLobpress) and notes when the option window first paints (the system-wide
// monotonic clock, so the two processes' readings compare), then presses Cancel;
// a run started with documents then quits by itself. Each round waits for that
// quit, outside the clock, before the next side starts.
//
// Usage (a Release build; run inside a session bus, e.g. scripts/with-session-bus.sh):
//   bench_LauncherNext [ROUNDS]        (default 7, at least 5)
// Each round runs both sides, the side going first alternating; each figure is the
// median of the rounds with its range.

#include "ShownWatch.h"
#include "lobgate/PrivateProduct.h"
#include "lobpress/PrintServerFixture.h"

#include "Common/AppPreference.h"
#include "Common/DestinationInfo.h"
#include "Lobgate/core/LauncherDefaults.h"
#include "Lobgate/core/LobgateController.h"
#include "Lobgate/core/PrinterListHandOff.h"
#include "Lobgate/ui/LobgateWindow.h"
#include "Lobgate/ui/LobgateWiring.h"
#include "platform/sessionbus/DocumentSender.h"
#include "Lobpress/ui/ShellApplication.h"
#include "Lobpress/window/ui/OptionWindow.h"
#include "platform/Bundle.h"
#include "platform/SettingsFolders.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QComboBox>
#include <QDBusConnection>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

/// Set in the product's environment: the file its first paint time goes to.
constexpr const char *kShownFileVariable = "LOBGATE_BENCH_SHOWN_FILE";
const QString kPrinter = QStringLiteral("LobpressPrinter");
constexpr int kDefaultRounds = 7;
constexpr int kMinRounds = 5;
constexpr int kDocumentBytes = 200000;
/// Upper bounds of the waits (each wait ends on its condition).
constexpr int kShownBoundMs = 60000;
constexpr int kQuitBoundMs = 30000;

// ------------------------------------------------------------ the product side

int runProduct(int argc, char **argv, qint64 startedNs)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lobpress"));
    benchshown::ShownWatch watch(qEnvironmentVariable(kShownFileVariable), startedNs);
    return lobpress::ui::runLobpress(app);
}

// ------------------------------------------------------------ the launcher side

QString writeDocument(const QString &path, int seed)
{
    QByteArray bytes("%PDF-1.4\n");
    for (int i = 0; i < kDocumentBytes; ++i)
        bytes.append(char((i * 13 + seed) % 256));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? path : QString();
}

struct Stats
{
    double median, low, high;
};

Stats stats(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

int fail(const char *what)
{
    std::fprintf(stderr, "bench_LauncherNext: %s\n", what);
    return 1;
}

int runBench(int argc, char **argv)
{
    const int rounds = std::max(kMinRounds, argc > 1 ? std::atoi(argv[1]) : kDefaultRounds);
    testenv::usePrivateSettingsRoots();
    qunsetenv("LOBPRESS_MAIN_BUNDLE"); // the product finds its own bundle
    QApplication app(argc, argv);
    if (!QDBusConnection::sessionBus().isConnected())
        return fail("no session bus (run inside scripts/with-session-bus.sh)");
    PrintServer server;
    if (!server.isRunning())
        return fail(qPrintable(server.startError()));
    server.setPrinters({lobgatetest::kCopiedProductCode + kPrinter, kPrinter});

    const QString folder = testenv::freshDirectory(QStringLiteral("launcher-next"));
    const QString identifier = QStringLiteral("com.orvanel.bench.Lobsuite.p%1").arg(::getpid());
    const lobgatetest::PrivateLauncher copy = lobgatetest::privateLauncher(
        QStringLiteral(LOBGATE_BUNDLE_DIR), folder, identifier, QCoreApplication::applicationFilePath());
    if (copy.launcher.isEmpty())
        return fail("cannot lay out the private launcher");
    const QString shownFile = folder + QStringLiteral("/shown");
    qputenv(kShownFileVariable, shownFile.toUtf8());
    const QStringList documents{writeDocument(folder + QStringLiteral("/a.pdf"), 1),
                                writeDocument(folder + QStringLiteral("/b.pdf"), 2)};
    if (documents.contains(QString()))
        return fail("cannot write the documents");

    // The launcher: the product chosen, its destination stored and chosen.
    platform::Bundle::setMainBundlePath(copy.launcher);
    platform::UserDefaults::resetStandard();
    DestinationInfoPtr destination = DestinationInfo::create();
    destination->setHttpDestinationName(QStringLiteral("Bench server"));
    destination->setNbpZone(server.address());
    destination->setNbpType(DestinationInfo::kHttpType);
    destination->setNbpProduct(lobgatetest::kCopiedProductCode);
    destination->setNbpObject(kPrinter);
    destination->setIotType(4);
    destination->setIotSubType(2);
    AppPreference::sharedInstance().saveDestinationInfoList(
        {destination}, lobgate::destinationsHttpKey(lobgatetest::kCopiedProductCode));
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setObject(lobgate::destinationsHttpIndexKey(lobgatetest::kCopiedProductCode), 0);
    lobgate::LobgateApplication launcher = lobgate::makeLobgate();
    launcher.controller->setTerminate([] {}); // the launcher stays for the next round
    const int productIndex = launcher.window->productPopup()->findText(lobgatetest::kCopiedProductName);
    if (productIndex < 0)
        return fail("the product is not offered");
    launcher.window->productPopup()->setCurrentIndex(productIndex);
    emit launcher.window->productPopup()->activated(productIndex);
    launcher.controller->chooseFiles(documents);
    launcher.window->show();
    if (!QTest::qWaitForWindowExposed(launcher.window.get()) || !launcher.window->nextButton()->isEnabled())
        return fail("Next is not enabled");

    lobpress::SendOptions sendOptions;
    sendOptions.executable = copy.productExecutable;
    sendOptions.bundleIdentifier = identifier;
    const lobpress::DocumentSender sender(sendOptions);
    const lobgate::PrinterListHandOff handOff(platform::folders::varTmp());

    // One side: from its start to the product's first paint; then the product's
    // quit is awaited outside the clock.
    const auto measure = [&](bool byLauncher, double *ms, double *toMainMs, double *callMs) {
        QFile::remove(shownFile);
        QStringList paths;
        if (!byLauncher) {
            const auto written = handOff.write(destination->toString());
            if (!written.ok)
                return false;
            paths = QStringList{written.path} + documents;
        }
        const qint64 start = benchshown::monotonicNs();
        if (byLauncher)
            QTest::mouseClick(launcher.window->nextButton(), Qt::LeftButton);
        else if (!sender.sendOpen(paths).delivered)
            return false;
        *callMs = double(benchshown::monotonicNs() - start) / 1e6;
        if (!lobgatetest::spinUntil([&] { return QFileInfo::exists(shownFile); }, kShownBoundMs))
            return false;
        QFile file(shownFile);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> readings = file.readAll().split('\n');
        if (readings.size() != 2)
            return false;
        *ms = double(readings[0].toLongLong() - start) / 1e6;
        *toMainMs = double(readings[1].toLongLong() - start) / 1e6;
        return lobgatetest::spinUntil([&] { return !lobgatetest::serviceRegistered(identifier); }, kQuitBoundMs);
    };

    std::vector<double> next, reference, nextToMain, referenceToMain, nextCall, referenceCall;
    for (int round = 0; round < rounds; ++round) {
        for (const bool byLauncher : {round % 2 == 0, round % 2 != 0}) {
            double ms = 0, toMainMs = 0, callMs = 0;
            if (!measure(byLauncher, &ms, &toMainMs, &callMs))
                return fail(byLauncher ? "the launcher's round failed" : "the reference round failed");
            (byLauncher ? next : reference).push_back(ms);
            (byLauncher ? nextToMain : referenceToMain).push_back(toMainMs);
            (byLauncher ? nextCall : referenceCall).push_back(callMs);
        }
    }
#ifdef NDEBUG
    const char *buildType = "optimized (NDEBUG)";
#else
    const char *buildType = "debug (assertions on)";
#endif
    const Stats n = stats(next);
    const Stats r = stats(reference);
    std::printf("build: %s; %d paired rounds, the side going first alternating; two 0.2 MB documents;\n"
                "ms from the press (or the hand-over) to the product's option window painted\n",
                buildType, rounds);
    std::printf("Next to the product window shown   %.1f ms (%.1f-%.1f)\n", n.median, n.low, n.high);
    std::printf("reference: the product's hand-over %.1f ms (%.1f-%.1f)\n", r.median, r.low, r.high);
    // The share before the product's own start-up: the launcher's work (hand-off
    // file, open script) or the bare hand-over, then starting the process and
    // loading its libraries.
    const Stats nm = stats(nextToMain);
    const Stats rm = stats(referenceToMain);
    std::printf("of it, to the product's main:      Next %.1f ms (%.1f-%.1f), reference %.1f ms (%.1f-%.1f)\n",
                nm.median, nm.low, nm.high, rm.median, rm.low, rm.high);
    // The press (or the hand-over call) itself, until it returns: the product started.
    const Stats nc = stats(nextCall);
    const Stats rc = stats(referenceCall);
    std::printf("of it, the press or call returning: Next %.1f ms (%.1f-%.1f), reference %.1f ms (%.1f-%.1f)\n",
                nc.median, nc.low, nc.high, rc.median, rc.low, rc.high);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const qint64 startedNs = benchshown::monotonicNs();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Started as the product by either side of a round: the measuring run puts the
    // variable into its children's environment only.
    if (!qEnvironmentVariableIsEmpty(kShownFileVariable))
        return runProduct(argc, argv, startedNs);
    return runBench(argc, argv);
}
