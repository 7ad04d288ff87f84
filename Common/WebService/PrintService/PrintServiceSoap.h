#pragma once
// The binding of the resource service: one SOAP 1.1 exchange per operation, posted
// over HTTP to http://HOST:8888 on a connection of its own, with no cookies carried
// from earlier queries.
//
// Transport: libcurl on a worker thread per exchange. The transfer never depends
// on the caller's event loop, so a query started from a timer during another
// query's wait cannot starve or time out the outer one; the outcome comes back to
// the calling thread as a queued call, where the reply is read and the delegate
// told. A synchronous call runs a local event loop on the calling thread until
// then, so timers and events keep being served.

#include "Common/WebService/PrintService/PrintServiceTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>
#include <memory>
#include <optional>

class PrintServiceSoap;
class PrintServiceSoapOperation;

/// The error of a failed exchange or an unreadable reply.
struct PrintServiceSoapError
{
    QString domain;
    int code = 0;
    QString localizedDescription;
};

/// What one exchange gave back.
class PrintServiceSoapResponse
{
public:
    /// SOAP headers of the reply; never read.
    QList<std::shared_ptr<soap::SoapObject>> headers;
    /// The response records and faults of the reply's Body, in document order;
    /// nothing when the exchange failed before a reply could be read.
    std::optional<QList<std::shared_ptr<soap::SoapObject>>> bodyParts;
    std::optional<PrintServiceSoapError> error;
    /// The server's reply came in whole, whatever it held: only an unreadable reply
    /// has an error as well.
    bool replyArrived = false;
};

class PrintServiceSoapResponseDelegate
{
public:
    virtual ~PrintServiceSoapResponseDelegate() = default;
    virtual void operationCompletedWithResponse(PrintServiceSoapOperation *operation,
                                                std::shared_ptr<PrintServiceSoapResponse> response) = 0;
};

/// Takes the items of a response's list fields while the reply is read, in place of
/// the record keeping them: a query turns each item into rows at once, so no tree of
/// the whole list is ever held. The record keeps its list field, without items.
class PrintServiceItemSink
{
public:
    virtual ~PrintServiceItemSink() = default;
    /// A response record begins.
    virtual void beginResponse(const PrintService_ResponseRecord *response) = 0;
    /// A property field of the response begins; a later one of the same name
    /// replaces what an earlier one gave. True when the sink takes its items.
    virtual bool beginField(const PrintService_ResponseRecord *response, const char *field) = 0;
    virtual void takeItem(const PrintService_ResponseRecord *response, const char *field,
                          const PrintService_Value &item) = 0;
};

/// Entry point of the service.
class PrintService
{
public:
    /// A new binding for the service URL.
    static std::unique_ptr<::PrintServiceSoap> PrintServiceSoap(const QString &address);
};

/// One operation in flight. The per-operation classes give the envelope and the
/// names their reply is read by.
class PrintServiceSoapOperation
{
public:
    struct Names
    {
        const char *operation;       ///< the request's element
        const char *responseElement; ///< the reply's element in the Body
        const char *errorDomain;     ///< domain of the parse error
    };

    PrintServiceSoapOperation(PrintServiceSoap *binding, PrintServiceSoapResponseDelegate *delegate);
    virtual ~PrintServiceSoapOperation();

    PrintServiceSoap *binding() const { return m_binding; }
    PrintServiceSoapResponseDelegate *delegate() const { return m_delegate; }
    void setDelegate(PrintServiceSoapResponseDelegate *d) { m_delegate = d; }
    std::shared_ptr<PrintServiceSoapResponse> response() const { return m_response; }
    const std::optional<QByteArray> &responseData() const { return m_responseData; }

    /// Starts the exchange (a fresh response, the envelope posted).
    void start() { main(); }
    void main();

    /// The request envelope as it goes on the wire.
    virtual QByteArray envelope() const = 0;
    virtual Names names() const = 0;
    /// Reads the response element into the operation's response record.
    virtual std::shared_ptr<PrintService_Record> deserializeResponse(xmlNode *node) const = 0;
    /// A new, empty response record of the operation.
    virtual std::shared_ptr<PrintService_ResponseRecord> newResponse() const = 0;

    // Events of the exchange, delivered on the calling thread.
    void connectionDidReceiveData(const QByteArray &data);
    void connectionDidFailWithError(const PrintServiceSoapError &error);
    void connectionDidFinishLoading();

    /// Reads a complete reply into body parts (used by connectionDidFinishLoading).
    void readReply();

private:
    PrintServiceSoap *m_binding;
    PrintServiceSoapResponseDelegate *m_delegate;
    std::shared_ptr<PrintServiceSoapResponse> m_response;
    std::optional<QByteArray> m_responseData;
    struct Connection;
    std::shared_ptr<Connection> m_urlConnection;
    friend class PrintServiceSoap;
};

#define LP_PS_OPERATION(Op)                                                                          \
    class PrintServiceSoap_##Op final : public PrintServiceSoapOperation                             \
    {                                                                                                \
    public:                                                                                          \
        PrintServiceSoap_##Op(PrintServiceSoap *binding, PrintServiceSoapResponseDelegate *delegate, \
                              std::shared_ptr<PrintService_##Op> parameters)                         \
            : PrintServiceSoapOperation(binding, delegate), m_parameters(std::move(parameters))      \
        {}                                                                                           \
        std::shared_ptr<PrintService_##Op> parameters() const { return m_parameters; }               \
        void setParameters(std::shared_ptr<PrintService_##Op> p) { m_parameters = std::move(p); }    \
        QByteArray envelope() const override;                                                        \
        Names names() const override;                                                                \
        std::shared_ptr<PrintService_Record> deserializeResponse(xmlNode *node) const override;      \
        std::shared_ptr<PrintService_ResponseRecord> newResponse() const override;                   \
                                                                                                     \
    private:                                                                                         \
        std::shared_ptr<PrintService_##Op> m_parameters;                                             \
    };

// clang-format off
#define LP_PS_FOR_EACH_OPERATION(X) \
    X(getDeviceLinkFileList) \
    X(getCMYKInputProfileList) \
    X(getRGBInputProfileList) \
    X(getOutputProfileList) \
    X(getFontList) \
    X(getUserTrcProfileList) \
    X(getDensityAdjustProfileList) \
    X(getCalibFileList) \
    X(GetJobResourceList) \
    X(getColorSubstListData) \
    X(getSpotColorAllInfoListData) \
    X(getCmsSpotGetAllListData) \
    X(getPrePostDeviceList) \
    X(getJobFolderList) \
    X(getFeederInfoList) \
    X(getStackerInfoList)
// clang-format on

LP_PS_FOR_EACH_OPERATION(LP_PS_OPERATION)
#undef LP_PS_OPERATION

/// The binding: the service URL, the request time-out and the credential for an
/// authentication challenge. One binding serves one query.
class PrintServiceSoap : public PrintServiceSoapResponseDelegate
{
public:
    /// Seconds without data before an exchange fails.
    static constexpr double kDefaultTimeout = 30.0;

    PrintServiceSoap();
    explicit PrintServiceSoap(const QString &address); // initWithAddress:
    ~PrintServiceSoap() override;

    /// The service URL text ("http://HOST:8888").
    const QString &address() const { return m_address; }
    void setAddress(const QString &url) { m_address = url; }
    double defaultTimeout() const { return m_defaultTimeout; }
    void setDefaultTimeout(double seconds) { m_defaultTimeout = seconds; }
    /// Cookies as "name=value" texts; nothing until a reply or addCookie fills them.
    const std::optional<QList<QByteArray>> &cookies() const { return m_cookies; }
    void setCookies(std::optional<QList<QByteArray>> c) { m_cookies = std::move(c); }
    void addCookie(const QByteArray &cookie);
    bool logXMLInOut() const { return m_logXMLInOut; }
    void setLogXMLInOut(bool on) { m_logXMLInOut = on; }
    bool synchronousOperationComplete() const { return m_synchronousOperationComplete; }
    void setSynchronousOperationComplete(bool done) { m_synchronousOperationComplete = done; }
    const QString &authUsername() const { return m_authUsername; }
    void setAuthUsername(const QString &u) { m_authUsername = u; }
    const QString &authPassword() const { return m_authPassword; }
    void setAuthPassword(const QString &p) { m_authPassword = p; }

    /// Runs the operation and waits for it, serving the calling thread's events.
    std::shared_ptr<PrintServiceSoapResponse> performSynchronousOperation(PrintServiceSoapOperation &operation);
    /// Starts the operation and returns; its delegate hears of the end on this thread.
    /// The binding keeps the operation until then.
    void performAsynchronousOperation(std::unique_ptr<PrintServiceSoapOperation> operation);

    void operationCompletedWithResponse(PrintServiceSoapOperation *operation,
                                        std::shared_ptr<PrintServiceSoapResponse> response) override;

    /// Builds the HTTP request and starts the exchange; returns once it has started.
    void sendHTTPCallUsingBody(const QByteArray &body, const QString &soapAction, PrintServiceSoapOperation *operation);

    /// Where the items of the replies' list fields go instead of their records; not
    /// owned, null (the default) to keep them in the records.
    PrintServiceItemSink *itemSink() const { return m_itemSink; }
    void setItemSink(PrintServiceItemSink *sink) { m_itemSink = sink; }

    /// Takes the cookies of a reply's Set-Cookie headers.
    void takeCookiesFromHeaders(const QList<QByteArray> &setCookieValues);

#define LP_PS_BINDING_METHODS(Op)                                                                                 \
    std::shared_ptr<PrintServiceSoapResponse> Op##UsingParameters(std::shared_ptr<PrintService_##Op> parameters); \
    void Op##AsyncUsingParameters(std::shared_ptr<PrintService_##Op> parameters,                                  \
                                  PrintServiceSoapResponseDelegate *delegate);
    LP_PS_FOR_EACH_OPERATION(LP_PS_BINDING_METHODS)
#undef LP_PS_BINDING_METHODS

private:
    QString m_address;
    double m_defaultTimeout = kDefaultTimeout;
    std::optional<QList<QByteArray>> m_cookies;
    bool m_logXMLInOut = false;
    bool m_synchronousOperationComplete = false;
    QString m_authUsername;
    QString m_authPassword;
    std::vector<std::unique_ptr<PrintServiceSoapOperation>> m_asyncOperations;
    PrintServiceItemSink *m_itemSink = nullptr;
};
