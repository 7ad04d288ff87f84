// Per-job cost of the option conversion for the product's full option set:
// canonical conversion (internal -> canonical, passwords included) and the tag form
// the option string is built from, next to one plain deep copy of the same dictionary.
//
// Run: LOBPRESS_MAIN_BUNDLE=<build>/Lobpress.app bench_option_conversion [jobs]

#include "Lobpress/options/EncryptionLibrary.h"
#include "Lobpress/options/PrintOptionConverter.h"
#include "platform/Bundle.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kDefaultJobs = 2000;

// Builds an internal dictionary with one value for every keyword of the convert table.
QVariantMap fullOptionSet()
{
    QVariantMap d;
    const QVariantMap table = PrintOptionConverter::sharedInstance().convertTable();
    int n = 0;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        const QVariantMap e = it->toMap();
        const QString k = it.key();
        if (k.endsWith("Password"))
            d.insert(k, QStringLiteral("pw-%1").arg(++n));
        else if (e.value("tagValueType") == "Boolean")
            d.insert(k, QStringLiteral("True"));
        else if (e.contains("items"))
            d.insert(k, e.value("items").toList().first().toMap().value("optionKeyword").toString().replace("%d", "2"));
        else
            d.insert(k, QStringLiteral("%1.5").arg(10 + n++ % 50));
    }
    d.insert("ImpositionMode_ImpositionCustomMode", "Nup");
    d.insert("ImpositionNup_NumOfPages", "4up");
    d.insert("ChgPrintPaperSizeType", "A4SEF");
    d.insert("Punch_PunchHoles", "LeftHoles2");
    d.insert("CreaseNum", "3");
    return d;
}

QVariantMap deepCopy(const QVariantMap &in)
{
    QVariantMap out;
    for (auto it = in.constBegin(); it != in.constEnd(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

template <typename F> double microsecondsPerJob(int jobs, F &&job)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < jobs; ++i)
        job();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(end - start).count() / jobs;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("LOBPRESS_MAIN_BUNDLE"))
        platform::Bundle::setMainBundlePath(QStringLiteral(LOBPRESS_BUNDLE_DIR));
    const int jobs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultJobs;
    PrintOptionConverter &conv = PrintOptionConverter::sharedInstance();
    const QVariantMap internal = fullOptionSet();
    if (internal.isEmpty()) {
        std::fprintf(stderr, "no convert table at %s\n", qPrintable(conv.convertTablePath()));
        return 1;
    }
    QVariantMap warm = internal;
    const bool passwordsOk = bool(PrintOptionConverter::convertToCanonicalPpdKeyword(warm, true));

    size_t sink = 0;
    const double copyUs = microsecondsPerJob(jobs, [&] { sink += deepCopy(internal).size(); });
    const double canonicalUs = microsecondsPerJob(jobs, [&] {
        QVariantMap d = deepCopy(internal);
        PrintOptionConverter::convertToCanonicalPpdKeyword(d, true);
        sink += d.size();
    });
    QVariantMap canonical = internal;
    PrintOptionConverter::convertToCanonicalPpdKeyword(canonical, true);
    const double tagUs = microsecondsPerJob(jobs, [&] { sink += conv.toInputMgrFormat(canonical).size(); });
    // The same without the passwords: the cipher's share of the canonical step.
    QVariantMap noPasswords = internal;
    for (const QString &k : PrintOptionConverter::jobPasswordKeywords())
        noPasswords.remove(k);
    const double canonicalPlainUs = microsecondsPerJob(jobs, [&] {
        QVariantMap d = deepCopy(noPasswords);
        PrintOptionConverter::convertToCanonicalPpdKeyword(d, true);
        sink += d.size();
    });

    std::printf("options per job:                 %lld (tags: %lld)\n", (long long)internal.size(),
                (long long)conv.toInputMgrFormat(canonical).size());
    std::printf("jobs:                            %d%s\n", jobs,
                passwordsOk ? "" : " (passwords not encrypted: no key)");
    std::printf("plain deep copy:                 %8.2f us/job\n", copyUs);
    std::printf("canonical conversion:            %8.2f us/job\n", canonicalUs);
    std::printf("  of which without passwords:    %8.2f us/job\n", canonicalPlainUs);
    std::printf("tag form (option-string input):  %8.2f us/job\n", tagUs);
    std::printf("canonical + tag / copy:          %8.1f x\n", (canonicalUs + tagUs) / copyUs);
    std::fprintf(stderr, "(%zu)\n", sink);
    encryption::unloadEncDec();
    return 0;
}
