#include "Common/WebService/PrintService/PrintServiceSoap.h"
#include "Common/WebService/PrintService/ReplyStream_p.h"
#include "Common/WebService/PrintService/SoapTransport_p.h"

#include "platform/SystemLog.h"

#include <QEventLoop>
#include <QObject>
#include <thread>

namespace {
QString describe(const PrintServiceSoapError &e)
{
    return QStringLiteral("Error Domain=%1 Code=%2 \"%3\"").arg(e.domain).arg(e.code).arg(e.localizedDescription);
}
} // namespace

// The exchange in flight: the worker thread and the receiver through which its
// outcome comes back to the calling thread.
struct PrintServiceSoapOperation::Connection
{
    PrintServiceSoapOperation *owner = nullptr;
    std::atomic<bool> cancel{false};
    QObject *receiver = nullptr; // lives on the calling thread
    std::thread worker;

    ~Connection()
    {
        cancel = true;
        if (worker.joinable())
            worker.join();
        // Safe inside the receiver's own queued call as well: Qt keeps the event
        // being delivered, and drops any other still posted to the receiver. (A
        // deferred delete might never run: a query need not return to a top-level
        // event loop.)
        delete receiver;
    }
};

std::unique_ptr<::PrintServiceSoap> PrintService::PrintServiceSoap(const QString &address)
{
    return std::make_unique<::PrintServiceSoap>(address);
}

// ---- operation -------------------------------------------------------------------

PrintServiceSoapOperation::PrintServiceSoapOperation(PrintServiceSoap *binding,
                                                     PrintServiceSoapResponseDelegate *delegate)
    : m_binding(binding), m_delegate(delegate)
{
    printservice::registerServiceNamespaces();
}

PrintServiceSoapOperation::~PrintServiceSoapOperation() = default;

void PrintServiceSoapOperation::main()
{
    m_response = std::make_shared<PrintServiceSoapResponse>();
    m_responseData.reset();
    m_binding->sendHTTPCallUsingBody(envelope(), QString(QLatin1String("")), this);
}

void PrintServiceSoapOperation::connectionDidReceiveData(const QByteArray &data)
{
    if (!m_responseData)
        m_responseData = data;
    else
        m_responseData->append(data);
}

void PrintServiceSoapOperation::connectionDidFailWithError(const PrintServiceSoapError &error)
{
    m_urlConnection.reset();
    if (m_binding && m_binding->logXMLInOut())
        platform::log::writef(QStringLiteral("### ResponseError:\n%@"), {describe(error)});
    m_response->error = error;
    if (m_delegate)
        m_delegate->operationCompletedWithResponse(this, m_response);
}

void PrintServiceSoapOperation::connectionDidFinishLoading()
{
    m_urlConnection.reset();
    if (!m_delegate)
        return;
    readReply();
    m_response->replyArrived = true;
    m_delegate->operationCompletedWithResponse(this, m_response);
}

void PrintServiceSoapOperation::readReply()
{
    if (!m_response)
        m_response = std::make_shared<PrintServiceSoapResponse>();
    if (!m_responseData || m_responseData->isEmpty())
        return; // completes with an empty response
    auto read = printservice::detail::readReplyStream(
        *m_responseData, names().responseElement, [this] { return newResponse(); },
        m_binding ? m_binding->itemSink() : nullptr);
    if (!read.accepted) {
        m_response->error = PrintServiceSoapError{QString::fromLatin1(names().errorDomain), 1,
                                                  QStringLiteral("Errors while parsing returned XML")};
        return;
    }
    if (read.bodyParts)
        m_response->bodyParts = std::move(*read.bodyParts);
    // libxml2's global state stays up: other threads may be parsing right now.
}

// ---- binding ---------------------------------------------------------------------

PrintServiceSoap::PrintServiceSoap()
{
    printservice::registerServiceNamespaces();
}

PrintServiceSoap::PrintServiceSoap(const QString &address) : PrintServiceSoap()
{
    m_address = address;
}

PrintServiceSoap::~PrintServiceSoap() = default;

void PrintServiceSoap::addCookie(const QByteArray &cookie)
{
    if (cookie.isEmpty())
        return;
    if (!m_cookies)
        m_cookies.emplace();
    m_cookies->append(cookie);
}

void PrintServiceSoap::takeCookiesFromHeaders(const QList<QByteArray> &setCookieValues)
{
    m_cookies = setCookieValues;
}

std::shared_ptr<PrintServiceSoapResponse>
PrintServiceSoap::performSynchronousOperation(PrintServiceSoapOperation &operation)
{
    m_synchronousOperationComplete = false;
    operation.start();
    // One pass of the calling thread's event loop at a time, as long as the
    // exchange runs: its outcome arrives as a queued call, and whatever else is
    // due (timers, input, a nested query) is served meanwhile.
    QEventLoop loop;
    while (!m_synchronousOperationComplete)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    return operation.response();
}

void PrintServiceSoap::performAsynchronousOperation(std::unique_ptr<PrintServiceSoapOperation> operation)
{
    PrintServiceSoapOperation *op = operation.get();
    m_asyncOperations.push_back(std::move(operation));
    op->start();
}

void PrintServiceSoap::operationCompletedWithResponse(PrintServiceSoapOperation *,
                                                      std::shared_ptr<PrintServiceSoapResponse>)
{
    m_synchronousOperationComplete = true;
}

void PrintServiceSoap::sendHTTPCallUsingBody(const QByteArray &body, const QString &soapAction,
                                             PrintServiceSoapOperation *operation)
{
    auto connection = std::make_shared<PrintServiceSoapOperation::Connection>();
    connection->owner = operation;
    connection->receiver = new QObject;
    operation->m_urlConnection = connection;
    const std::weak_ptr<PrintServiceSoapOperation::Connection> weak = connection;

    const auto url = soaptransport::parseServiceUrl(m_address);
    if (!url) {
        // Only a plain host (name, IPv4 or bracketed IPv6) may go into the URL.
        const PrintServiceSoapError error{QStringLiteral("PrintServiceSoapTransport"), 3,
                                          QStringLiteral("The service address is not a valid host: %1").arg(m_address)};
        QMetaObject::invokeMethod(
            connection->receiver,
            [weak, error] {
                if (const auto c = weak.lock())
                    c->owner->connectionDidFailWithError(error);
            },
            Qt::QueuedConnection);
        return;
    }

    soaptransport::Request request;
    request.url = m_address.toUtf8();
    request.body = body;
    request.idleTimeoutSeconds = m_defaultTimeout;
    request.username = m_authUsername.toUtf8();
    request.password = m_authPassword.toUtf8();
    if (m_cookies && !m_cookies->isEmpty())
        request.headers.append("Cookie: " + m_cookies->join("; "));
    request.headers.append("User-Agent: Lobpress-PrintService/1.0");
    request.headers.append(soapAction.isEmpty() ? QByteArray("SOAPAction;") : "SOAPAction: " + soapAction.toUtf8());
    request.headers.append("Content-Type: text/xml; charset=utf-8");
    request.headers.append("Content-Length: " + QByteArray::number(body.size()));
    QString host = url->host;
    if (host.startsWith(QLatin1Char('[')) && host.contains(QLatin1String("%25")))
        host = host.left(host.indexOf(QLatin1String("%25"))) + QLatin1Char(']'); // a zone is local to us
    // curl would put its own Host line first; "Host:" switches that off, so ours
    // goes out last, in the order above.
    request.headers.prepend("Host:");
    request.headers.append("Host: " + host.toUtf8());

    connection->worker = std::thread([weak, request, receiver = connection->receiver, cancel = &connection->cancel] {
        soaptransport::Result result = soaptransport::perform(request, *cancel);
        QMetaObject::invokeMethod(
            receiver,
            [weak, result = std::move(result)] {
                const auto c = weak.lock();
                if (!c)
                    return;
                PrintServiceSoapOperation *op = c->owner;
                if (result.failed) {
                    op->connectionDidFailWithError(
                        PrintServiceSoapError{result.errorDomain, result.errorCode, result.errorDescription});
                    return;
                }
                if (PrintServiceSoap *binding = op->binding())
                    binding->takeCookiesFromHeaders(result.setCookies);
                if (result.gotData)
                    op->connectionDidReceiveData(result.data);
                op->connectionDidFinishLoading();
            },
            Qt::QueuedConnection);
    });
}
