// Sends one document through the job queue to a print server, the way Lobpress
// sends a job, and prints the figures of its data phase (the LP_IMAGE requests).
//
//   bench_http_send <server address host:port> <document> [printer]
//
// Output (one line, key=value): bytes, data_seconds (from the end of LP_START to
// the start of LP_END), data_mib_per_s, job_seconds (the whole job with its phase
// pauses), ok (1 when no alert was raised). Run it under /usr/bin/time -v for the
// peak resident memory; bench/http_send.sh does both and compares with curl.

#include "Lobpress/jobs/ProgressWinController.h"
#include "Lobpress/jobs/SendFileTaskByHttp.h"
#include "platform/Alert.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace {

// Counts the alerts a failing job raises, answering each with its first button.
class CountingPresenter : public platform::AlertPresenter
{
public:
    int alerts = 0;
    QString last;
    int runModal(const platform::AlertRequest &request) override
    {
        ++alerts;
        last = request.messageText + QStringLiteral(": ") + request.informativeText;
        return platform::AlertFirstButtonReturn;
    }
    void beep() override {}
};

constexpr double kBytesPerMiB = 1024.0 * 1024.0;
constexpr double kNanosecondsPerSecond = 1e9;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s <host:port> <document> [printer]\n", argv[0]);
        return 2;
    }
    const QString address = args.at(1);
    const QString document = args.at(2);
    const QString printer = args.size() > 3 ? args.at(3) : QStringLiteral("LobpressPrinter");

    CountingPresenter presenter;
    platform::setAlertPresenter(&presenter);

    auto destination = DestinationInfo::create();
    destination->setNbpType(QStringLiteral("http"));
    destination->setNbpZone(address);
    destination->setNbpObject(printer);

    ProgressWinController controller;
    QElapsedTimer job;
    QElapsedTimer data;
    qint64 dataNs = -1;
    bool inData = false;
    bool sawBusy = false;
    // The bar is busy from the start, turns determinate after LP_START and busy
    // again before LP_END.
    QObject::connect(&controller, &ProgressWinController::changed, [&] {
        const bool indeterminate = controller.windowState().indeterminate;
        if (indeterminate && !inData) {
            sawBusy = true;
        } else if (sawBusy && !inData && !indeterminate && dataNs < 0) {
            inData = true;
            data.start();
        } else if (inData && indeterminate) {
            inData = false;
            dataNs = data.nsecsElapsed();
        }
    });

    QObject target;
    controller.addJobInfo(document, destination, QVariantMap(), false, false);
    job.start();
    controller.startJobs(&target, [&](ProgressWinController *) { QCoreApplication::quit(); });
    app.exec();
    const double jobSeconds = double(job.nsecsElapsed()) / kNanosecondsPerSecond;
    const double dataSeconds = dataNs >= 0 ? double(dataNs) / kNanosecondsPerSecond : 0;
    const qint64 bytes = QFileInfo(document).size();

    std::printf("bytes=%lld data_seconds=%.3f data_mib_per_s=%.1f job_seconds=%.3f ok=%d\n",
                static_cast<long long>(bytes), dataSeconds,
                dataSeconds > 0 ? double(bytes) / kBytesPerMiB / dataSeconds : 0.0, jobSeconds,
                presenter.alerts == 0 ? 1 : 0);
    if (presenter.alerts)
        std::fprintf(stderr, "alert: %s\n", qPrintable(presenter.last));
    platform::setAlertPresenter(nullptr);
    return presenter.alerts == 0 ? 0 : 1;
}
