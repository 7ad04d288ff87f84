/*
 * Asks a print server for its printers and turns the answer into destination records. The worker's
 * run() calls requestPrinterList, which gets the CGI URL, sends the form, splits the Y_PRINTER
 * text with parsePrinters, drops entries that checkName refuses and fills a copy of the settings
 * for each one left. Ordinary failures return as an outcome value, and run() turns the exceptions
 * it catches into one too.
 */
#include "Lobwire/HttpAuthPrinterList.h"

#include "Common/NetworkNames.h"
#include "Common/cgi/LobpressHttpCmd.h"
#include "Common/cgi/OVHTTPRequest.h"
#include "platform/Exception.h"
#include "platform/SystemLog.h"

#include <exception>

namespace {

using Cmd = LobpressHttpCmdExtensionMethods;

const QString kPrinterKey = QStringLiteral("Y_PRINTER");

// The outcome keeps its defaults: kind Failed, noReply false, no reply, no printers. With ByCaller
// nothing is logged here.
HttpPrinterListOutcome failure(const QString &logLine, httpauth::FailureLog failureLog)
{
    if (failureLog == httpauth::FailureLog::ByRequest)
        platform::log::write(logLine);
    return HttpPrinterListOutcome{};
}

HttpPrinterListOutcome noReplyFailure(const QString &logLine, httpauth::FailureLog failureLog)
{
    HttpPrinterListOutcome outcome = failure(logLine, failureLog);
    outcome.noReply = true;
    return outcome;
}

// Logs whatever the FailureLog choice is, since no such setting is passed in.
HttpPrinterListOutcome exceptionOutcome(const QString &name, const QString &reason)
{
    platform::log::write(QStringLiteral("### ## exception %1 %2").arg(name, reason));
    HttpPrinterListOutcome outcome;
    outcome.kind = HttpPrinterListOutcome::Kind::Exception;
    outcome.exceptionName = name;
    outcome.exceptionReason = reason;
    return outcome;
}

} // namespace

namespace httpauth {

QStringList parsePrinters(const QString &printerList)
{
    QStringList printers;
    // After a CR LF pair the line feed lands at the head of the next piece, where the loop skips
    // it. "AB123One/x", CR, LF, "AB123Two", CR gives "AB123One" and "AB123Two"; the empty piece
    // after the last CR is dropped.
    for (const QString &entry : printerList.split(u'\r')) {
        qsizetype start = 0;
        while (start < entry.size() && entry[start].isSpace())
            ++start;
        if (start == entry.size())
            continue;
        const qsizetype slash = entry.indexOf(u'/', start);
        printers.append(entry.mid(start, slash < 0 ? -1 : slash - start));
    }
    return printers;
}

bool checkName(const QString &entry, const QStringList &supportedPrefixes)
{
    // With a code length of 5 a name needs at least 6 characters, so cutting the code off later
    // never leaves an empty name.
    if (entry.size() <= kProductCodeLength)
        return false;
    // A name the server could not mean: it would carry fields of its own into the
    // record's text form, or fill memory and windows.
    if (!lobpress::isAcceptableNetworkName(entry))
        return false;
    for (const QString &prefix : supportedPrefixes) {
        if (entry.startsWith(prefix))
            return true;
    }
    return false;
}

QString serverAddressOfUrl(const QUrl &url)
{
    const QString host = url.host(QUrl::FullyDecoded);
    const int port = url.port();
    // QUrl::port() answers -1 when the URL names no port.
    if (port < 0)
        return host;
    // The colons tell an IPv6 host, which needs brackets to keep its port apart: host ::1 with
    // port 8080 becomes [::1]:8080.
    const bool ipv6 = host.contains(u':');
    return QStringLiteral("%1:%2").arg(ipv6 ? QStringLiteral("[%1]").arg(host) : host).arg(port);
}

HttpPrinterListOutcome requestPrinterList(const DestinationInfo &settings, const QStringList &supportedPrefixes,
                                          PrinterName printerName, FailureLog failureLog)
{
    const QUrl url = Cmd::lobpressCgiUrl(settings.nbpZone(), &settings);
    if (url.isEmpty())
        return noReplyFailure(QStringLiteral("### ## fail to get cgi-path"), failureLog);
    int32_t errType = 0; // every failure reads the same to the user
    const std::optional<QVariantMap> reply = Cmd::sendRequest(Cmd::printerListForm(), url, &settings, &errType);
    if (!reply)
        return noReplyFailure(QStringLiteral("### ## fail to get printer-list"), failureLog);

    HttpPrinterListOutcome outcome;
    outcome.reply = reply;
    const QString serverAddress = serverAddressOfUrl(url);
    for (const QString &entry : parsePrinters(reply->value(kPrinterKey).toString())) {
        if (!checkName(entry, supportedPrefixes))
            continue;
        // Starting from a copy keeps the typed proxy and login in each record; just the address,
        // type and printer name are replaced.
        DestinationInfo printer(settings);
        printer.setNbpZone(serverAddress);
        printer.setNbpType(DestinationInfo::kHttpType);
        printer.setNbpObject(printerName == PrinterName::WithProductCode ? entry : entry.mid(kProductCodeLength));
        outcome.printers.append(printer);
    }
    if (outcome.printers.isEmpty()) {
        // The reply is put back because failure() returns a blank outcome. noReply stays false,
        // which tells this case from a server that gave nothing.
        HttpPrinterListOutcome none = failure(QStringLiteral("### ## no suitable printer"), failureLog);
        none.reply = reply;
        return none;
    }
    outcome.kind = HttpPrinterListOutcome::Kind::Printers;
    return outcome;
}

} // namespace httpauth

HttpAuthPrinterListWorker::HttpAuthPrinterListWorker(quint64 requestId, DestinationInfo settings,
                                                     QStringList supportedPrefixes,
                                                     std::shared_ptr<const std::atomic_bool> abortFlag,
                                                     httpauth::PrinterName printerName, httpauth::FailureLog failureLog)
    : m_requestId(requestId),
      m_settings(std::move(settings)),
      m_supportedPrefixes(std::move(supportedPrefixes)),
      m_abortFlag(std::move(abortFlag)),
      m_printerName(printerName),
      m_failureLog(failureLog)
{}

void HttpAuthPrinterListWorker::run()
{
    HttpPrinterListOutcome outcome;
    try {
        // The scope ends with the try block, so the abort flag covers the request and not the
        // signal below.
        const OVHTTPAbortScope abortScope(m_abortFlag);
        outcome = httpauth::requestPrinterList(m_settings, m_supportedPrefixes, m_printerName, m_failureLog);
    } catch (const platform::Exception &exception) {
        outcome = exceptionOutcome(exception.name(), exception.reason());
    } catch (const std::exception &exception) {
        outcome = exceptionOutcome(QStringLiteral("Exception"), QString::fromLocal8Bit(exception.what()));
    }
    // Reached after a normal return and after either catch, so a caught exception is still
    // reported to the receiver.
    emit finished(m_requestId, outcome);
}
