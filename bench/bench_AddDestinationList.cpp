// The add-destination window's network list on a large network.
//
// A private avahi-daemon (the DNS-SD tests' own, tests/lobwire/avahi) publishes
// SERVICES "_http._tcp" services from its static service folder; the window (its
// real view, offscreen) opens and searches. Measured from the window's first
// showing: until every service has its row, and until every row has its server
// address (each service resolved). The daemon needs a while to publish that many
// services itself; the figures include the time the first answers take.
//
// Usage (root, as the DNS-SD tests run; QT_QPA_PLATFORM=offscreen):
//   bench_AddDestinationList [SERVICES]     (default 2000)

#include "lobwire/AvahiFixture.h"

#include "Lobwire/AddDestinationController.h"
#include "Lobwire/ui/AddDestinationWindow.h"

#include <QApplication>
#include <QDir>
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

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const int services = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : kDefaultServices;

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

    AddDestinationController controller;
    controller.setAppleTalkEnabled(false);
    controller.setWindowFactory([&controller] { return std::make_unique<AddDestinationWindow>(controller); });
    const AddDestinationController::WindowState &state = controller.windowState();
    const auto resolved = [&state] {
        return std::count_if(state.browserRows.cbegin(), state.browserRows.cend(),
                             [](const AddDestinationBrowserList::RowText &row) { return !row.name.isEmpty(); });
    };

    const Clock::time_point start = Clock::now();
    controller.showWindow({});
    const bool listed = QTest::qWaitFor([&] { return state.browserRows.size() >= services; }, kGiveUpMs);
    const double listedSeconds = secondsSince(start);
    const bool whole = listed && QTest::qWaitFor([&] { return resolved() >= services; }, kGiveUpMs);
    const double resolvedSeconds = secondsSince(start);

    std::printf("services %d\n", services);
    std::printf("every row listed   %s %.1f s (%lld rows)\n", listed ? "after" : "NOT after", listedSeconds,
                static_cast<long long>(state.browserRows.size()));
    std::printf("every row resolved %s %.1f s (%lld resolved)\n", whole ? "after" : "NOT after", resolvedSeconds,
                static_cast<long long>(resolved()));
    QDir(folder).removeRecursively();
    return whole ? 0 : 1;
}
