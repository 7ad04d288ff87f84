#pragma once
// The printer-list request of the HTTP destination dialog: LP_GETPRINTERLIST to the
// server typed in the dialog, through the CGI command layer, and the printers of
// its answer that this application supports, each as a destination record. The
// request runs on a worker thread of its own (HttpAuthPrinterListWorker) and
// hands its outcome back as a value; the dialog's Cancel ends it through an abort
// flag.

#include "Common/DestinationInfo.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

/// What a printer-list request came to.
struct HttpPrinterListOutcome
{
    enum class Kind {
        Printers,  ///< at least one suitable printer
        Failed,    ///< no URL, no reply, or no suitable printer (already logged)
        Exception, ///< the request raised; name and reason for the alert
    };
    Kind kind = Kind::Failed;
    /// Failed with no reply at all (no CGI URL, or the request gave nothing back),
    /// not with a list that held no suitable printer.
    bool noReply = false;
    /// The server's reply as it came, when one came.
    std::optional<QVariantMap> reply;
    QList<DestinationInfo> printers;
    QString exceptionName;
    QString exceptionReason;
};
Q_DECLARE_METATYPE(HttpPrinterListOutcome)

namespace httpauth {

/// The alert of a request whose printer list was read but held no printer of this
/// application (the address and the proxy were right, so the text does not blame them).
inline constexpr char kNoSuitablePrinterMessage[] = "msgHttpNoSuitablePrinter";

/// The product code in front of every printer name of the list.
inline constexpr qsizetype kProductCodeLength = 5;

/// The printer name a record keeps: the entry without its product code (the
/// destination dialog), or the whole entry (the add-destination window).
enum class PrinterName { WithoutProductCode, WithProductCode };

/// Who logs a failed request: the request itself, or its caller from the reply the
/// outcome carries (the launcher's add-destination window has lines of its own).
enum class FailureLog { ByRequest, ByCaller };

/// The printer texts of a Y_PRINTER value: entries separated by CR, white space and
/// line ends before an entry skipped, each entry's text up to its first "/". In order.
QStringList parsePrinters(const QString &printerList);

/// Whether the entry names a printer of this application: it begins with one of the
/// supported product codes and has a name after the code (a bare code names no
/// printer that could be printed to), and it is fit to be a name at all (no control
/// character, not over kMaxNetworkNameLength).
bool checkName(const QString &entry, const QStringList &supportedPrefixes);

/// The server address a printer record keeps: the request URL's host (an IPv6
/// address without brackets) and, when the user gave one, its port ("host:port",
/// "[v6]:port"), so that the record reaches the same server again.
QString serverAddressOfUrl(const QUrl &url);

/// The whole request, run on the calling thread: the printers as copies of
/// \a settings with the server address, type "http" and the printer name filled in.
/// Logs "### ## fail to get cgi-path", "### ## fail to get printer-list" or
/// "### ## no suitable printer" when it fails (unless the caller logs).
HttpPrinterListOutcome requestPrinterList(const DestinationInfo &settings, const QStringList &supportedPrefixes,
                                          PrinterName printerName = PrinterName::WithoutProductCode,
                                          FailureLog failureLog = FailureLog::ByRequest);

} // namespace httpauth

/// Runs one request on the thread it has been moved to and reports its outcome once.
/// While it runs, setting the abort flag ends the request early (its outcome is then
/// a failure that the dialog has stopped waiting for).
class HttpAuthPrinterListWorker : public QObject
{
    Q_OBJECT
public:
    HttpAuthPrinterListWorker(quint64 requestId, DestinationInfo settings, QStringList supportedPrefixes,
                              std::shared_ptr<const std::atomic_bool> abortFlag,
                              httpauth::PrinterName printerName = httpauth::PrinterName::WithoutProductCode,
                              httpauth::FailureLog failureLog = httpauth::FailureLog::ByRequest);

    void run();

signals:
    void finished(quint64 requestId, const HttpPrinterListOutcome &outcome);

private:
    quint64 m_requestId;
    DestinationInfo m_settings;
    QStringList m_supportedPrefixes;
    std::shared_ptr<const std::atomic_bool> m_abortFlag;
    httpauth::PrinterName m_printerName;
    httpauth::FailureLog m_failureLog;
};
