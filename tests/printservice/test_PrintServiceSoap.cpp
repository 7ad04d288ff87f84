// The binding against the stand-in service: the exact request of every operation,
// its HTTP headers, and how replies and failures come back.

#include "Common/WebService/PrintService/PrintServiceSoap.h"
#include "SoapStandIn.h"

#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"

#include <QLocale>
#include <functional>

namespace {

// Opening of the request text the binding is held to. The comparison is by exact text, so it fixes
// details a parser would not care about: there is no XML declaration in front, the envelope prefix
// is s, and xsi and xsd are declared on Body, in that order, rather than on Envelope.
const QString kStart = QStringLiteral(
    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<s:Body xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">");
const QString kEnd = QStringLiteral("</s:Body></s:Envelope>");

// Joins the operation's element between the two constants and adds nothing, so the inner markup
// must already be spelled as the binding serializes it: an element without content as <x/>, and no
// white space between tags.
QString envelope(const QString &inner)
{
    return kStart + inner + kEnd;
}

using Call = std::function<std::shared_ptr<PrintServiceSoapResponse>(PrintServiceSoap &)>;

// Turns a binding method into a Call. Request has to be named at the call site because it cannot
// be deduced from Method. The request is default-constructed, so values such as iotId 1 in the
// expected bodies come from the request or the binding, not from the test.
template <class Request, class Method> Call call(Method method)
{
    // The member pointer is captured by value, and a new request is made on each invocation, so a
    // stored Call can be run later and carries no request over from an earlier run.
    return [method](PrintServiceSoap &b) { return (b.*method)(std::make_shared<Request>()); };
}

// GoogleTest builds a new fixture object for each test, so recorded requests and the control
// settings of one test do not reach the next. Within a test they persist, which is why loops call
// clearRequests before counting.
class PrintServiceSoapTest : public ::testing::Test
{
protected:
    std::unique_ptr<PrintServiceSoap> binding() { return PrintService::PrintServiceSoap(server.url()); }
    // As a member it outlives the bindings, which are locals or temporaries of the test bodies.
    SoapStandIn server;
};

struct BodyCase
{
    const char *operation;
    Call call;
    // The whole expected envelope, not just the operation's element; the Content-Length check is
    // computed from it too.
    QString body;
};

TEST_F(PrintServiceSoapTest, EachOperationPostsItsExactEnvelopeWithHeadersInOrder)
{
    // This operation gets its own lambda because its request needs fields set. The type 14 must
    // arrive unchanged, while the select text must not: the expected body carries SYSTEM_DEFAULT,
    // which shows that the caller's value is not what goes out.
    const auto jobResources = [](PrintServiceSoap &b) {
        auto request = std::make_shared<PrintService_GetJobResourceList>();
        request->setType(14);
        request->setSelect(QStringLiteral("ignored"));
        return b.GetJobResourceListUsingParameters(request);
    };
    // Fragments shared by several rows. Where both occur, iotId comes before resourceSet, and the
    // order counts because the body is compared as text.
    const QString iot = QStringLiteral("<iotId>1</iotId>");
    const QString set = QStringLiteral("<resourceSet>SYSTEM_DEFAULT</resourceSet>");
    // The dictionaries look alike but differ in detail, and a row must not be aligned with its
    // neighbour. The key is IotId in three operations and iotId in two, and its type is xsd:int in
    // some and xsd:unsignedInt in others. An empty string value is written as a self-closed val
    // that keeps its type.
    const QList<BodyCase> cases{
        {"getDeviceLinkFileList",
         call<PrintService_getDeviceLinkFileList>(&PrintServiceSoap::getDeviceLinkFileListUsingParameters),
         envelope(QStringLiteral("<getDeviceLinkFileList xmlns=\"orvanel:vktl\"><initDict d=\"0\"><item key=\"IotId\">"
                                 "<val xsi:type=\"xsd:int\">1</val></item></initDict></getDeviceLinkFileList>"))},
        {"getCMYKInputProfileList",
         call<PrintService_getCMYKInputProfileList>(&PrintServiceSoap::getCMYKInputProfileListUsingParameters),
         envelope(QStringLiteral("<getCMYKInputProfileList xmlns=\"orvanel:vktl\"/>"))},
        {"getRGBInputProfileList",
         call<PrintService_getRGBInputProfileList>(&PrintServiceSoap::getRGBInputProfileListUsingParameters),
         envelope(QStringLiteral("<getRGBInputProfileList xmlns=\"orvanel:vktl\"/>"))},
        {"getOutputProfileList",
         call<PrintService_getOutputProfileList>(&PrintServiceSoap::getOutputProfileListUsingParameters),
         envelope(QStringLiteral("<getOutputProfileList xmlns=\"orvanel:vktl\">") + iot
                  + QStringLiteral("</getOutputProfileList>"))},
        {"getUserTrcProfileList",
         call<PrintService_getUserTrcProfileList>(&PrintServiceSoap::getUserTrcProfileListUsingParameters),
         envelope(QStringLiteral("<getUserTrcProfileList xmlns=\"orvanel:vktl\">") + iot + set
                  + QStringLiteral("</getUserTrcProfileList>"))},
        {"getDensityAdjustProfileList",
         call<PrintService_getDensityAdjustProfileList>(&PrintServiceSoap::getDensityAdjustProfileListUsingParameters),
         envelope(QStringLiteral("<getDensityAdjustProfileList xmlns=\"orvanel:vktl\">") + iot + set
                  + QStringLiteral("</getDensityAdjustProfileList>"))},
        {"getCalibFileList", call<PrintService_getCalibFileList>(&PrintServiceSoap::getCalibFileListUsingParameters),
         envelope(QStringLiteral("<getCalibFileList xmlns=\"orvanel:vktl\"><initDict d=\"0\"><item key=\"IotId\">"
                                 "<val xsi:type=\"xsd:unsignedInt\">1</val></item></initDict></getCalibFileList>"))},
        {"GetJobResourceList", jobResources,
         envelope(
             QStringLiteral("<GetJobResourceList xmlns=\"orvanel:vktl\"><type>14</type><select>SYSTEM_DEFAULT</select>"
                            "</GetJobResourceList>"))},
        {"getColorSubstListData",
         call<PrintService_getColorSubstListData>(&PrintServiceSoap::getColorSubstListDataUsingParameters),
         envelope(QStringLiteral("<getColorSubstListData xmlns=\"orvanel:vktl\"><dict d=\"0\"><item key=\"IotId\">"
                                 "<val xsi:type=\"xsd:int\">1</val></item></dict></getColorSubstListData>"))},
        {"getSpotColorAllInfoListData",
         call<PrintService_getSpotColorAllInfoListData>(&PrintServiceSoap::getSpotColorAllInfoListDataUsingParameters),
         envelope(
             QStringLiteral("<getSpotColorAllInfoListData xmlns=\"orvanel:vktl\"><dict d=\"0\"><item key=\"iotId\">"
                            "<val xsi:type=\"xsd:unsignedInt\">1</val></item></dict></getSpotColorAllInfoListData>"))},
        {"getCmsSpotGetAllListData",
         call<PrintService_getCmsSpotGetAllListData>(&PrintServiceSoap::getCmsSpotGetAllListDataUsingParameters),
         envelope(QStringLiteral("<getCmsSpotGetAllListData xmlns=\"orvanel:vktl\"><dict d=\"0\">"
                                 "<item key=\"Print\"><val xsi:type=\"xsd:string\">1</val></item>"
                                 "<item key=\"ColorMode\"><val xsi:type=\"xsd:int\">0</val></item>"
                                 "<item key=\"ProfileType\"><val xsi:type=\"xsd:string\"/></item>"
                                 "<item key=\"ProfileName\"><val xsi:type=\"xsd:string\"/></item>"
                                 "<item key=\"Intent\"><val xsi:type=\"xsd:int\">2</val></item>"
                                 "<item key=\"iotId\"><val xsi:type=\"xsd:unsignedInt\">1</val></item>"
                                 "<item key=\"IsWithouDelete\"><val xsi:type=\"xsd:boolean\">true</val></item>"
                                 "</dict></getCmsSpotGetAllListData>"))},
        {"getPrePostDeviceList",
         call<PrintService_getPrePostDeviceList>(&PrintServiceSoap::getPrePostDeviceListUsingParameters),
         envelope(QStringLiteral("<getPrePostDeviceList xmlns=\"orvanel:vktl\">") + iot
                  + QStringLiteral("</getPrePostDeviceList>"))},
        {"getJobFolderList", call<PrintService_getJobFolderList>(&PrintServiceSoap::getJobFolderListUsingParameters),
         envelope(QStringLiteral("<getJobFolderList xmlns=\"orvanel:vktl\"/>"))},
        {"getFeederInfoList", call<PrintService_getFeederInfoList>(&PrintServiceSoap::getFeederInfoListUsingParameters),
         envelope(QStringLiteral("<getFeederInfoList xmlns=\"orvanel:vktl\">") + iot
                  + QStringLiteral("</getFeederInfoList>"))},
        {"getStackerInfoList",
         call<PrintService_getStackerInfoList>(&PrintServiceSoap::getStackerInfoListUsingParameters),
         envelope(QStringLiteral("<getStackerInfoList xmlns=\"orvanel:vktl\">") + iot
                  + QStringLiteral("</getStackerInfoList>"))},
    };
    for (const BodyCase &c : cases) {
        SCOPED_TRACE(c.operation);
        // One server serves all rows, so without this the count of one request below would fail
        // from the second row on.
        server.clearRequests();
        // A new binding per row keeps anything a binding stores, such as cookies, out of the next
        // row's headers.
        auto b = binding();
        const auto response = c.call(*b);
        // ASSERT leaves the whole test when it fails, which protects the dereferences that follow;
        // EXPECT would carry on into a null pointer.
        ASSERT_TRUE(response);
        // The streamed message is evaluated only when the check fails, so error is not
        // dereferenced while it is null.
        EXPECT_FALSE(response->error) << response->error->localizedDescription.toStdString();
        ASSERT_TRUE(response->bodyParts);
        EXPECT_EQ(response->bodyParts->size(), 1); // the fixture's response record

        const auto requests = server.requests();
        // Exactly one request also rules out a retry or a probing request before the real one.
        ASSERT_EQ(requests.size(), 1);
        const QJsonObject &r = requests.first();
        EXPECT_EQ(r.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
        EXPECT_EQ(r.value(QStringLiteral("path")).toString(), QStringLiteral("/"));
        EXPECT_EQ(r.value(QStringLiteral("body")).toString(), c.body);
        // List equality covers order and completeness: a header added by the HTTP layer, such as
        // Accept, fails here just as a missing or moved one does.
        EXPECT_EQ(SoapStandIn::headerNames(r),
                  (QStringList{"User-Agent", "SOAPAction", "Content-Type", "Content-Length", "Host"}));
        // An empty value alone would not prove that the header was sent; its presence comes from
        // the name list above.
        EXPECT_EQ(SoapStandIn::header(r, QStringLiteral("SOAPAction")), QString());
        EXPECT_EQ(SoapStandIn::header(r, QStringLiteral("Content-Type")), QStringLiteral("text/xml; charset=utf-8"));
        // The length is in UTF-8 bytes, not in QString's UTF-16 units, which differ once a body
        // holds non-ASCII text.
        EXPECT_EQ(SoapStandIn::header(r, QStringLiteral("Content-Length")), QString::number(c.body.toUtf8().size()));
        EXPECT_EQ(SoapStandIn::header(r, QStringLiteral("Host")), QStringLiteral("127.0.0.1"));
    }
}

// getFontList sends a lang element that depends on the user's settings, so it has its own test.
// The first stored language decides; the default locale counts only when the stored list is empty
// or absent. The result is one of two values, ja-HJP for Japanese and en-US for the rest.
TEST_F(PrintServiceSoapTest, FontLanguageFollowsTheFirstPreferredLanguage)
{
    struct Case
    {
        const char *name;
        // An invalid QVariant stands for no stored preference, which is a different input from an
        // empty list though both fall back to the locale.
        QVariant languages;
        QLocale locale;
        const char *lang;
    };
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Rows with a stored language pair it with a locale that would give the opposite answer, so a
    // wrong source shows. For en-GB followed by ja-JP under a Japanese locale the answer is en-US:
    // neither the second entry nor the locale is consulted.
    const QList<Case> cases{
        {"ja-JP first", QVariantList{QStringLiteral("ja-JP"), QStringLiteral("en-US")}, english, "ja-HJP"},
        {"ja first", QVariantList{QStringLiteral("ja")}, english, "ja-HJP"},
        {"en-GB first", QVariantList{QStringLiteral("en-GB"), QStringLiteral("ja-JP")}, japanese, "en-US"},
        {"de-DE first", QVariantList{QStringLiteral("de-DE")}, japanese, "en-US"},
        // Without a stored preference the locale's language holds.
        {"empty list, English locale", QVariantList{}, english, "en-US"},
        {"none, English locale", QVariant(), english, "en-US"},
        {"none, German locale", QVariant(), QLocale(QLocale::German, QLocale::Germany), "en-US"},
        {"none, Japanese locale", QVariant(), japanese, "ja-HJP"},
    };
    auto &defaults = platform::UserDefaults::standard();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        defaults.setObject(QStringLiteral("AppleLanguages"), c.languages);
        // Sets what a default-constructed QLocale reports from here on, so it has to come before
        // the call under test.
        QLocale::setDefault(c.locale);
        server.clearRequests();
        binding()->getFontListUsingParameters(std::make_shared<PrintService_getFontList>());
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests.first().value(QStringLiteral("body")).toString(),
                  envelope(QStringLiteral("<getFontList xmlns=\"orvanel:vktl\"><lang>%1</lang></getFontList>")
                               .arg(QLatin1String(c.lang))));
    }
    // Both settings belong to the process, not to the fixture. Left alone, the last row's Japanese
    // locale would still apply in later tests.
    QLocale::setDefault(QLocale::system());
    defaults.removeObject(QStringLiteral("AppleLanguages"));
}

TEST_F(PrintServiceSoapTest, NoCookieIsSentAndNoneCarriesToTheNextBinding)
{
    // Kept in a variable because its cookies are read after the call.
    auto first = binding();
    first->getJobFolderListUsingParameters(std::make_shared<PrintService_getJobFolderList>());
    ASSERT_TRUE(first->cookies()); // the stand-in sets one on every reply
    EXPECT_EQ(first->cookies()->size(), 1);
    // A second binding talks to the same server after the first received its cookie, so a cookie
    // store shared between bindings would show up in this request.
    binding()->getJobFolderListUsingParameters(std::make_shared<PrintService_getJobFolderList>());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    for (const auto &r : requests)
        EXPECT_FALSE(SoapStandIn::headerNames(r).contains(QStringLiteral("Cookie")));
}

// Sends the same operation under different reply shapes and expects the same record each time.
// White space, the namespace prefix and an HTTP status of 500 must not change what is read: the
// body is parsed even when the status reports an error.
TEST_F(PrintServiceSoapTest, RepliesAreReadWhateverTheirLayoutPrefixOrStatus)
{
    struct Case
    {
        const char *name;
        QJsonObject control;
    };
    const QList<Case> cases{
        {"as written", {}},
        {"compact", {{"layout", "compact"}}},
        {"pretty", {{"layout", "pretty"}}},
        {"status 500", {{"status", 500}}},
        {"other prefix and namespace", {{"fixtures", QJsonObject{{"getCalibFileList", "calib_other_prefix.xml"}}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.setControl(c.control);
        const auto response = binding()->getCalibFileListUsingParameters(
            std::make_shared<PrintService_getCalibFileList>());
        ASSERT_TRUE(response->bodyParts);
        ASSERT_EQ(response->bodyParts->size(), 1);
        // The cast gives null for another record type, so this checks which class the body element
        // was turned into, not merely that something was read.
        const auto record = std::dynamic_pointer_cast<PrintService_getCalibFileListResponse>(
            response->bodyParts->first());
        ASSERT_TRUE(record);
        EXPECT_EQ(record->status(), PrintService_ResultOK);
        ASSERT_TRUE(record->arry());
        EXPECT_FALSE(record->arry()->item().isEmpty());
    }
}

// Pins down that a fault is recognised by its literal prefix. With soap it becomes a soap::Fault
// among the body parts; with SOAP-ENV the same fault yields an empty list and no error, so a
// caller sees neither fault nor failure.
TEST_F(PrintServiceSoapTest, FaultsAreBodyPartsOnlyUnderThePrefixSoap)
{
    server.setControl({{"mode", "fault"}});
    auto response = binding()->getCalibFileListUsingParameters(std::make_shared<PrintService_getCalibFileList>());
    ASSERT_TRUE(response->bodyParts);
    ASSERT_EQ(response->bodyParts->size(), 1);
    const auto fault = std::dynamic_pointer_cast<soap::Fault>(response->bodyParts->first());
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->faultCode, QStringLiteral("soap:Server"));
    EXPECT_EQ(fault->faultString, QStringLiteral("stand-in fault"));

    server.setControl({{"mode", "fault"}, {"faultPrefix", "SOAP-ENV"}});
    response = binding()->getCalibFileListUsingParameters(std::make_shared<PrintService_getCalibFileList>());
    ASSERT_TRUE(response->bodyParts);
    // The list exists but is empty, which differs from the null list given when the reply could
    // not be parsed.
    EXPECT_TRUE(response->bodyParts->isEmpty());
    EXPECT_FALSE(response->error);
}

TEST_F(PrintServiceSoapTest, UnreadableAndEmptyRepliesGiveNoBodyParts)
{
    server.setControl({{"mode", "garbage"}});
    auto response = binding()->getCalibFileListUsingParameters(std::make_shared<PrintService_getCalibFileList>());
    EXPECT_FALSE(response->bodyParts);
    ASSERT_TRUE(response->error);
    EXPECT_EQ(response->error->domain, QStringLiteral("PrintServiceSoapResponseXML"));
    EXPECT_EQ(response->error->code, 1);
    EXPECT_EQ(response->error->localizedDescription, QStringLiteral("Errors while parsing returned XML"));

    // The same unreadable reply is reported under another domain for this operation, so code that
    // matches on the domain has to know both spellings.
    response = binding()->getJobFolderListUsingParameters(std::make_shared<PrintService_getJobFolderList>());
    ASSERT_TRUE(response->error);
    EXPECT_EQ(response->error->domain, QStringLiteral("PrintServiceResponseXML"));

    // An empty reply sets neither body parts nor error. Callers therefore cannot take a missing
    // error as proof that there are body parts.
    server.setControl({{"mode", "empty"}});
    response = binding()->getCalibFileListUsingParameters(std::make_shared<PrintService_getCalibFileList>());
    EXPECT_FALSE(response->bodyParts);
    EXPECT_FALSE(response->error);
}

// Each failure must come back as an error without body parts, and be logged once if logging is on.
// The row with logging off shows that the switch affects the log and not the returned error.
TEST_F(PrintServiceSoapTest, TransportFailuresAreLoggedOnceWhenAsked)
{
    struct Case
    {
        const char *name;
        QJsonObject control;
        bool log;
        QString domain;
    };
    const QList<Case> cases{
        {"second challenge", {{"mode", "auth"}}, true, QStringLiteral("Connection Authentication")},
        {"silent server", {{"mode", "silent"}}, true, QStringLiteral("PrintServiceSoapTransport")},
        {"silent server, logging off", {{"mode", "silent"}}, false, QStringLiteral("PrintServiceSoapTransport")},
        {"connection closed", {{"mode", "close"}}, true, QStringLiteral("PrintServiceSoapTransport")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.setControl(c.control);
        server.clearRequests();
        // Created inside the loop so that each row counts its own log lines.
        platform::log::Capture capture;
        auto b = binding();
        b->setLogXMLInOut(c.log);
        // Keeps the rows with a silent server short; it must be set before the call that waits.
        b->setDefaultTimeout(1.0);
        const auto response = b->getCalibFileListUsingParameters(std::make_shared<PrintService_getCalibFileList>());
        EXPECT_FALSE(response->bodyParts);
        ASSERT_TRUE(response->error);
        EXPECT_EQ(response->error->domain, c.domain);
        int logged = 0;
        for (const QString &line : capture.lines())
            logged += line.startsWith(QStringLiteral("### ResponseError:\n")) ? 1 : 0;
        EXPECT_EQ(logged, c.log ? 1 : 0);
    }
    // The credential is offered once, then the second challenge ends the exchange.
    server.setControl({{"mode", "auth"}});
    // Drops the requests recorded by the loop's last row, so that the count of two below covers
    // this exchange alone.
    server.clearRequests();
    auto b = binding();
    b->setAuthUsername(QStringLiteral("operator"));
    b->setAuthPassword(QStringLiteral("test-only"));
    const auto response = b->getCalibFileListUsingParameters(std::make_shared<PrintService_getCalibFileList>());
    ASSERT_TRUE(response->error);
    // Code 0 is a real failure here, so success has to be judged by the error pointer and not by
    // its code.
    EXPECT_EQ(response->error->code, 0);
    EXPECT_EQ(response->error->localizedDescription, QStringLiteral("Authentication Error"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    // The first request goes out without the credential; it is added only in answer to the
    // server's challenge.
    EXPECT_TRUE(SoapStandIn::header(requests.at(0), QStringLiteral("Authorization")).isEmpty());
    // Basic authentication joins name and password with a colon and encodes the result in Base64.
    EXPECT_EQ(SoapStandIn::header(requests.at(1), QStringLiteral("Authorization")),
              QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("operator:test-only").toBase64()));
}

TEST_F(PrintServiceSoapTest, AnAddressThatIsNotAPlainHostNeverReachesTheNetwork)
{
    for (const QString &url :
         {QStringLiteral("http://127.0.0.1:%1/other").arg(server.port()),
          QStringLiteral("http://user@127.0.0.1:%1").arg(server.port()), QStringLiteral("file:///etc/passwd"),
          QStringLiteral("http://127.0.0.1\r\nX-Injected: 1:%1").arg(server.port())}) {
        SCOPED_TRACE(url.toStdString());
        server.clearRequests();
        // The factory still returns a binding for such an address; the refusal appears as the
        // error of the call.
        const auto response = PrintService::PrintServiceSoap(url)->getCalibFileListUsingParameters(
            std::make_shared<PrintService_getCalibFileList>());
        EXPECT_TRUE(response->error);
        EXPECT_FALSE(response->bodyParts);
        EXPECT_TRUE(server.requests().isEmpty());
    }
}

} // namespace
