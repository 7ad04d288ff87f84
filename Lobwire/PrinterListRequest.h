#pragma once
// The printer-list request of the destination windows (the HTTP destination dialog
// and the add-destination window): one request awaited at a time, on a worker
// thread of its own, and what its outcome tells the user.
//
// abort() is the window's Cancel or close: the request gives up at once and
// whatever it still reports is dropped (dropped() says so), so a reply that comes
// late never fills a record or adds a destination. Starting a request while one is
// awaited aborts that one first.

#include "Common/WorkerThreads.h"
#include "Lobwire/HttpAuthPrinterList.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>

class PrinterListRequest : public QObject
{
    Q_OBJECT
public:
    explicit PrinterListRequest(QObject *parent = nullptr);
    /// Aborts the request and waits for its thread (bounded: it reads the abort flag).
    ~PrinterListRequest() override;
    PrinterListRequest(const PrinterListRequest &) = delete;
    PrinterListRequest &operator=(const PrinterListRequest &) = delete;

    /// Asks the server of \a settings for its printers; finished() tells the outcome.
    void start(const DestinationInfo &settings, const QStringList &supportedPrefixes, httpauth::PrinterName printerName,
               httpauth::FailureLog failureLog);
    /// Ends the awaited request, if any: its outcome will not be reported.
    void abort();
    /// Whether a request's outcome is awaited.
    bool isAwaited() const { return m_abortFlag != nullptr; }
    /// The request threads that have not ended yet (an aborted one ends soon).
    int runningCount() const { return m_threads.runningCount(); }

    /// The outcome-to-alert switch both windows share: answers true when the outcome
    /// holds printers. Otherwise the user has been told: the exception's alert; or a
    /// beep and a warning, \a noReplyMessageKey when nothing came back, else the text
    /// of a list without a printer of this application.
    static bool alertUnlessPrinters(const HttpPrinterListOutcome &outcome, const char *noReplyMessageKey);

signals:
    /// The awaited request ended (on the owner's thread).
    void finished(const HttpPrinterListOutcome &outcome);
    /// A request that was no longer awaited ended; its outcome is dropped.
    void dropped(quint64 requestId);

private:
    void workerFinished(quint64 requestId, const HttpPrinterListOutcome &outcome);

    quint64 m_requestId = 0;
    std::shared_ptr<std::atomic_bool> m_abortFlag;
    lobpress::WorkerThreads m_threads;
};
