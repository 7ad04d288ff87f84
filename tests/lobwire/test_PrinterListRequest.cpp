// The printer-list request both destination windows share: what each outcome tells
// the user, and that only the awaited request is heard (an aborted one, or one a
// newer request replaced, is dropped however its reply comes), against the local
// print server holding its reply.

#include "HttpAuthTestSupport.h"

#include "Lobwire/PrinterListRequest.h"
#include "platform/Alert.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace httpauthtest;

// Checks how printer-list outcomes are told to the user and which requests are heard at all. The
// first test passes hand-made outcomes straight to alertUnlessPrinters and reads the beeps and
// alerts from a scripted presenter, with no server involved. The second runs real requests against
// a local server that holds its replies until released, which fixes the order of start, abort and
// reply; the finished and dropped signals then show what became of each request.
TEST(PrinterListRequestAlerts, EachFailureTellsTheUserOnceAndPrintersTellNothing)
{
    const char *noReplyKey = "msgNetworkHasBeenDisconnectedDuringTransfer";
    HttpPrinterListOutcome printers;
    printers.kind = HttpPrinterListOutcome::Kind::Printers;
    printers.printers = {DestinationInfo()};
    // This outcome and the next keep the default kind, so the noReply flag alone decides which of
    // the two messages appears.
    HttpPrinterListOutcome noReply;
    noReply.noReply = true;
    const HttpPrinterListOutcome noSuitable;
    HttpPrinterListOutcome raised;
    raised.kind = HttpPrinterListOutcome::Kind::Exception;
    raised.exceptionName = QStringLiteral("NSInternalInconsistencyException");
    raised.exceptionReason = QStringLiteral("broken");

    struct Case
    {
        const char *what;
        // A reference, so the outcomes above have to outlive the table.
        const HttpPrinterListOutcome &outcome;
        bool printers;
        int beeps;
        QString messageText;
        QString informativeText;
    };
    const Case cases[] = {
        {"printers", printers, true, 0, {}, {}},
        {"no reply", noReply, false, 1, {}, localized(noReplyKey)},
        {"no suitable printer", noSuitable, false, 1, {}, localized(httpauth::kNoSuitablePrinterMessage)},
        {"an exception", raised, false, 0, raised.exceptionName, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new presenter for each case starts the beep and alert counts at zero.
        platform::ScriptedAlertPresenter alerts;
        EXPECT_EQ(PrinterListRequest::alertUnlessPrinters(c.outcome, noReplyKey), c.printers);
        EXPECT_EQ(alerts.beeps(), c.beeps);
        if (c.printers) {
            EXPECT_TRUE(alerts.requests().empty());
            continue;
        }
        ASSERT_EQ(alerts.requests().size(), 1u);
        EXPECT_EQ(alerts.requests().front().messageText, c.messageText);
        // An empty text in the table marks the exception case, where the alert only has to contain
        // the reason, "broken".
        if (!c.informativeText.isEmpty())
            EXPECT_EQ(alerts.requests().front().informativeText, c.informativeText);
        else
            EXPECT_TRUE(alerts.requests().front().informativeText.contains(QStringLiteral("broken")));
    }
}

TEST(PrinterListRequestRuns, OnlyTheAwaitedRequestIsHeard)
{
    const NoSystemProxy noProxy;
    PrintServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    server.setPrinters({kOwnCode + "PrinterA"});
    // The reply waits for a release of the same name, so the abort below surely comes before it.
    server.setRule(QStringLiteral("LP_GETPRINTERLIST"), {{"action", "ok"}, {"hold", "go"}});
    DestinationInfo settings;
    settings.setNbpZone(server.address());

    PrinterListRequest request;
    QSignalSpy finished(&request, &PrinterListRequest::finished);
    QSignalSpy dropped(&request, &PrinterListRequest::dropped);
    const auto start = [&] {
        request.start(settings, {kOwnCode}, httpauth::PrinterName::WithProductCode, httpauth::FailureLog::ByRequest);
    };
    // Counts the commands the server has seen since the test began, hence 1, 2 and 3 below.
    const auto arrived = [&](qsizetype count) {
        return waitFor([&] { return server.commandNames().size() == count; });
    };

    // Aborted while the server holds its reply: dropped when it comes.
    start();
    EXPECT_TRUE(request.isAwaited());
    ASSERT_TRUE(arrived(1));
    request.abort();
    EXPECT_FALSE(request.isAwaited());
    server.release(QStringLiteral("go"));
    // Aborting ends the waiting, not the run. The counts are read once the late reply has been
    // dealt with.
    ASSERT_TRUE(waitFor([&] { return request.runningCount() == 0; }));
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(dropped.count(), 1);

    // A request started while one is awaited replaces it: one outcome of the two is heard.
    server.setRule(QStringLiteral("LP_GETPRINTERLIST"), {{"action", "ok"}, {"hold", "again"}});
    start();
    ASSERT_TRUE(arrived(2));
    start();
    ASSERT_TRUE(arrived(3));
    server.release(QStringLiteral("again"));
    ASSERT_TRUE(waitFor([&] { return request.runningCount() == 0; }));
    // Running totals: of three starts, the aborted and the replaced one were dropped and the last
    // one finished.
    EXPECT_EQ(dropped.count(), 2);
    ASSERT_EQ(finished.count(), 1);
    // The first argument of the first recorded signal.
    const auto outcome = finished.front().front().value<HttpPrinterListOutcome>();
    ASSERT_EQ(outcome.kind, HttpPrinterListOutcome::Kind::Printers);
    ASSERT_EQ(outcome.printers.size(), 1);
    EXPECT_FALSE(request.isAwaited());
}
