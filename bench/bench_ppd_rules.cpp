// PPD access and the rule engine: how long opening the product's PPD and reading
// its defaults takes (next to libcups doing its own open and default marking on
// the same file), and how long one option change takes whose conflict rule walks
// 200 registered controls.
//
// Usage: bench_ppd_rules [ppd-file]

#include "Lobpress/options/PpdFileExt.h"
#include "Lobpress/options/VKTLMgr.h"
#include "platform/Alert.h"
#include "platform/NotificationCenter.h"
#include "tests/options/ScriptedControl.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

// The comparison is against libcups' own PPD calls, deprecated but the only ones.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPpdRounds = 200;
constexpr int kControlCount = 200;
constexpr int kConflictingOptions = 4;
constexpr int kChanges = 500;

struct Stats
{
    double median = 0, mean = 0, max = 0;
};

Stats statsOf(std::vector<double> samples)
{
    Stats s;
    std::sort(samples.begin(), samples.end());
    s.median = samples[samples.size() / 2];
    s.max = samples.back();
    for (double v : samples)
        s.mean += v;
    s.mean /= samples.size();
    return s;
}

template <typename F> Stats timeRounds(int rounds, F &&body)
{
    std::vector<double> samples;
    samples.reserve(rounds);
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        body();
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return statsOf(std::move(samples));
}

void print(const char *what, const Stats &s)
{
    std::printf("%-48s median %8.3f ms   mean %8.3f ms   max %8.3f ms\n", what, s.median, s.mean, s.max);
}

void benchPpd(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    std::printf("PPD: %s\n", file.constData());
    std::size_t options = 0;
    const Stats ours = timeRounds(kPpdRounds, [&] {
        auto ppd = PpdFileExt::initWithContentsOfFile(path);
        options = ppd ? ppd->defaultValueDictionary().size() : 0;
    });
    const Stats cups = timeRounds(kPpdRounds, [&] {
        ppd_file_t *ppd = ppdOpenFile(file.constData());
        if (ppd) {
            ppdMarkDefaults(ppd);
            ppdClose(ppd);
        }
    });
    std::printf("  %zu options with defaults, %d rounds each\n", options, kPpdRounds);
    print("  PpdFileExt open + defaultValueDictionary", ours);
    print("  libcups ppdOpenFile + ppdMarkDefaults", cups);
}

void benchConflictWalk()
{
    platform::NotificationCenter center;
    platform::ScriptedAlertPresenter alerts; // answers "Yes" to every dialog
    VKTLMgr mgr({&center, &alerts, [](const QString &key) { return key; }, {}, [] { return true; }});

    std::vector<std::unique_ptr<ScriptedControl>> controls;
    ScriptedControl source(QStringLiteral("OVSource"), QStringLiteral("Source"), QStringLiteral("Off"), &center);
    source.settled();
    QVariantMap onEntry, offEntry, enables;
    for (int i = 0; i < kControlCount - 1; ++i) {
        const QString keyword = QStringLiteral("OVOption%1").arg(i);
        const bool conflicting = i % (kControlCount / kConflictingOptions) == 0;
        auto control = std::make_unique<ScriptedControl>(
            keyword, keyword, conflicting ? QStringLiteral("200") : QStringLiteral("5"), &center);
        control->settled();
        if (conflicting) {
            // Every change of the source conflicts with these and flips them.
            onEntry.insert(keyword, QVariantMap{{QStringLiteral("__GREATER__:100"),
                                                 QVariantMap{{QStringLiteral("restore"), QStringLiteral("1")}}}});
            offEntry.insert(keyword, QVariantMap{{QStringLiteral("__LESS__:100"),
                                                  QVariantMap{{QStringLiteral("restore"), QStringLiteral("200")}}}});
        } else {
            onEntry.insert(keyword, QVariantMap{{QStringLiteral("Never"),
                                                 QVariantMap{{QStringLiteral("restore"), QStringLiteral("0")}}}});
            offEntry.insert(keyword, QVariantMap{{QStringLiteral("__GREATER__:1000"),
                                                  QVariantMap{{QStringLiteral("restore"), QStringLiteral("0")}}}});
        }
        enables.insert(keyword, true);
        controls.push_back(std::move(control));
    }
    source.conflict = {{QStringLiteral("On"), onEntry}, {QStringLiteral("Off"), offEntry}};
    source.condition = {{QStringLiteral("On"), enables}, {QStringLiteral("Off"), enables}};
    mgr.addControl(&source);
    for (auto &control : controls)
        mgr.addControl(control.get());

    bool on = false;
    std::size_t dialogs = 0;
    const Stats change = timeRounds(kChanges, [&] {
        on = !on;
        center.post(QStringLiteral("OVSource"), nullptr,
                    {{QStringLiteral("Paramater"), on ? QStringLiteral("On") : QStringLiteral("Off")}});
        dialogs = alerts.requests().size();
        alerts.clear();
    });
    std::printf("Rule engine: %d registered controls, %d conflicting, every target re-validated\n", kControlCount,
                kConflictingOptions);
    std::printf("  last change asked %zu dialog(s)\n", dialogs);
    print("  one change with conflict walk", change);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString ppd = argc > 1 ? QString::fromLocal8Bit(argv[1])
                           : QStringLiteral(LOBPRESS_SOURCE_DIR "/resources/Lobpress/Resources/Lobpress.ppd");
    if (!QFileInfo(ppd).isFile())
        ppd = QStringLiteral(LOBPRESS_SOURCE_DIR "/tests/options/data/options.ppd");
    benchPpd(ppd);
    benchConflictWalk();
    return 0;
}

#pragma GCC diagnostic pop
