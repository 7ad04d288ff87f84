// The heap over many runs of the option window, as the program makes them: the
// product's panes loaded from Lobpress.app, the program's own view, and jobs that go
// to the tests' local print server.
//
//   window runs   a run of one document: the window shows it (every refresh of the
//                 view draws the document's icon and the popups' icons), then Cancel
//   direct runs   a droplet's run that prints without the window: its options are
//                 restored, the document queued and sent to the server
//
// After a warm-up the heap in use (mallinfo2) and the resident size are read, then
// again after the measured runs; the report gives both and the growth per run.
// Heap growth that stays flat is the figure to watch; a few hundred bytes a run is
// the allocator's noise.
//
// Usage (a Release build; the program sets the offscreen platform itself):
//   bench_RunMemory [WINDOW_RUNS [DIRECT_RUNS]]     (defaults: 1000 and 100)

#include "lobpress/PrintServerFixture.h"

#include "Lobpress/jobs/ProgressWinController.h"
#include "Lobpress/plugins/PanePlugInMgr.h"
#include "Lobpress/plugins/ui/PanePlugInControls.h"
#include "Lobpress/window/OptionWinController.h"
#include "Lobpress/window/PrinterListFile.h"
#include "Lobpress/window/ui/OptionWindow.h"
#include "Lobpress/window/ui/SmallWindows.h"
#include "platform/Alert.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace {

using lobpress::window::OptionWinController;

const QString kBundle = QStringLiteral(LOBPRESS_BUNDLE_DIR);
const QString kPrinter = QStringLiteral("BenchPrinter");
constexpr int kDocumentBytes = 4096;
constexpr int kWarmUpRuns = 50;
constexpr int kDefaultWindowRuns = 1000;
constexpr int kDefaultDirectRuns = 100;
constexpr int kStepTimeoutMs = 20000;

struct RunOwner : lobpress::window::OptionRunOwner
{
    void runEnded() override {}
    void quitAppIfNeed() override {}
};

struct Reading
{
    qint64 heap = 0; ///< bytes the allocator has handed out and not had back
    qint64 rss = 0;  ///< resident bytes
};

Reading sample()
{
    malloc_trim(0);
    Reading r;
    r.heap = qint64(mallinfo2().uordblks);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = statm.readAll().split(' ');
        if (fields.size() > 1)
            r.rss = fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE);
    }
    return r;
}

class Bench
{
public:
    bool install()
    {
        if (!m_server.isRunning()) {
            std::fprintf(stderr, "bench_RunMemory: no print server: %s\n", qPrintable(m_server.startError()));
            return false;
        }
        m_server.setPrinters({kPrinter});
        lobpress::plugins::PanePlugInControls::installInSharedHost();
        installSmallWindows();
        m_controller = &lobpress::window::installOptionWindow();
        m_controller->setRunOwner(&m_owner);
        if (!lobpress::plugins::PanePlugInMgr::sharedInstance().loadPlugIns()) {
            std::fprintf(stderr, "bench_RunMemory: no pane plug-in in %s/Contents/PlugIns\n", qPrintable(kBundle));
            return false;
        }
        m_document = testenv::freshDirectory(QStringLiteral("documents")) + QStringLiteral("/Bench.pdf");
        QFile file(m_document);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QByteArray("%PDF-1.4\n") + QByteArray(kDocumentBytes, 'x'));
        file.close();
        // The user's runs print to the printer of the launcher's hand-off file.
        const QString handOff = lobpress::window::PrinterListFile::pathPrefix() + QStringLiteral("_runmemory");
        QFile list(handOff);
        if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        list.write(destinationLine().toUtf8());
        list.close();
        QStringList handOffOnly{handOff};
        m_controller->startToShowWindow(handOffOnly);
        m_controller->cancelButton();
        return true;
    }

    bool windowRun()
    {
        QStringList collected{m_document};
        m_controller->startToShowWindow(collected);
        if (!QTest::qWaitFor([this] { return m_controller->isShown(); }, kStepTimeoutMs))
            return false;
        QCoreApplication::processEvents(); // the view paints
        m_controller->cancelButton();
        QCoreApplication::processEvents();
        return !m_controller->isRunActive() && m_alerts.requests().empty();
    }

    bool directRun()
    {
        QVariantMap arguments{{OptionWinController::kToPrinterKey, destinationLine()},
                              {OptionWinController::kPrintWithoutDlgKey, true}};
        m_controller->loadAppleScriptArguments(arguments);
        QStringList collected{m_document};
        m_controller->startToShowWindow(collected);
        const ProgressWinController &queue = ProgressWinController::sharedInstance();
        return QTest::qWaitFor([&] { return !queue.isSending() && queue.jobList().empty(); }, kStepTimeoutMs)
               && m_alerts.requests().empty();
    }

    QString alert() const
    {
        if (m_alerts.requests().empty())
            return QString();
        return m_alerts.requests().front().messageText + u' ' + m_alerts.requests().front().informativeText;
    }

private:
    QString destinationLine() const
    {
        return QStringLiteral("%1\thttp\t%2\t0\t0\tLocal print server").arg(m_server.address(), kPrinter);
    }

    PrintServer m_server;
    platform::ScriptedAlertPresenter m_alerts;
    OptionWinController *m_controller = nullptr;
    RunOwner m_owner;
    QString m_document;
};

void report(const char *what, int runs, const Reading &before, const Reading &after)
{
    std::printf(
        "%-12s runs=%5d  heap %9.1f KiB -> %9.1f KiB (%+8.1f B/run)  rss %9.1f KiB -> %9.1f KiB (%+8.1f B/run)\n", what,
        runs, double(before.heap) / 1024, double(after.heap) / 1024, double(after.heap - before.heap) / runs,
        double(before.rss) / 1024, double(after.rss) / 1024, double(after.rss - before.rss) / runs);
}

template <typename Run> bool measure(const char *what, int runs, Bench &bench, Run run)
{
    for (int i = 0; i < kWarmUpRuns; ++i) {
        if (!run()) {
            std::fprintf(stderr, "bench_RunMemory: %s warm-up run %d failed %s\n", what, i, qPrintable(bench.alert()));
            return false;
        }
    }
    const Reading before = sample();
    for (int i = 0; i < runs; ++i) {
        if (!run()) {
            std::fprintf(stderr, "bench_RunMemory: %s run %d failed %s\n", what, i, qPrintable(bench.alert()));
            return false;
        }
    }
    report(what, runs, before, sample());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The program reads its configuration and panes from the built Lobpress.app.
    qputenv("LOBPRESS_MAIN_BUNDLE", kBundle.toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testenv::usePrivateSettingsRoots();
    QApplication app(argc, argv);
    const int windowRuns = argc > 1 ? std::atoi(argv[1]) : kDefaultWindowRuns;
    const int directRuns = argc > 2 ? std::atoi(argv[2]) : kDefaultDirectRuns;
    Bench bench;
    if (!bench.install())
        return 1;
    if (windowRuns > 0 && !measure("window", windowRuns, bench, [&] { return bench.windowRun(); }))
        return 1;
    if (directRuns > 0 && !measure("direct", directRuns, bench, [&] { return bench.directRun(); }))
        return 1;
    return 0;
}
