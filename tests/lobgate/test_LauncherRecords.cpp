// The launcher's build of the shared records and services: the destination
// record's product code and text form, the product entries of iotTypes.plist, and
// the configuration service's launcher answers.

#include "Common/AppPreference.h"
#include "Common/IotTypes.h"
#include "Lobgate/core/LauncherProducts.h"
#include "LobgateTestSupport.h"
#include "platform/Bundle.h"
#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

using namespace lobgatetest;

namespace {

// The path is the string literal the build passes in as LOBGATE_BUNDLE_DIR; it has to be a literal
// because QStringLiteral works at compile time. Tests on this bundle depend on the contents of its
// plists, while those calling writeLauncherBundle make their own.
QString shippedBundle()
{
    return QStringLiteral(LOBGATE_BUNDLE_DIR);
}

// A products entry names its application by a part of one file name in Resources; a
// separator in it must not reach a program outside the bundle's Resources.
TEST(LauncherProductsTest, AProductOutsideResourcesIsNotOffered)
{
    // One ordinary product serves as the control: its path must resolve, so the empty answer for
    // the crafted name cannot come from a bundle in which nothing is found.
    const QString bundle = writeLauncherBundle(
        QStringLiteral("products"),
        {{QStringLiteral("4:1"), QStringLiteral("Press"), QStringLiteral("00001"), QStringLiteral("Press 1200")}});
    const QString contents = bundle + QStringLiteral("/Contents");
    // Without the rule, "x/../../evil" would name Contents/evil.app, which is there.
    ASSERT_TRUE(QDir().mkpath(contents + QStringLiteral("/Resources/OV Lobsuite for x")));
    // The folder "OV Lobsuite for x" must exist for the path to resolve: the first ".." leads back
    // to Resources, the second to Contents, where evil.app lies. A check that merely asked whether
    // the path exists would therefore accept it.
    ASSERT_TRUE(QDir().mkpath(contents + QStringLiteral("/evil.app")));
    platform::Bundle main(bundle);
    EXPECT_FALSE(lobgate::productApplicationPath(main, QStringLiteral("Press 1200")).isEmpty());
    EXPECT_TRUE(lobgate::productApplicationPath(main, QStringLiteral("x/../../evil")).isEmpty());
}

} // namespace

// Fields count from 0 and are separated by tabs: host, type, queue, two device numbers,
// destination name. A record written with toString() thus loses its product code when read back,
// while a longer line can still supply one.
TEST(LauncherRecordTest, TextFormLeavesTheProductOutAndReadsItFromFieldTen)
{
    ScopedBuildVariant variant(LauncherScope::launcher({}));
    const auto http = httpDestination(QStringLiteral("Front desk"), QStringLiteral("10.0.0.5"), QStringLiteral("00001"),
                                      QStringLiteral("Queue A"));
    const QString text = http->toString();
    EXPECT_EQ(text, QStringLiteral("10.0.0.5\thttp\tQueue A\t4\t1\tFront desk"));
    EXPECT_FALSE(text.contains(QStringLiteral("00001")));
    // Qt treats null and empty strings as equal, so this accepts either for the absent product.
    EXPECT_EQ(DestinationInfo::destinationInfoWithString(text)->nbpProduct(), QStringLiteral(""));

    // Fields 6 to 9 carry nothing; field 10 is the product code.
    const auto eleven = DestinationInfo::destinationInfoWithString(
        QStringLiteral("z\thttp\to\t4\t2\tname\tsix\tseven\teight\tnine\t00002"));
    EXPECT_EQ(eleven->nbpProduct(), QStringLiteral("00002"));
    // The fields after the sixth must not shift the earlier ones: the name is still read from
    // field 5.
    EXPECT_EQ(eleven->httpDestinationName(), QStringLiteral("name"));

    // The main application's build ignores the eleventh field.
    ScopedBuildVariant main(BuildVariant{});
    // This is the same text as before, so the empty answer comes from the variant alone.
    EXPECT_EQ(DestinationInfo::destinationInfoWithString(
                  QStringLiteral("z\thttp\to\t4\t2\tname\tsix\tseven\teight\tnine\t00002"))
                  ->nbpProduct(),
              QStringLiteral(""));
}

// The records are built once, before the loop, and give different answers under the two policies.
// The policy therefore has to be consulted when a method is called, not stored in the record when
// it is made.
TEST(LauncherRecordTest, HttpTypePopupNameAndEqualityDependOnTheBuild)
{
    auto appleTalk = DestinationInfo::create();
    appleTalk->setNbpType(QStringLiteral("LaserWriter"));
    appleTalk->setNbpZone(QStringLiteral("Zone 1"));
    appleTalk->setNbpObject(QStringLiteral("Office"));
    // The record is not of the http type but has a destination name. The launcher goes by the type
    // and shows "Zone 1:Office"; the main application's policy counts the record as HTTP and shows
    // this text, whatever it says.
    appleTalk->setHttpDestinationName(QStringLiteral("unused"));
    const auto a = httpDestination(QStringLiteral("A"), QStringLiteral("h"), QStringLiteral("00001"),
                                   QStringLiteral("o"));
    auto b = a->copy();
    // The product code is the one difference between a and b, so the comparison in the loop
    // depends on it and nothing else.
    b->setNbpProduct(QStringLiteral("00002"));

    struct Case
    {
        const char *build;
        VariantPolicy policy;
        bool appleTalkIsHttp;
        QString appleTalkPopupName;
        // Five fields when the record does not count as HTTP; six when it does, because the
        // destination name is then added at the end.
        int appleTalkFields;
        bool productsTellApart;
    };
    const Case cases[] = {
        {"launcher", lobgate::launcherPolicy(), false, QStringLiteral("Zone 1:Office"), 5, true},
        {"main application", VariantPolicy{}, true, QStringLiteral("unused"), 6, false},
    };
    for (const Case &c : cases) {
        BuildVariant variant;
        variant.policy = c.policy;
        // A new scope object is made in each pass, so a policy is in force for its own checks and
        // ends with the pass.
        ScopedBuildVariant scope(variant);
        SCOPED_TRACE(c.build);
        EXPECT_EQ(appleTalk->isHttpType(), c.appleTalkIsHttp);
        EXPECT_EQ(appleTalk->popupName(), c.appleTalkPopupName);
        EXPECT_EQ(appleTalk->toString().split(u'\t').size(), c.appleTalkFields);
        EXPECT_TRUE(a->isHttpType());
        EXPECT_EQ(a->popupName(), QStringLiteral("A"));
        // For the launcher productsTellApart is true, so a (00001) and b (00002) must compare
        // unequal; for the main application the same pair is equal.
        EXPECT_EQ(a->isEqualTonNbpTuple(b), !c.productsTellApart);
        EXPECT_TRUE(a->isEqualTonNbpTuple(a->copy()));
        // A null pointer is a permitted argument and equals no record.
        EXPECT_FALSE(a->isEqualTonNbpTuple(DestinationInfoPtr()));
    }
}

// Unlike the tab-separated text, the dictionary keeps the product code, so a record stored and
// read back this way still belongs to its product.
TEST(LauncherRecordTest, ProductCodeTravelsWithTheDictionaryForm)
{
    ScopedBuildVariant variant(LauncherScope::launcher({}));
    const auto a = httpDestination(QStringLiteral("A"), QStringLiteral("h"), QStringLiteral("00002"),
                                   QStringLiteral("o"));
    EXPECT_EQ(a->toDictionary().value(DestinationInfo::kNbpProduct).toString(), QStringLiteral("00002"));
    EXPECT_EQ(DestinationInfo::destinationInfoWithDictionary(a->toDictionary())->nbpProduct(), QStringLiteral("00002"));
    EXPECT_EQ(a->copy()->nbpProduct(), QStringLiteral("00002"));
    a->setNbpProduct(QString()); // null is ignored
    EXPECT_EQ(a->nbpProduct(), QStringLiteral("00002"));
}

// A value in an entry is either a string, taken as it stands, or a map from version to string,
// from which the launcher takes the one for its own version, here 1.0.
TEST(LauncherIotTypesTest, EntryValuesFollowTheLaunchersVersion)
{
    const QVariantMap versioned{{QStringLiteral("1.0"), QStringLiteral("Versioned.ppd")}};
    const QVariantMap otherVersion{{QStringLiteral("2.0"), QStringLiteral("Later.ppd")}};
    // Each entry has its own case: 4:1 holds plain strings, 4:2 a map with the right version, 4:3
    // a map without it and a number where a name belongs, and 9 a key with no second number.
    const QString bundle = writeLauncherBundle(
        QStringLiteral("iot"), {}, {},
        {{QStringLiteral("4:1"), QVariantMap{{QStringLiteral("iotName"), QStringLiteral("Plain")},
                                             {QStringLiteral("ppdFileName"), QStringLiteral("Plain.ppd")},
                                             {QStringLiteral("matchPrefix"), QStringLiteral("00001")}}},
         {QStringLiteral("4:2"), QVariantMap{{QStringLiteral("ppdFileName"), versioned},
                                             {QStringLiteral("matchPrefix"), QStringLiteral("00002")}}},
         {QStringLiteral("4:3"),
          QVariantMap{{QStringLiteral("ppdFileName"), otherVersion}, {QStringLiteral("panesTreeFileName"), 42}}},
         {QStringLiteral("9"), QVariantMap{{QStringLiteral("matchPrefix"), QStringLiteral("0009")}}}});
    // The lookups below take no bundle argument, so this scope has to be alive while they run.
    LauncherScope scope(bundle);

    struct Case
    {
        int type, subType;
        QString ppd, panes, name;
    };
    // Entry 4:1 has no panes name and 4:2 no iotName: a missing value gives the same empty string
    // as a missing entry.
    const Case cases[] = {
        {4, 1, QStringLiteral("Plain.ppd"), QStringLiteral(""), QStringLiteral("Plain")},
        {4, 2, QStringLiteral("Versioned.ppd"), QStringLiteral(""), QStringLiteral("")},
        {4, 3, QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}, // no value for 1.0; a number is no name
        {7, 7, QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}, // no entry
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1:%2").arg(c.type).arg(c.subType).toStdString());
        DestinationInfo info;
        info.setIotType(c.type);
        info.setIotSubType(c.subType);
        EXPECT_EQ(lobsuite::ppdFileName(info), c.ppd);
        EXPECT_EQ(lobsuite::panesTreeFileName(info), c.panes);
        EXPECT_EQ(lobsuite::iotName(info), c.name);
    }

    // Printer names map to their product's device numbers by the code in front; a
    // key without "A:B" and an unknown code give 0.
    struct PrefixCase
    {
        QString object;
        qint32 type, subType;
    };
    // "00002" shows that the code matches with nothing after it. "00003Queue" finds nothing
    // because entry 4:3 carries no matchPrefix.
    const PrefixCase prefixes[] = {
        {QStringLiteral("00001Queue"), 4, 1},
        {QStringLiteral("00002"), 4, 2},
        {QStringLiteral("0009Queue"), 0, 0},
        {QStringLiteral("00003Queue"), 0, 0},
    };
    for (const PrefixCase &p : prefixes) {
        DestinationInfo info;
        info.setNbpObject(p.object);
        // The type starts at 9, so a 0 afterwards proves that a failed match resets it instead of
        // leaving the old value.
        info.setIotType(9);
        lobsuite::setupIotType(info);
        EXPECT_EQ(info.iotType(), p.type) << p.object.toStdString();
        EXPECT_EQ(info.iotSubType(), p.subType) << p.object.toStdString();
    }

    // The number is the second part of the name between slashes. A name without a slash has none,
    // which is reported as nullopt and not as an empty string.
    const struct
    {
        QString object;
        std::optional<QString> number;
    } numbers[] = {{QStringLiteral("Queue/12/x"), QStringLiteral("12")},
                   {QStringLiteral("Queue/12"), QStringLiteral("12")},
                   {QStringLiteral("Queue"), std::nullopt}};
    for (const auto &n : numbers) {
        DestinationInfo info;
        info.setNbpObject(n.object);
        EXPECT_EQ(lobsuite::iotNumber(info), n.number) << n.object.toStdString();
    }
}

TEST(LauncherIotTypesTest, NoPlistGivesEmptyAnswers)
{
    // The last argument leaves the plist out of the bundle.
    const QString bundle = writeLauncherBundle(QStringLiteral("noplist"), {}, {}, {}, false);
    LauncherScope scope(bundle);
    DestinationInfo info;
    info.setIotType(4);
    info.setIotSubType(1);
    EXPECT_FALSE(lobsuite::readIotTypes());
    EXPECT_EQ(lobsuite::ppdFileName(info), QStringLiteral(""));
    // The text begins with a code that would match in a filled list; without a list the answer is
    // 0, as for an unknown code.
    EXPECT_EQ(lobsuite::stringToIotType(QStringLiteral("00001x"), false), 0);
}

TEST(LauncherPreferenceTest, ServiceAnswersForTheLauncher)
{
    // The names expected below come from the shipped plists, so changing a product's entry there
    // means changing this test too.
    LauncherScope scope(shippedBundle());
    AppPreference preference;
    EXPECT_EQ(preference.stringEncodingForServer(), platform::TextEncoding::ShiftJIS);
    // No current destination: the device type of favorite files is 4.
    EXPECT_EQ(preference.destinationIotType(), 4);
    // The launcher's entry of miscellaneous.plist is read for its own version.
    EXPECT_EQ(preference._productFolderNameWithAppName(), QStringLiteral("Lobsuite"));
    EXPECT_EQ(preference.optionWindowTitleWithAppName(), QStringLiteral("Lobsuite - Launcher"));

    // With a current destination the product's file names come from its entry.
    preference.setDestinationInfo(
        httpDestination(QStringLiteral("B"), QStringLiteral("h"), QStringLiteral("00002"), QStringLiteral("o")));
    EXPECT_EQ(preference.destinationIotType(), 4);
    EXPECT_EQ(preference.ppdFileNameWithAppName(), QStringLiteral("Tessaro60.ppd"));
    EXPECT_EQ(preference.panesTreeFileNameWithAppName(), QStringLiteral("Tessaro60PanesTree"));
    EXPECT_EQ(preference.convertTableFileNameWithAppName(), QStringLiteral("Tessaro60ConvertTable"));
    auto other = httpDestination(QStringLiteral("C"), QStringLiteral("h"), QStringLiteral("00001"),
                                 QStringLiteral("o"));
    // Set before the record is handed over, so the result does not depend on whether the service
    // keeps this object or a copy. Type 3 then replaces the default 4 and leads to no ppd name.
    other->setIotType(3);
    preference.setDestinationInfo(other);
    EXPECT_EQ(preference.destinationIotType(), 3);
    EXPECT_EQ(preference.ppdFileNameWithAppName(), QStringLiteral(""));

    // The main application's build keeps its own answers.
    ScopedBuildVariant main(BuildVariant{});
    EXPECT_EQ(preference.stringEncodingForServer(), platform::TextEncoding::UTF8);
    // The current destination still has type 3, yet this build answers 4: the launcher's rule of
    // following the destination must not carry over.
    EXPECT_EQ(preference.destinationIotType(), 4);
}

TEST(LauncherPreferenceTest, DestinationPopupHoldsTheSelectedProductsList)
{
    QString code = QStringLiteral("00001");
    // The lambda refers to code, so assigning a new value below switches the product without a new
    // scope. That is why code is declared first and outlives the scope.
    LauncherScope scope(shippedBundle(), [&code] { return code; });
    AppPreference &preference = AppPreference::sharedInstance();
    // The key ends in the product code, which is how the popup finds the list of the selected
    // product. 00003 is given no list, for the empty case at the end.
    preference.saveDestinationInfoList(
        {httpDestination(QStringLiteral("A1"), QStringLiteral("h"), QStringLiteral("00001"), QStringLiteral("q")),
         httpDestination(QStringLiteral("A2"), QStringLiteral("h"), QStringLiteral("00001"), QStringLiteral("q"))},
        QStringLiteral("destinations_http00001"));
    preference.saveDestinationInfoList(
        {httpDestination(QStringLiteral("B1"), QStringLiteral("h"), QStringLiteral("00002"), QStringLiteral("q"))},
        QStringLiteral("destinations_http00002"));

    // The result tells whether the earlier selection was kept, not whether rows were filled in:
    // the first call gives false although it puts two rows in the popup.
    PopupState popup;
    // Nothing selected before: nothing selected after.
    EXPECT_FALSE(preference.buildDestinationInfoListPupup(popup, nullptr));
    // An assertion that stops the test, because items.at(1) below needs the second row.
    ASSERT_EQ(popup.count(), 2);
    EXPECT_EQ(popup.items.at(1).title, QStringLiteral("A2"));
    EXPECT_FALSE(popup.hasSelection());

    // A remembered title still there stays selected.
    popup.selectedIndex = 1;
    EXPECT_TRUE(preference.buildDestinationInfoListPupup(popup, nullptr));
    EXPECT_EQ(popup.selectedTitle(), QStringLiteral("A2"));

    // Another product's list: the remembered title is gone, the first is selected.
    code = QStringLiteral("00002");
    EXPECT_FALSE(preference.buildDestinationInfoListPupup(popup, nullptr));
    // The old index 1 would lie past the end of this list of one, so the selection cannot be
    // carried over by index.
    EXPECT_EQ(popup.count(), 1);
    EXPECT_EQ(popup.selectedTitle(), QStringLiteral("B1"));

    // A script destination joins the list once.
    const auto script = httpDestination(QStringLiteral("S"), QStringLiteral("h"), QStringLiteral("00002"),
                                        QStringLiteral("q"));
    // B1 was selected and is still listed, but the script destination takes the selection from it,
    // so the answer is false.
    EXPECT_FALSE(preference.buildDestinationInfoListPupup(popup, script));
    EXPECT_EQ(popup.count(), 2);
    EXPECT_EQ(popup.selectedTitle(), QStringLiteral("S"));

    // An empty list and no selection: empty, NO.
    code = QStringLiteral("00003");
    // A new popup, because the first one still has S selected and this case needs no earlier
    // selection.
    PopupState empty;
    EXPECT_FALSE(preference.buildDestinationInfoListPupup(empty, nullptr));
    EXPECT_EQ(empty.count(), 0);
}
