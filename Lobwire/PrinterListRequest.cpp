/*
 * Fetches a server's printer list on a worker thread and brings the outcome back through a queued
 * signal. Each start() gives its worker a request number and an abort flag shared with this
 * object; workerFinished() passes on an outcome only while its number is current. A static helper
 * turns an outcome into the user's alert.
 */
#include "Lobwire/PrinterListRequest.h"

#include "Common/Alerts.h"
#include "Common/BundleSupport.h"
#include "platform/Alert.h"
#include "platform/Exception.h"

PrinterListRequest::PrinterListRequest(QObject *parent) : QObject(parent)
{
    // A queued connection stores copies of its arguments, which needs the type registered.
    qRegisterMetaType<HttpPrinterListOutcome>();
}

PrinterListRequest::~PrinterListRequest()
{
    // The flag has to be set before the wait, or the wait could last as long as the request
    // itself.
    abort();
    m_threads.waitForAll();
}

void PrinterListRequest::start(const DestinationInfo &settings, const QStringList &supportedPrefixes,
                               httpauth::PrinterName printerName, httpauth::FailureLog failureLog)
{
    abort();
    m_abortFlag = std::make_shared<std::atomic_bool>(false);
    const quint64 requestId = ++m_requestId;
    auto *worker = new HttpAuthPrinterListWorker(requestId, settings, supportedPrefixes, m_abortFlag, printerName,
                                                 failureLog);
    connect(worker, &HttpAuthPrinterListWorker::finished, this, &PrinterListRequest::workerFinished,
            Qt::QueuedConnection);
    m_threads.start(worker, &HttpAuthPrinterListWorker::run);
}

void PrinterListRequest::abort()
{
    if (!m_abortFlag)
        return;
    m_abortFlag->store(true);
    m_abortFlag.reset();
    // The first start() makes the number 1, an abort 2 and the next start() 3, so a late outcome
    // numbered 1 is dropped.
    ++m_requestId; // whatever is still under way is no longer awaited
}

void PrinterListRequest::workerFinished(quint64 requestId, const HttpPrinterListOutcome &outcome)
{
    if (requestId != m_requestId || !m_abortFlag) {
        emit dropped(requestId);
        return;
    }
    // Cleared before the signal, so a slot finds isAwaited() false and can start another request.
    m_abortFlag.reset();
    emit finished(outcome);
}

bool PrinterListRequest::alertUnlessPrinters(const HttpPrinterListOutcome &outcome, const char *noReplyMessageKey)
{
    switch (outcome.kind) {
    case HttpPrinterListOutcome::Kind::Printers: return true;
    case HttpPrinterListOutcome::Kind::Exception:
        ExceptionAlert(platform::Exception(outcome.exceptionName, outcome.exceptionReason));
        return false;
    case HttpPrinterListOutcome::Kind::Failed:
        platform::beep();
        // A server that gave nothing back is told from one whose list held no
        // printer this program can use.
        WarningAlert(BSLocalizedString(outcome.noReply ? noReplyMessageKey : httpauth::kNoSuitablePrinterMessage));
        return false;
    }
    Q_UNREACHABLE();
    return false;
}
