// The product's option panes: loading the pane plug-ins of Lobpress.app/Contents/PlugIns
// and building every pane view (the host, the bundles, the option controls from
// their descriptions, the rule engine's registration and validation), next to a
// bare Qt window built from the same descriptions with the same widgets (a label and
// a combo box, check box, line edit or spin box per control, as many of each, in the
// same columns), without plug-ins and without the rule engine.
//
//   ProductLaterDrop                what the program does at a later drop: one host
//                                   made once with every pane view built (the first
//                                   drop, outside the clock), then per round the
//                                   panes given a saved setting of every option (the
//                                   defaults), as a drop with a saved setting does
//   Product / BareWindow            a host made afresh, its panes loaded and built,
//                                   and all of it destroyed, per round (the program
//                                   never does this: it keeps its one host); beside
//                                   it the bare window built afresh
//   ProductFirst / BareWindowFirst  the first build in a fresh process: its wall
//                                   time, and the peak resident set during the build
//                                   over the resident set before it (peak_KiB)
//
// Usage (QT_QPA_PLATFORM=offscreen, a Release build):
//   bench_PaneLoading --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//                     --benchmark_report_aggregates_only=true
//   bench/pane_loading.sh BUILD_DIR    the same, with instruction counts (callgrind)
//                                      of one later drop and of one bare window build
//   bench_PaneLoading --build-once later|bare-step   one measured step, for
//                                      callgrind (collect only in measuredStep)

#include "Lobpress/plugins/PanePlugInMgr.h"
#include "Lobpress/plugins/ui/PanePlugInControls.h"
#include "platform/Plist.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using lobpress::plugins::PanePlugInControls;
using lobpress::plugins::PanePlugInMgr;
using Clock = std::chrono::steady_clock;

// LOBPRESS_BENCH_APP points the benchmark at another copy of the application (an
// earlier build's, to compare two builds in one run).
const QString kBundle = qEnvironmentVariableIsEmpty("LOBPRESS_BENCH_APP") ? QStringLiteral(LOBPRESS_BUNDLE_DIR)
                                                                          : qEnvironmentVariable("LOBPRESS_BENCH_APP");
constexpr const char *kChildSwitch = "--build-once";
constexpr const char *kProductMode = "product";
constexpr const char *kBareMode = "bare";
constexpr const char *kLaterMode = "later";
constexpr const char *kBareStepMode = "bare-step";
constexpr const char *kFiguresMarker = "figures: ";

// The bare window's geometry: the panes' columns and rows.
constexpr int kColumnWidth = 360;
constexpr int kMargin = 12;
constexpr int kRow = 24;
constexpr int kTitleHeight = 20;

// ------------------------------------------------------------ the product

void buildProduct()
{
    PanePlugInMgr::Environment env;
    env.applicationBundlePath = kBundle;
    PanePlugInMgr host(env);
    PanePlugInControls controls(host);
    host.setControlHost(&controls);
    if (!host.loadPlugIns()) {
        std::fprintf(stderr, "bench_PaneLoading: no pane bundle in %s/Contents/PlugIns\n", qPrintable(kBundle));
        std::exit(1);
    }
    int views = 0;
    while (host.loadPanelView())
        ++views;
    benchmark::DoNotOptimize(views);
}

// The host the program keeps: made once, with every pane view built.
struct KeptHost
{
    KeptHost() : host(environment()), controls(host)
    {
        host.setControlHost(&controls);
        if (!host.loadPlugIns()) {
            std::fprintf(stderr, "bench_PaneLoading: no pane bundle in %s/Contents/PlugIns\n", qPrintable(kBundle));
            std::exit(1);
        }
        while (host.loadPanelView()) {}
        settings = host.defaultSettings();
    }
    static PanePlugInMgr::Environment environment()
    {
        PanePlugInMgr::Environment env;
        env.applicationBundlePath = kBundle;
        return env;
    }
    PanePlugInMgr host;
    PanePlugInControls controls;
    QVariantMap settings;
};

// A later drop with a saved setting: the rule engine takes every value and the built
// views show them.
void laterDrop(KeptHost &kept)
{
    if (!kept.host.restorePrintOptionValues(kept.settings)) {
        std::fprintf(stderr, "bench_PaneLoading: the panes refused the saved setting\n");
        std::exit(1);
    }
}

// ------------------------------------------------------------ the bare window

// One pane's controls as the bare window lays them out: columns of descriptions.
struct BarePane
{
    QList<QList<QVariantMap>> columns;
};

void addDescription(QList<QVariantMap> &column, const QVariantMap &descriptions, const QString &name)
{
    const QVariantMap description = descriptions.value(name).toMap();
    column << description;
    for (const QString &child : description.value(QStringLiteral("other_controls")).toStringList())
        addDescription(column, descriptions, child);
}

// Read once, outside the timing: the bare window only builds.
QList<BarePane> barePanes()
{
    QList<BarePane> panes;
    const QString plugIns = kBundle + QStringLiteral("/Contents/PlugIns");
    for (const QString &bundle : QDir(plugIns).entryList({QStringLiteral("*.bundle")}, QDir::Dirs, QDir::Name)) {
        const QString resources = plugIns + QLatin1Char('/') + bundle + QStringLiteral("/Contents/Resources/");
        const QVariantMap descriptions =
            platform::plist::readDictionary(resources + QStringLiteral("UI.plist")).value_or(QVariantMap());
        const QVariantMap layout =
            platform::plist::readDictionary(resources + QStringLiteral("PaneLayout.plist")).value_or(QVariantMap());
        QList<QVariantMap> layouts;
        if (layout.contains(QStringLiteral("roles"))) {
            for (const QVariant &role : layout.value(QStringLiteral("roles")).toMap())
                layouts << role.toMap();
        } else {
            layouts << layout;
        }
        for (const QVariantMap &one : layouts) {
            BarePane pane;
            for (const QVariant &column : one.value(QStringLiteral("columns")).toList()) {
                QList<QVariantMap> controls;
                for (const QString &name : column.toStringList())
                    addDescription(controls, descriptions, name);
                pane.columns << controls;
            }
            panes << pane;
        }
    }
    return panes;
}

// The widgets of one control description, from the top line y; answers the next line.
int addBareControl(QWidget *window, const QVariantMap &d, int x, int y)
{
    const QString type = d.value(QStringLiteral("control_type")).toString();
    const QString title = d.value(QStringLiteral("text")).toString();
    const int width = kColumnWidth;
    if (type == QLatin1String("CheckBox")) {
        (new QCheckBox(title, window))->setGeometry(x, y, width, kRow);
        return y + kRow;
    }
    if (!title.isEmpty()) {
        (new QLabel(title, window))->setGeometry(x, y, width, kTitleHeight);
        y += kRow;
    }
    if (type == QLatin1String("PopupButton")) {
        auto *popup = new QComboBox(window);
        for (const QVariant &choice : d.value(QStringLiteral("choices")).toList())
            popup->addItem(choice.toMap().value(QStringLiteral("text")).toString(),
                           choice.toMap().value(QStringLiteral("choice")));
        popup->setGeometry(x + kRow, y, width - kRow, kRow);
    } else if (type == QLatin1String("TextField_number")) {
        (new QLineEdit(d.value(QStringLiteral("default")).toString(), window))->setGeometry(x + kRow, y, 80, kRow);
        (new QSpinBox(window))->setGeometry(x + kRow + 80, y, kRow, kRow);
        (new QLabel(d.value(QStringLiteral("desc_text")).toString(), window))
            ->setGeometry(x + 2 * kRow + 80, y, width - 2 * kRow - 80, kRow);
    } else {
        auto *field = new QLineEdit(window);
        if (type.startsWith(QLatin1String("Secure")))
            field->setEchoMode(QLineEdit::Password);
        field->setGeometry(x + kRow, y, width - kRow, kRow);
    }
    return y + kRow;
}

void buildBareWindow(const QList<BarePane> &panes)
{
    QList<QWidget *> windows;
    for (const BarePane &pane : panes) {
        auto *window = new QWidget();
        int x = kMargin, bottom = 0;
        for (const QList<QVariantMap> &column : pane.columns) {
            int y = kMargin;
            for (const QVariantMap &d : column)
                y = addBareControl(window, d, x, y);
            bottom = std::max(bottom, y);
            x += kColumnWidth + kMargin;
        }
        window->resize(x, bottom + kMargin);
        windows << window;
    }
    benchmark::DoNotOptimize(windows.data());
    qDeleteAll(windows);
}

// ------------------------------------------------------------ benchmarks

void ProductLaterDrop(benchmark::State &state)
{
    KeptHost kept;
    for (auto _ : state)
        laterDrop(kept);
}

void Product(benchmark::State &state)
{
    for (auto _ : state)
        buildProduct();
}

void BareWindow(benchmark::State &state)
{
    const QList<BarePane> panes = barePanes();
    for (auto _ : state)
        buildBareWindow(panes);
}

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when it cannot be read.
long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Starts a new peak: the kernel sets the peak resident set back to the current one.
void resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

// Runs this program again for one first build; it prints "figures: <microseconds> <KiB>".
void firstBuild(benchmark::State &state, const char *mode)
{
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildSwitch), QLatin1String(mode)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            state.SkipWithError("the measuring child failed");
            return;
        }
        // The host prints lines of its own; the figures are on the marked one.
        QStringList figures;
        for (const QString &line : QString::fromLatin1(child.readAllStandardOutput()).split(u'\n'))
            if (line.startsWith(QLatin1String(kFiguresMarker)))
                figures = line.mid(int(std::strlen(kFiguresMarker))).split(u' ');
        state.SetIterationTime(figures.value(0).toDouble() / 1e6);
        state.counters["peak_KiB"] = figures.value(1).toDouble();
    }
}

void ProductFirst(benchmark::State &state)
{
    firstBuild(state, kProductMode);
}

void BareWindowFirst(benchmark::State &state)
{
    firstBuild(state, kBareMode);
}

// The one step callgrind counts (--toggle-collect names it): kept out of line.
[[gnu::noinline]] void measuredStep(KeptHost *kept, const QList<BarePane> *panes)
{
    if (kept)
        laterDrop(*kept);
    else
        buildBareWindow(*panes);
}

int runChild(const char *mode)
{
    // One later drop or one bare window build, for an instruction count. The setup
    // (the host, its first build and the first drop's restore; the bare window's
    // descriptions and one warm-up build) is left out by callgrind.
    if (std::strcmp(mode, kLaterMode) == 0 || std::strcmp(mode, kBareStepMode) == 0) {
        const bool later = std::strcmp(mode, kLaterMode) == 0;
        std::unique_ptr<KeptHost> kept = later ? std::make_unique<KeptHost>() : nullptr;
        const QList<BarePane> panes = later ? QList<BarePane>() : barePanes();
        if (later) // the first drop restores its values too
            laterDrop(*kept);
        else
            buildBareWindow(panes);
        measuredStep(kept.get(), &panes);
        return 0;
    }

    const bool product = std::strcmp(mode, kProductMode) == 0;
    const QList<BarePane> panes = product ? QList<BarePane>() : barePanes();
    resetPeak();
    const long before = statusKiB("VmRSS");
    const Clock::time_point start = Clock::now();
    if (product)
        buildProduct();
    else
        buildBareWindow(panes);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    std::printf("\n%s%lld %ld\n", kFiguresMarker, static_cast<long long>(micros), statusKiB("VmHWM") - before);
    return 0;
}

} // namespace

BENCHMARK(ProductLaterDrop)->Unit(benchmark::kMillisecond);
BENCHMARK(Product)->Unit(benchmark::kMillisecond);
BENCHMARK(BareWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(ProductFirst)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BareWindowFirst)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char **argv)
{
    // The host reads its configuration from the main bundle: the built Lobpress.app.
    qputenv("LOBPRESS_MAIN_BUNDLE", kBundle.toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], kChildSwitch) == 0)
        return runChild(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
