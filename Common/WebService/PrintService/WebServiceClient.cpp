#include "Common/WebService/PrintService/WebServiceClient.h"
#include "Common/WebService/PrintService/PrintServiceSoap.h"
#include "Common/WebService/PrintService/ResourceRowsReader.h"

#include "platform/Bundle.h"
#include "platform/SystemLog.h"

#include <atomic>
#include <cmath>

using namespace printservice;

namespace {
std::atomic<int> g_portOverride{0};
std::atomic<double> g_timeoutOverride{0.0};

constexpr char kCommonFolderKey[] = "#共通";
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
    const QString url = QStringLiteral("http://%1:%2")
                            .arg(WebServiceClient::convertUrlAddress(address))
                            .arg(WebServiceClient::servicePort());
    auto binding = PrintService::PrintServiceSoap(url);
    binding->setLogXMLInOut(true);
    if (const double t = g_timeoutOverride.load(); t > 0)
        binding->setDefaultTimeout(t);
    return binding;
}

/// The response records of the reply's body, in order; faults and other parts skipped.
template <class Response>
QList<std::shared_ptr<Response>> responsesOf(const std::shared_ptr<PrintServiceSoapResponse> &reply)
{
    QList<std::shared_ptr<Response>> out;
    if (reply && reply->bodyParts)
        for (const auto &part : *reply->bodyParts)
            if (auto r = std::dynamic_pointer_cast<Response>(part))
                out.append(std::move(r));
    return out;
}

/// The queries that read rows from entries of one array field, under a status test.
template <class Response, class Request, class Call, class Field>
ResourceRows entryQuery(const QString &address, Call call, Field field, const QStringList &keys, Log log,
                        std::shared_ptr<Request> request = std::make_shared<Request>())
{
    ResourceRows rows;
    auto binding = bindingFor(address);
    const auto reply = ((*binding).*call)(request);
    for (const auto &response : responsesOf<Response>(reply)) {
        if (!statusPasses(response->status(), log))
            return rows;
        appendEntryRows(rows, ((*response).*field)(), keys);
    }
    return rows;
}

std::shared_ptr<PrintService_PropDict> iotIdDict()
{
    auto pair = std::make_shared<PrintService_PropKeyValue>();
    pair->setKey(QStringLiteral("IotId"));
    pair->setVal(PrintService_Value(QStringLiteral("1")));
    auto dict = std::make_shared<PrintService_PropDict>();
    dict->addItem(PrintService_Value(std::static_pointer_cast<PrintService_Record>(pair)));
    return dict;
}

template <class Request> std::shared_ptr<Request> withIotIdDict()
{
    auto request = std::make_shared<Request>();
    request->setInitDict(iotIdDict());
    return request;
}
} // namespace

void WebServiceClient::setServicePortForTesting(int port) { g_portOverride = port; }
int WebServiceClient::servicePort() { return g_portOverride.load() > 0 ? g_portOverride.load() : kServicePort; }
void WebServiceClient::setRequestTimeoutForTesting(double seconds) { g_timeoutOverride = seconds; }

bool WebServiceClient::isCommunicationPossible() const
{
    const platform::Bundle &bundle = platform::Bundle::main();
    if (!bundle.isValid())
        return true;
    const QString name = bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleName")).toString();
    return !name.contains(QLatin1String("Adobe Reader")) && !name.contains(QLatin1String("Acrobat"));
}

QString WebServiceClient::convertUrlAddress(const QString &address)
{
    if (!address.contains(QLatin1Char(':')))
        return address;
    QString out = address.contains(QLatin1Char('[')) ? address : QStringLiteral("[%1]").arg(address);
    out.replace(QLatin1Char('%'), QLatin1String("%25"));
    return out;
}

#define LP_PS_GUARD(address)                                                                       \
    if ((address).isNull() || !isCommunicationPossible())                                          \
        return std::nullopt;

std::optional<ResourceRows> WebServiceClient::getCalibFileList(const QString &address)
{
    LP_PS_GUARD(address)
    return entryQuery<PrintService_getCalibFileListResponse>(
        address, &PrintServiceSoap::getCalibFileListUsingParameters, &PrintService_ResponseRecord::arry,
        {QStringLiteral("FileName"), QStringLiteral("Comment"), QStringLiteral("UpdatedDateTime")}, Log::Yes,
        withIotIdDict<PrintService_getCalibFileList>());
}

std::optional<ResourceRows> WebServiceClient::getDeviceLinkFileList(const QString &address)
{
    LP_PS_GUARD(address)
    return entryQuery<PrintService_getDeviceLinkFileListResponse>(
        address, &PrintServiceSoap::getDeviceLinkFileListUsingParameters, &PrintService_ResponseRecord::arry,
        {QStringLiteral("Name"), QStringLiteral("Comment"), QStringLiteral("ModifyTime")}, Log::No,
        withIotIdDict<PrintService_getDeviceLinkFileList>());
}

std::optional<ResourceRows> WebServiceClient::getUserTrcProfileList(const QString &address)
{
    LP_PS_GUARD(address)
    return entryQuery<PrintService_getUserTrcProfileListResponse, PrintService_getUserTrcProfileList>(
        address, &PrintServiceSoap::getUserTrcProfileListUsingParameters, &PrintService_ResponseRecord::resInfo,
        {QStringLiteral("Name"), QStringLiteral("Comment"), QStringLiteral("UpdatedDateTime")}, Log::Yes);
}

std::optional<ResourceRows> WebServiceClient::getDensityAdjustProfileList(const QString &address)
{
    LP_PS_GUARD(address)
    return entryQuery<PrintService_getDensityAdjustProfileListResponse, PrintService_getDensityAdjustProfileList>(
        address, &PrintServiceSoap::getDensityAdjustProfileListUsingParameters, &PrintService_ResponseRecord::resInfo,
        {QStringLiteral("Name"), QStringLiteral("Comment"), QStringLiteral("UpdatedDateTime")}, Log::Yes);
}

std::optional<ResourceRows> WebServiceClient::getFontList(const QString &address)
{
    LP_PS_GUARD(address)
    ResourceRows rows;
    auto binding = bindingFor(address);
    const auto reply = binding->getFontListUsingParameters(std::make_shared<PrintService_getFontList>());
    const QStringList keys{QStringLiteral("DisplayName"), QStringLiteral("FontName")};
    for (const auto &response : responsesOf<PrintService_getFontListResponse>(reply)) {
        if (!statusPasses(response->result(), Log::No))
            return rows;
        appendEntryRows(rows, response->stdFontList(), keys);
        appendEntryRows(rows, response->optFontList(), keys);
    }
    return rows;
}

std::optional<ResourceRows> WebServiceClient::GetJobResourceList(const QString &address, qint32 resourceType)
{
    LP_PS_GUARD(address)
    ResourceRows rows;
    auto request = std::make_shared<PrintService_GetJobResourceList>();
    request->setType(resourceType);
    request->setSelect(QStringLiteral("SYSTEM_DEFAULT"));
    auto binding = bindingFor(address);
    const auto reply = binding->GetJobResourceListUsingParameters(request);
    for (const auto &response : responsesOf<PrintService_GetJobResourceListResponse>(reply)) {
        const auto &detail = response->nDetail();
        const bool accepted = detail ? (std::trunc(*detail) == 0
                                        && (response->status() == PrintService_ResultOK || response->status() == 0))
                                     : response->status() == PrintService_ResultOK;
        if (!accepted)
            return rows;
        appendEntryRows(rows, response->resInfo(),
                        {QStringLiteral("JobRecListName"), QStringLiteral("JobRecListComment"),
                         QStringLiteral("JobRecListDateTimeValue")});
    }
    return rows;
}

std::optional<ResourceRows> WebServiceClient::getPrePostDeviceList(const QString &address)
{
    LP_PS_GUARD(address)
    ResourceRows rows;
    auto binding = bindingFor(address);
    const auto reply = binding->getPrePostDeviceListUsingParameters(std::make_shared<PrintService_getPrePostDeviceList>());
    for (const auto &response : responsesOf<PrintService_getPrePostDeviceResponse>(reply)) {
        if (!statusPasses(response->status(), Log::No))
            return rows;
        const auto dict = response->dict();
        if (!dict)
            continue;
        for (const auto &value : dict->item()) {
            const auto pair = asPair(value);
            const auto papers = pair && pair->key() == QLatin1String("CustomPaperArray") && pair->val()
                ? asArray(*pair->val()) : nullptr;
            if (!papers)
                continue;
            for (const auto &paperValue : papers->item()) {
                const auto paper = asDict(paperValue);
                if (!paper)
                    continue;
                // Each paper has its own index: a paper that names none is not
                // listed under its neighbour's tag.
                std::optional<QString> index;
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
        }
    }
    return rows;
}

std::optional<ResourceRows> WebServiceClient::getDeviceList(const QString &address)
{
    LP_PS_GUARD(address)
    ResourceRows rows;
    auto binding = bindingFor(address);
    const auto reply = binding->getPrePostDeviceListUsingParameters(std::make_shared<PrintService_getPrePostDeviceList>());
    for (const auto &response : responsesOf<PrintService_getPrePostDeviceResponse>(reply)) {
        if (!statusPasses(response->status(), Log::Yes))
            return rows;
        appendStringPairs(rows, response->dict());
    }
    return rows;
}

std::optional<ResourceRows> WebServiceClient::getJobFolderList(const QString &address)
{
    LP_PS_GUARD(address)
    ResourceRows rows;
    auto binding = bindingFor(address);
    const auto reply = binding->getJobFolderListUsingParameters(std::make_shared<PrintService_getJobFolderList>());
    for (const auto &response : responsesOf<PrintService_GetJobFolderListResponse>(reply)) {
        if (!statusPasses(response->status(), Log::No))
            return rows;
        const auto dict = response->dict();
        if (!dict)
            continue;
        for (const auto &value : dict->item()) {
            const auto pair = asPair(value);
            if (!pair || pair->key() != QLatin1String("FolderArray"))
                continue;
            const QString common = platform::Bundle::main().localizedString(QString::fromUtf8(kCommonFolderKey));
            rows.append({common, QString(QLatin1String(""))});
            const auto folders = pair->val() ? asArray(*pair->val()) : nullptr;
            if (!folders)
                continue;
            for (const auto &folder : folders->item())
                if (const QString *name = asString(folder))
                    rows.append({*name, *name});
        }
    }
    return rows;
}

std::optional<ResourceRows> WebServiceClient::getFeederInfoList(const QString &address)
{
    LP_PS_GUARD(address)
    ResourceRows rows;
    auto binding = bindingFor(address);
    const auto reply = binding->getFeederInfoListUsingParameters(std::make_shared<PrintService_getFeederInfoList>());
    for (const auto &response : responsesOf<PrintService_getFeederInfoListResponse>(reply)) {
        if (!statusPasses(response->status(), Log::No))
            return rows;
        if (const auto ary = response->ary())
            for (const auto &entry : ary->item())
                appendStringPairs(rows, asDict(entry), QStringLiteral("Number"));
    }
    return rows;
}

std::optional<ResourceRows> WebServiceClient::getStackerInfoList(const QString &address)
{
    LP_PS_GUARD(address)
    ResourceRows rows;
    auto binding = bindingFor(address);
    const auto reply = binding->getStackerInfoListUsingParameters(std::make_shared<PrintService_getStackerInfoList>());
    for (const auto &response : responsesOf<PrintService_getStackerInfoListResponse>(reply)) {
        if (!statusPasses(response->status(), Log::Yes))
            return rows;
        if (const auto ary = response->ary())
            for (const auto &entry : ary->item())
                appendStringPairs(rows, asDict(entry), QStringLiteral("Type"));
    }
    return rows;
}
