/*
 * Asks a print server's SOAP service for its resource lists and turns the replies into rows for
 * display. Each list method first passes LP_PS_GUARD, then describes its request, the reply field
 * to read and how an item becomes a row, and hands this to rowsQuery(), directly or through
 * entryQuery() or dictArrayQuery(). rowsQuery() creates a binding for the address, attaches a sink
 * that makes rows while the reply is read, and collects the rows of accepted responses. No value
 * means that nothing was sent; an empty list can also mean a failed exchange, which m_answered and
 * m_replied tell apart.
 */
#include "Common/WebService/PrintService/WebServiceClient.h"
#include "Common/WebService/PrintService/PrintServiceSoap.h"
#include "Common/WebService/PrintService/ResourceRowsReader.h"

#include "platform/Bundle.h"
#include "platform/SystemLog.h"

#include <algorithm>
#include <atomic>
#include <cmath>

using namespace printservice;

namespace {
// Process-wide overrides, read when a binding is created, so a change affects later queries of all
// clients. Values of 0 or less mean no override.
std::atomic<int> g_portOverride{0};
std::atomic<double> g_timeoutOverride{0.0};

// Lookup key for the localized name of the common folder. It is not ASCII, so it has to be read as
// UTF-8.
constexpr char kCommonFolderKey[] = "#共通";
// The placeholder takes the paper's index: index "3" gives "CustomPaper3".
constexpr char kCustomPaperTag[] = "CustomPaper%1";

enum class Log { No, Yes };

/// The status test: OK passes; anything else ends the query, logged where asked.
bool statusPasses(qint32 status, Log log)
{
    if (status == PrintService_ResultOK)
        return true;
    if (log == Log::Yes)
        platform::log::writef(QStringLiteral("### PrintService error: %d"), {QString::number(status)});
    return false;
}

/// A binding for the address with error logging on.
std::unique_ptr<PrintServiceSoap> bindingFor(const QString &address)
{
    // A scoped IPv6 host brings a "%25" into the text before the port is filled in. arg() replaces
    // the lowest numbered marker, so %2 gets the port and "%25", read as marker 25, stays as it
    // is.
    const QString url = QStringLiteral("http://%1:%2")
                            .arg(WebServiceClient::convertUrlAddress(address))
                            .arg(WebServiceClient::servicePort());
    auto binding = PrintService::PrintServiceSoap(url);
    binding->setLogXMLInOut(true);
    // Without an override the binding keeps its own default timeout.
    if (const double t = g_timeoutOverride.load(); t > 0)
        binding->setDefaultTimeout(t);
    return binding;
}

/// The response records of the reply's body, in order; faults and other parts skipped.
template <class Response>
QList<std::shared_ptr<Response>> responsesOf(const std::shared_ptr<PrintServiceSoapResponse> &reply)
{
    // A part of another type fails the cast and is passed over, so a reply holding only a fault
    // gives an empty list.
    QList<std::shared_ptr<Response>> out;
    if (reply && reply->bodyParts)
        for (const auto &part : *reply->bodyParts)
            if (auto r = std::dynamic_pointer_cast<Response>(part))
                out.append(std::move(r));
    return out;
}

/// How the last exchange of a client ended.
struct Outcome
{
    // Both are references to the client's members, so rowsQuery() writes its result straight into
    // the client. A reply that arrived but carries an error sets replied and leaves answered
    // false.
    bool &answered; ///< without error
    bool &replied;  ///< with a reply, readable or not
};

/// The shape every query shares: send \a request through \a call, its list fields
/// turned into rows by \a fields while the reply is read; then take the responses in
/// order: the first one \a accepts refuses ends the query with the rows so far, every
/// other one adds its rows. \a outcome tells how the exchange ended.
template <class Response, class Request, class Call, class Accepts>
ResourceRows rowsQuery(Outcome outcome, const QString &address, Call call, const std::shared_ptr<Request> &request,
                       Accepts accepts, QList<ResourceRowsSink::Field> fields)
{
    ResourceRows rows;
    // Declared before the binding, which keeps a pointer to it: locals are destroyed in reverse
    // order, so the sink outlives the binding.
    ResourceRowsSink sink(std::move(fields));
    auto binding = bindingFor(address);
    // Must be set before the call, because the items become rows while the reply is being read.
    binding->setItemSink(&sink);
    // Calls the operation through a member pointer, which lets one template serve every list
    // method here.
    const auto reply = ((*binding).*call)(request);
    outcome.answered = reply && !reply->error;
    outcome.replied = reply && reply->replyArrived;
    // A missing reply gives no responses, so the loop is skipped and the result is empty.
    for (const auto &response : responsesOf<Response>(reply)) {
        if (!accepts(response))
            break;
        // Rows are fetched by response, so those made from a response that was refused never reach
        // the result.
        sink.moveRowsOf(response.get(), rows);
    }
    return rows;
}

/// The common acceptance: the response's status passes.
auto statusOk(Log log)
{
    // Generic, so it fits any response type with a status(). The log choice is captured by value
    // because the test runs after this function has returned.
    return [log](const auto &response) { return statusPasses(response->status(), log); };
}

/// A field whose items are read by one stateless function.
ResourceRowsSink::Field fieldOf(const char *name, ResourceRowsSink::ItemReader reader)
{
    // The sink takes a factory of readers, not a reader. This factory hands out copies of the same
    // one, which is why the reader must not carry state from item to item; getPrePostDeviceList()
    // needs that and writes its own factory.
    return {name, [reader = std::move(reader)] { return reader; }};
}

/// A field whose entries give one row each: the values of the pairs keyed \a keys.
ResourceRowsSink::Field entryRows(const char *name, const QStringList &keys, ColumnOrder order)
{
    // The keys are captured by value, since the reader runs later, when the caller's list may be
    // gone.
    return fieldOf(name, [keys, order](ResourceRows &rows, const PrintService_Value &item) {
        appendEntryRow(rows, item, keys, order);
    });
}

/// The queries that read rows from entries of one array field, under a status test.
template <class Response, class Request, class Call>
ResourceRows entryQuery(Outcome outcome, ColumnOrder order, const QString &address, Call call, const char *field,
                        const QStringList &keys, Log log,
                        std::shared_ptr<Request> request = std::make_shared<Request>())
{
    // Request is deduced when the caller passes a request, as with withIotIdDict(); a caller that
    // relies on the default argument has to name the type, because defaults take no part in
    // deduction.
    return rowsQuery<Response>(outcome, address, call, request, statusOk(log), {entryRows(field, keys, order)});
}

/// The queries that read, from each dictionary in the reply's array, the string
/// pair keyed \a onlyKey.
template <class Response, class Request, class Call>
ResourceRows dictArrayQuery(Outcome outcome, const QString &address, Call call, Log log, const QString &onlyKey)
{
    // The request carries no arguments: a default-made one is sent.
    return rowsQuery<Response>(outcome, address, call, std::make_shared<Request>(), statusOk(log),
                               {fieldOf("ary", [onlyKey](ResourceRows &rows, const PrintService_Value &entry) {
                                   appendStringPairs(rows, asDict(entry), onlyKey);
                               })});
}

// Builds a dictionary with the single pair IotId = "1". The value is the string "1", not a number.
std::shared_ptr<PrintService_PropDict> iotIdDict()
{
    auto pair = std::make_shared<PrintService_PropKeyValue>();
    pair->setKey(QStringLiteral("IotId"));
    pair->setVal(PrintService_Value(QStringLiteral("1")));
    auto dict = std::make_shared<PrintService_PropDict>();
    // A dictionary item is a PrintService_Value, so the pair is first cast to its record base and
    // then wrapped.
    dict->addItem(PrintService_Value(std::static_pointer_cast<PrintService_Record>(pair)));
    return dict;
}

// Works for request types that have setInitDict(); the calibration and device link lists use it.
template <class Request> std::shared_ptr<Request> withIotIdDict()
{
    auto request = std::make_shared<Request>();
    request->setInitDict(iotIdDict());
    return request;
}
} // namespace

// Zero or a negative port brings back kServicePort.
void WebServiceClient::setServicePortForTesting(int port)
{
    g_portOverride = port;
}
int WebServiceClient::servicePort()
{
    return g_portOverride.load() > 0 ? g_portOverride.load() : kServicePort;
}
// Seconds; zero or less leaves the binding's own timeout in force.
void WebServiceClient::setRequestTimeoutForTesting(double seconds)
{
    g_timeoutOverride = seconds;
}

// Decides by the name of the running application's bundle. With no valid bundle there is no name
// to test and communication is allowed.
bool WebServiceClient::isCommunicationPossible() const
{
    const platform::Bundle &bundle = platform::Bundle::main();
    if (!bundle.isValid())
        return true;
    const QString name = bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleName")).toString();
    // A substring match that respects case, so a longer name containing one of these texts is
    // excluded as well.
    return !name.contains(QLatin1String("Adobe Reader")) && !name.contains(QLatin1String("Acrobat"));
}

namespace {

/// The host of a destination address. The address may carry the print server's
/// CGI port ("host:8631", "[fe80::1]:8631"); the resource service listens on a port
/// of its own on the same host, and a URL with two ports is no URL at all.
QString withoutPort(const QString &address)
{
    // The last colon is the only one that can start a port. In "[fe80::1]" it lies inside the
    // brackets, the rest is "1]", and the digit test below keeps the address whole.
    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return address;
    const QStringView port = QStringView(address).mid(colon + 1);
    // An empty rest does not count as a port, so an address ending in ':' comes back unchanged.
    const bool digits = !port.isEmpty() && std::all_of(port.begin(), port.end(), [](QChar c) { return c.isDigit(); });
    if (!digits)
        return address;
    // "host:8631" gives "host" and "[fe80::1]:8631" gives "[fe80::1]". For "fe80::1" the part
    // before the last colon is "fe80:", which still holds a colon, so the whole address is kept.
    const QStringView host = QStringView(address).left(colon);
    const bool bracketed = host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'));
    // Without brackets a second ':' makes it an IPv6 literal, whose last group may be all digits.
    if (bracketed || !host.contains(QLatin1Char(':')))
        return host.toString();
    return address;
}

} // namespace

// Makes the host part for a URL, without any port. Names and IPv4 addresses pass through; an IPv6
// literal gets brackets if it has none.
QString WebServiceClient::convertUrlAddress(const QString &address)
{
    const QString host = withoutPort(address);
    if (!host.contains(QLatin1Char(':')))
        return host;
    QString out = host.contains(QLatin1Char('[')) ? host : QStringLiteral("[%1]").arg(host);
    // A '%' introduces the zone of an IPv6 address and has to be escaped in a URL: "fe80::1%en0"
    // becomes "[fe80::1%25en0]", the form parseServiceUrl() accepts.
    out.replace(QLatin1Char('%'), QLatin1String("%25"));
    return out;
}

// Must come first in each list method. The flags are cleared before the early return, so they
// never describe an older exchange. Only a null address is stopped; an empty one goes on to the
// query. It expands to several statements with a return of nullopt, so it fits only in a function
// body that returns an optional.
#define LP_PS_GUARD(address)                              \
    m_answered = false;                                   \
    m_replied = false;                                    \
    if ((address).isNull() || !isCommunicationPossible()) \
        return std::nullopt;

// The key list sets which values of an entry are read and in what order they are passed on;
// m_columnOrder then governs their arrangement in the row.
std::optional<ResourceRows> WebServiceClient::getCalibFileList(const QString &address)
{
    LP_PS_GUARD(address)
    return entryQuery<PrintService_getCalibFileListResponse>(
        {m_answered, m_replied}, m_columnOrder, address, &PrintServiceSoap::getCalibFileListUsingParameters, "arry",
        {QStringLiteral("FileName"), QStringLiteral("Comment"), QStringLiteral("UpdatedDateTime")}, Log::Yes,
        withIotIdDict<PrintService_getCalibFileList>());
}

// Same shape as the calibration list, but the time is keyed ModifyTime here and a refused status
// is not logged.
std::optional<ResourceRows> WebServiceClient::getDeviceLinkFileList(const QString &address)
{
    LP_PS_GUARD(address)
    return entryQuery<PrintService_getDeviceLinkFileListResponse>(
        {m_answered, m_replied}, m_columnOrder, address, &PrintServiceSoap::getDeviceLinkFileListUsingParameters,
        "arry", {QStringLiteral("Name"), QStringLiteral("Comment"), QStringLiteral("ModifyTime")}, Log::No,
        withIotIdDict<PrintService_getDeviceLinkFileList>());
}

// Sends an empty request, without the IotId dictionary, and reads the entries from "resInfo"
// instead of "arry".
std::optional<ResourceRows> WebServiceClient::getUserTrcProfileList(const QString &address)
{
    LP_PS_GUARD(address)
    return entryQuery<PrintService_getUserTrcProfileListResponse, PrintService_getUserTrcProfileList>(
        {m_answered, m_replied}, m_columnOrder, address, &PrintServiceSoap::getUserTrcProfileListUsingParameters,
        "resInfo", {QStringLiteral("Name"), QStringLiteral("Comment"), QStringLiteral("UpdatedDateTime")}, Log::Yes);
}

std::optional<ResourceRows> WebServiceClient::getDensityAdjustProfileList(const QString &address)
{
    LP_PS_GUARD(address)
    return entryQuery<PrintService_getDensityAdjustProfileListResponse, PrintService_getDensityAdjustProfileList>(
        {m_answered, m_replied}, m_columnOrder, address, &PrintServiceSoap::getDensityAdjustProfileListUsingParameters,
        "resInfo", {QStringLiteral("Name"), QStringLiteral("Comment"), QStringLiteral("UpdatedDateTime")}, Log::Yes);
}

std::optional<ResourceRows> WebServiceClient::getFontList(const QString &address)
{
    LP_PS_GUARD(address)
    const QStringList keys{QStringLiteral("DisplayName"), QStringLiteral("FontName")};
    // This response reports its state through result(), so statusOk() does not fit. Standard and
    // optional fonts arrive in two fields that are read with the same keys into one list.
    return rowsQuery<PrintService_getFontListResponse>(
        {m_answered, m_replied}, address, &PrintServiceSoap::getFontListUsingParameters,
        std::make_shared<PrintService_getFontList>(),
        [](const auto &response) { return statusPasses(response->result(), Log::No); },
        {entryRows("stdFontList", keys, m_columnOrder), entryRows("optFontList", keys, m_columnOrder)});
}

std::optional<ResourceRows> WebServiceClient::GetJobResourceList(const QString &address, qint32 resourceType)
{
    LP_PS_GUARD(address)
    auto request = std::make_shared<PrintService_GetJobResourceList>();
    // The caller's type number is sent unchanged; no range is checked here.
    request->setType(resourceType);
    request->setSelect(QStringLiteral("SYSTEM_DEFAULT"));
    return rowsQuery<PrintService_GetJobResourceListResponse>(
        {m_answered, m_replied}, address, &PrintServiceSoap::GetJobResourceListUsingParameters, request,
        [](const auto &response) {
            const auto &detail = response->nDetail();
            // When a detail is present it must truncate to 0, so 0.4 passes and 1.0 does not, and
            // a status of 0 is then accepted besides OK. Without a detail only OK passes.
            return detail ? (std::trunc(*detail) == 0
                             && (response->status() == PrintService_ResultOK || response->status() == 0))
                          : response->status() == PrintService_ResultOK;
        },
        {entryRows("resInfo",
                   {QStringLiteral("JobRecListName"), QStringLiteral("JobRecListComment"),
                    QStringLiteral("JobRecListDateTimeValue")},
                   m_columnOrder)});
}

// Lists custom papers as rows of label and tag. The factory makes a new reader with no index on
// each call, so an index kept by one reader cannot leak into another.
std::optional<ResourceRows> WebServiceClient::getPrePostDeviceList(const QString &address)
{
    LP_PS_GUARD(address)
    return rowsQuery<PrintService_getPrePostDeviceResponse>(
        {m_answered, m_replied}, address, &PrintServiceSoap::getPrePostDeviceListUsingParameters,
        std::make_shared<PrintService_getPrePostDeviceList>(), statusOk(Log::No),
        {{"dict", [] {
              // The current index carries over from paper to paper: a paper that
              // names no index of its own lists under the last one named. A paper
              // before any index has none to show and is not listed.
              return [index = std::optional<QString>()](ResourceRows &rows, const PrintService_Value &value) mutable {
                  // Of the pairs in the dictionary only CustomPaperArray matters; other keys, or a
                  // value that is no array, add nothing.
                  const auto pair = asPair(value);
                  const auto papers = pair && pair->key() == QLatin1String("CustomPaperArray") && pair->val()
                                          ? asArray(*pair->val())
                                          : nullptr;
                  if (!papers)
                      return;
                  for (const auto &paperValue : papers->item()) {
                      const auto paper = asDict(paperValue);
                      if (!paper)
                          continue;
                      // The order of the pairs counts: a Name uses the index known at that moment.
                      // Index "3" followed by Name "Card" gives "3-Card" and "CustomPaper3"; a
                      // Name placed before its own Index would take the previous one.
                      for (const auto &fieldValue : paper->item()) {
                          const auto field = asPair(fieldValue);
                          const QString *text = field && field->val() ? asString(*field->val()) : nullptr;
                          if (!text)
                              continue;
                          if (field->key() == QLatin1String("Index"))
                              index = *text;
                          else if (field->key() == QLatin1String("Name") && index)
                              rows.append({QStringLiteral("%1-%2").arg(*index, *text),
                                           QString::fromLatin1(kCustomPaperTag).arg(*index)});
                      }
                  }
              };
          }}});
}

// Sends the same request as getPrePostDeviceList(), but offers each pair of the dictionary to
// appendStringPair() and logs a refused status.
std::optional<ResourceRows> WebServiceClient::getDeviceList(const QString &address)
{
    LP_PS_GUARD(address)
    return rowsQuery<PrintService_getPrePostDeviceResponse>(
        {m_answered, m_replied}, address, &PrintServiceSoap::getPrePostDeviceListUsingParameters,
        std::make_shared<PrintService_getPrePostDeviceList>(), statusOk(Log::Yes),
        {fieldOf("dict", [](ResourceRows &rows, const PrintService_Value &pair) { appendStringPair(rows, pair); })});
}

std::optional<ResourceRows> WebServiceClient::getJobFolderList(const QString &address)
{
    LP_PS_GUARD(address)
    return rowsQuery<PrintService_GetJobFolderListResponse>(
        {m_answered, m_replied}, address, &PrintServiceSoap::getJobFolderListUsingParameters,
        std::make_shared<PrintService_getJobFolderList>(), statusOk(Log::No),
        {fieldOf("dict", [](ResourceRows &rows, const PrintService_Value &value) {
            const auto pair = asPair(value);
            if (!pair || pair->key() != QLatin1String("FolderArray"))
                return;
            // The common folder comes first and is added before the array is looked at, so it is
            // listed even when the server names no folders.
            const QString common = platform::Bundle::main().localizedString(QString::fromUtf8(kCommonFolderKey));
            rows.append({common, QString(QLatin1String(""))});
            const auto folders = pair->val() ? asArray(*pair->val()) : nullptr;
            if (!folders)
                return;
            // A folder has no separate label, so its name fills both columns; items that are not
            // strings are skipped.
            for (const auto &folder : folders->item())
                if (const QString *name = asString(folder))
                    rows.append({*name, *name});
        })});
}

// Reads only the "Number" pair of each feeder's dictionary.
std::optional<ResourceRows> WebServiceClient::getFeederInfoList(const QString &address)
{
    LP_PS_GUARD(address)
    return dictArrayQuery<PrintService_getFeederInfoListResponse, PrintService_getFeederInfoList>(
        {m_answered, m_replied}, address, &PrintServiceSoap::getFeederInfoListUsingParameters, Log::No,
        QStringLiteral("Number"));
}

// Like the feeder list, but keyed on "Type" and with a refused status logged.
std::optional<ResourceRows> WebServiceClient::getStackerInfoList(const QString &address)
{
    LP_PS_GUARD(address)
    return dictArrayQuery<PrintService_getStackerInfoListResponse, PrintService_getStackerInfoList>(
        {m_answered, m_replied}, address, &PrintServiceSoap::getStackerInfoListUsingParameters, Log::Yes,
        QStringLiteral("Type"));
}
