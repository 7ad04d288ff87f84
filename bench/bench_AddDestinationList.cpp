// The add-destination window's network list on a large network.
//
// A private avahi-daemon (the DNS-SD tests' own, tests/lobwire/avahi) publishes
// SERVICES "_http._tcp" services from its static service folder; the window (its
// real view, offscreen) opens and searches. Measured from the window's first
// showing: until every service has its row, and until every row has its server
// address (each service resolved). The daemon needs a while to publish that many
// services itself; the figures include the time the first answers take.
//
// The reference is what a user would otherwise run: avahi-browse resolving the
// same services through the same kind of private daemon, timed the same way
// (until every service is listed, and until every one is resolved).
//
// Usage (root, as the DNS-SD tests run; QT_QPA_PLATFORM=offscreen):
//   bench_AddDestinationList [SERVICES] [--avahi-browse]     (default 2000)

#include "lobwire/AvahiFixture.h"

#include "Lobwire/AddDestinationController.h"
#include "Lobwire/ui/AddDestinationWindow.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultServices = 2000;
/// How long the bench waits for a whole list before it gives up.
constexpr int kGiveUpMs = 600000;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Figures
{
    bool listed = false;
    double listedSeconds = 0;
    qsizetype rows = 0;
    bool whole = false;
    double resolvedSeconds = 0;
    qsizetype resolvedRows = 0;
};

Figures timeWindow(int services)
{
    AddDestinationController controller;
    controller.setAppleTalkEnabled(false);
    controller.setWindowFactory([&controller] { return std::make_unique<AddDestinationWindow>(controller); });
    const AddDestinationController::WindowState &state = controller.windowState();
    const auto resolved = [&state] {
        return std::count_if(state.browserRows.cbegin(), state.browserRows.cend(),
                             [](const AddDestinationBrowserList::RowText &row) { return !row.name.isEmpty(); });
    };

    Figures figures;
    const Clock::time_point start = Clock::now();
    controller.showWindow({});
    figures.listed = QTest::qWaitFor([&] { return state.browserRows.size() >= services; }, kGiveUpMs);
    figures.listedSeconds = secondsSince(start);
    figures.whole = figures.listed && QTest::qWaitFor([&] { return resolved() >= services; }, kGiveUpMs);
    figures.resolvedSeconds = secondsSince(start);
    figures.rows = state.browserRows.size();
    figures.resolvedRows = resolved();
    return figures;
}

/// avahi-browse -r -p: a "+" line per service found, a "=" line per service resolved.
Figures timeAvahiBrowse(int services)
{
    QProcess browse; // on the private daemon's bus, which the fixture put in the environment
    QSet<QByteArray> found;
    QSet<QByteArray> resolvedNames;
    Figures figures;
    const Clock::time_point start = Clock::now();
    browse.start(QStringLiteral("avahi-browse"),
                 {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("_http._tcp")});
    QByteArray pending;
    const auto read = [&] {
        pending += browse.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> fields = pending.left(end).split(';');
            pending.remove(0, end + 1);
            if (fields.size() < 4)
                continue;
            if (fields[0] == "+")
                found.insert(fields[3]);
            else if (fields[0] == "=")
                resolvedNames.insert(fields[3]);
        }
        if (!figures.listed && found.size() >= services) {
            figures.listed = true;
            figures.listedSeconds = secondsSince(start);
        }
        return resolvedNames.size() >= services;
    };
    QObject::connect(&browse, &QProcess::readyReadStandardOutput, read);
    figures.whole = QTest::qWaitFor([&] { return resolvedNames.size() >= services; }, kGiveUpMs);
    figures.resolvedSeconds = secondsSince(start);
    if (!figures.listed)
        figures.listedSeconds = figures.resolvedSeconds;
    figures.rows = found.size();
    figures.resolvedRows = resolvedNames.size();
    browse.kill();
    browse.waitForFinished();
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    const bool reference = arguments.contains(QStringLiteral("--avahi-browse"));
    int services = kDefaultServices;
    for (const QString &argument : arguments) {
        if (!argument.startsWith(QLatin1Char('-')))
            services = std::max(1, argument.toInt());
    }

    const QString folder = testenv::freshDirectory(QStringLiteral("avahi-services"));
    if (!AvahiDaemon::writeStaticServices(folder, QStringLiteral("Bulk"), services)) {
        std::fprintf(stderr, "cannot write the service files\n");
        return 1;
    }
    AvahiDaemon daemon(folder);
    if (!daemon.isRunning()) {
        std::fprintf(stderr, "avahi-daemon did not start: %s\n", qPrintable(daemon.startError()));
        return 1;
    }

    const Figures figures = reference ? timeAvahiBrowse(services) : timeWindow(services);

    std::printf("%s, services %d\n", reference ? "avahi-browse -r" : "add-destination window", services);
    std::printf("every row listed   %s %.1f s (%lld rows)\n", figures.listed ? "after" : "NOT after",
                figures.listedSeconds, static_cast<long long>(figures.rows));
    std::printf("every row resolved %s %.1f s (%lld resolved)\n", figures.whole ? "after" : "NOT after",
                figures.resolvedSeconds, static_cast<long long>(figures.resolvedRows));
    QDir(folder).removeRecursively();
    return figures.whole ? 0 : 1;
}
