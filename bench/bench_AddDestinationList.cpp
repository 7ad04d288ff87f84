// The add-destination window's network list on a large network.
//
// A private avahi-daemon (the DNS-SD tests' own, tests/lobwire/avahi) publishes
// SERVICES "_http._tcp" services from its static service folder. Once the daemon
// has established them all and answers again (a daemon busy registering a big
// folder answers nobody, and avahi-client gives up on it after 25 s), the window
// (its real view, offscreen) opens and searches, as a user opens it on a network
// whose printers are there already. Measured from the window's first showing:
// until every service has its row, and until every row has its server address
// (each service resolved). A search that fails ends the round at once, with the
// window's note.
//
// The reference is what a user would otherwise run: avahi-browse -r -p on the same
// kind of private daemon, timed the same way (until every service is listed, and
// until every one is resolved), then ended. Not with -t: avahi-browse -t ends at the
// daemon's "all for now", which comes after a few seconds, long before a daemon that
// has just published 2,000 services has answered its first browse for them, so it
// ends with an empty or partial list. avahi-browse starts a resolver for every
// service at once, which avahi's default limit of objects per client (1024) refuses
// beyond it ("Too many objects"): every daemon of this bench, the window's too,
// allows a resolver per service (the window resolves a few at a time and never
// comes near the limit).
//
// Usage (root, as the DNS-SD tests run):
//   bench_AddDestinationList [SERVICES] [--avahi-browse]     (default 2000)
// One round per process: alternate the two modes for paired rounds.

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
/// Objects a client holds beside its resolvers: its browsers (service types and
/// domains), with room to spare.
constexpr int kClientObjectsBesideResolvers = 64;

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
    /// Why the search or the tool stopped short, when it did.
    QString failure;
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
    const auto failed = [&state] { return !state.searchNote.isEmpty(); };
    const bool listedOrFailed = QTest::qWaitFor([&] { return state.browserRows.size() >= services || failed(); },
                                                kGiveUpMs);
    figures.listed = listedOrFailed && !failed();
    figures.listedSeconds = secondsSince(start);
    const bool resolvedOrFailed = figures.listed
                                  && QTest::qWaitFor([&] { return resolved() >= services || failed(); }, kGiveUpMs);
    figures.whole = resolvedOrFailed && !failed();
    figures.resolvedSeconds = secondsSince(start);
    figures.rows = state.browserRows.size();
    figures.resolvedRows = resolved();
    figures.failure = state.searchNote;
    return figures;
}

/// avahi-browse -r -p: a "+" line per service found, a "=" line per service resolved.
Figures timeAvahiBrowse(int services)
{
    QProcess browse; // on the private daemon's bus, which the fixture put in the environment
    QSet<QByteArray> found;
    QSet<QByteArray> resolvedNames;
    Figures figures;
    Clock::time_point start;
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
    };
    QObject::connect(&browse, &QProcess::readyReadStandardOutput, read);
    start = Clock::now();
    browse.start(QStringLiteral("avahi-browse"),
                 {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("_http._tcp")});
    const bool ended = QTest::qWaitFor(
        [&] { return resolvedNames.size() >= services || browse.state() == QProcess::NotRunning; }, kGiveUpMs);
    read();
    figures.whole = resolvedNames.size() >= services;
    figures.resolvedSeconds = secondsSince(start);
    if (!figures.listed)
        figures.listedSeconds = figures.resolvedSeconds;
    figures.rows = found.size();
    figures.resolvedRows = resolvedNames.size();
    if (!ended) {
        figures.failure = QStringLiteral("avahi-browse still running");
    } else if (!figures.whole) {
        // Its first complaint says why (e.g. "Too many objects").
        const QByteArray errors = browse.readAllStandardError().trimmed();
        figures.failure = QString::fromLocal8Bit(errors.left(errors.indexOf('\n')));
    }
    if (browse.state() != QProcess::NotRunning) {
        browse.kill();
        browse.waitForFinished();
    }
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testenv::usePrivateSettingsRoots();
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
    const Clock::time_point publishing = Clock::now();
    AvahiDaemon daemon(folder, services + kClientObjectsBesideResolvers);
    if (!daemon.isRunning()) {
        std::fprintf(stderr, "avahi-daemon did not start: %s\n", qPrintable(daemon.startError()));
        return 1;
    }
    const double publishedSeconds = secondsSince(publishing);

    const Figures figures = reference ? timeAvahiBrowse(services) : timeWindow(services);

    std::printf("%s, services %d (daemon up and published after %.1f s)\n",
                reference ? "avahi-browse -r" : "add-destination window", services, publishedSeconds);
    std::printf("every row listed   %s %.1f s (%lld rows)\n", figures.listed ? "after" : "NOT after",
                figures.listedSeconds, static_cast<long long>(figures.rows));
    std::printf("every row resolved %s %.1f s (%lld resolved)\n", figures.whole ? "after" : "NOT after",
                figures.resolvedSeconds, static_cast<long long>(figures.resolvedRows));
    if (!figures.failure.isEmpty())
        std::printf("stopped short: %s\n", qPrintable(figures.failure));
    QDir(folder).removeRecursively();
    return figures.whole ? 0 : 1;
}
