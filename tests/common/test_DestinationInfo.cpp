/*
 * Checks how a destination is read from and written to its three outside forms: a line of text, a
 * dictionary and the raw bytes of an NBP tuple. The text form is six fields split by TABs, in the
 * order zone, type, object, two integers and display name, and a field's place alone gives its
 * meaning. Parsing and writing are therefore tested against each other, including for names that
 * contain separators. The factories return a null pointer for input they can't use, so tests
 * assert the pointer before reading through it. The remaining tests cover setters, copies and
 * comparison.
 */
#include "Common/DestinationInfo.h"

#include <gtest/gtest.h>

namespace {

// The expected fields stand in the order of the text form. The name becomes the test's suffix, so
// it must be unique and alphanumeric.
struct ParseCase
{
    const char *name;
    QString text;
    QString zone, type, object;
    qint32 iotType, iotSubType;
    QString displayName;
};

class DestinationTextForm : public ::testing::TestWithParam<ParseCase>
{};

TEST_P(DestinationTextForm, ParsesFieldsInPlace)
{
    const ParseCase &c = GetParam();
    const DestinationInfoPtr info = DestinationInfo::destinationInfoWithString(c.text);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->nbpZone(), c.zone);
    EXPECT_EQ(info->nbpType(), c.type);
    EXPECT_EQ(info->nbpObject(), c.object);
    EXPECT_EQ(info->iotType(), c.iotType);
    EXPECT_EQ(info->iotSubType(), c.iotSubType);
    EXPECT_EQ(info->httpDestinationName(), c.displayName);
}

// Integers are read from their leading digits and held to 32 bits: "12abc" gives 12, 99999999999
// gives 2147483647 and "x" gives 0. The smallest value is written as -2147483647 - 1 because the
// literal 2147483648 does not fit an int. Blanks are cut only in front, so "trail  " keeps its
// two. The "" of EmptyText is empty but not null and still makes an object with default fields.
INSTANTIATE_TEST_SUITE_P(
    DestinationInfo, DestinationTextForm,
    ::testing::Values(
        ParseCase{"AllSixFields", "10.0.0.5\thttp\tqueue1\t4\t0\tOffice", "10.0.0.5", "http", "queue1", 4, 0, "Office"},
        // An empty field keeps its place instead of shifting the ones after it.
        ParseCase{"EmptyTypeKeepsPlace", "host\t\tqueue\t4\t0\tName", "host", "", "queue", 4, 0, "Name"},
        ParseCase{"BlankOnlyFieldIsEmpty", "host\t  \tqueue\t7\t1\tName", "host", "", "queue", 7, 1, "Name"},
        ParseCase{"NewRecordRoundTrip", "\t\t\t0\t0\t", "", "", "", 0, 0, ""},
        ParseCase{"EmptyText", "", "", "", "", 0, 0, ""},
        ParseCase{"BlanksTrimmedOnlyInFront", " lead\ttrail  \tin ner\t-3\t+2\tN", "lead", "trail  ", "in ner", -3, 2,
                  "N"},
        ParseCase{"ExtraFieldsIgnored", "z\tt\to\t1\t2\tn\tseven\teight", "z", "t", "o", 1, 2, "n"},
        ParseCase{"IntegerPrefixAndClamp", "z\tt\to\t12abc\t99999999999\tn", "z", "t", "o", 12, 2147483647, "n"},
        ParseCase{"NonNumericIsZero", "z\tt\to\tx\t-99999999999\tn", "z", "t", "o", 0, -2147483647 - 1, "n"},
        ParseCase{"IPv6AndNoName", "[fe80::1]:631\thttp\tq", "[fe80::1]:631", "http", "q", 0, 0, ""},
        // A hand-off line of a million empty fields before a last word is read in
        // one pass (it used to rescan the rest of the line for every field).
        ParseCase{"MillionEmptyFieldsBeforeText",
                  QStringLiteral("z\tt\to\t1\t2\tn") + QString(1000000, u'\t') + QStringLiteral("end"), "z", "t", "o",
                  1, 2, "n"}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

TEST(DestinationInfo, TextFormRoundTripsAndWritesSignedIntegers)
{
    const DestinationInfo fresh;
    // Five TABs are written even when every name is empty, so the two zeros stay in places four
    // and five.
    EXPECT_EQ(fresh.toString(), QStringLiteral("\t\t\t0\t0\t"));

    auto info = DestinationInfo::create();
    info->setNbpZone(QStringLiteral("print.example:8080"));
    info->setNbpType(DestinationInfo::kHttpType);
    info->setNbpObject(QStringLiteral("queue 1"));
    info->setIotType(-1);
    info->setIotSubType(3);
    info->setHttpDestinationName(QStringLiteral("Büro"));
    EXPECT_EQ(info->toString(), QStringLiteral("print.example:8080\thttp\tqueue 1\t-1\t3\tBüro"));

    const DestinationInfoPtr back = DestinationInfo::destinationInfoWithString(info->toString());
    ASSERT_TRUE(back);
    // Comparing the dictionary forms covers all stored fields at once, except the password, which
    // that form leaves out.
    EXPECT_EQ(back->toDictionary(), info->toDictionary());
    // A null text gives no object, unlike an empty one.
    EXPECT_FALSE(DestinationInfo::destinationInfoWithString(QString()));
}

TEST(DestinationInfo, TextFormFieldsCarryNoSeparatorOrLineEnd)
{
    // Names from a hostile server or network: TABs, line ends and escapes inside a
    // field never reach the text form, which stays one line of six fields.
    auto info = DestinationInfo::create();
    info->setNbpZone(QStringLiteral("host\r\nnext"));
    info->setNbpType(DestinationInfo::kHttpType);
    // If these TABs survived, the reader would take "00001Evil" as the object, "Injected" as the
    // first integer (0) and 77 as the second. With them removed, the pieces join into one name.
    info->setNbpObject(QStringLiteral("00001Evil\tInjected\t77\t88\tEvilName"));
    info->setIotType(4);
    // The escape character and the line separator go, while the printable "[31m" stays: characters
    // are dropped one by one, not whole escape sequences.
    info->setHttpDestinationName(QStringLiteral("Red\x1b[31m\u2028Name"));
    const QString text = info->toString();
    EXPECT_EQ(text, QStringLiteral("hostnext\thttp\t00001EvilInjected7788EvilName\t4\t0\tRed[31mName"));

    const DestinationInfoPtr back = DestinationInfo::destinationInfoWithString(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->nbpObject(), QStringLiteral("00001EvilInjected7788EvilName"));
    EXPECT_EQ(back->iotType(), 4);
    EXPECT_EQ(back->iotSubType(), 0);
    EXPECT_EQ(back->httpDestinationName(), QStringLiteral("Red[31mName"));
}

// Setters take null as "no change" and an empty text as a value. Getters therefore return an
// empty, non-null text for an unset field: copying such a field onto one that holds "host" has to
// clear it, and a null would leave "host" standing.
TEST(DestinationInfo, SettersIgnoreNullAndGettersDefault)
{
    DestinationInfo info;
    EXPECT_EQ(info.nbpZone(), QString());
    EXPECT_FALSE(info.nbpZone().isNull()) << "a getter's empty text must copy through a setter";
    EXPECT_EQ(info.proxyPort(), 0);
    EXPECT_FALSE(info.isUseProxy());

    info.setNbpZone(QStringLiteral("host"));
    info.setNbpZone(QString());
    EXPECT_EQ(info.nbpZone(), QStringLiteral("host"));

    info.setIsUseProxy(true);
    info.setIsUseAuthentication(true);
    // The flag is kept in the dictionary as the integer 1.
    EXPECT_EQ(info.dictionary().value(DestinationInfo::kIsUseProxy), QVariant(qlonglong(1)));
    EXPECT_TRUE(info.isUseAuthentication());
}

// Stored dictionaries may hold numbers as text or as doubles: "12" reads as 12 and 8080.0 as 8080.
// A password found in one is still available from its getter, but neither toDictionary nor
// description passes it on. A key the class has no getter for here, such as nbpProduct, survives
// the round trip.
TEST(DestinationInfo, DictionaryFormDropsPasswordAndKeepsUnknownKeys)
{
    QVariantMap stored{{QStringLiteral("iotType"), QStringLiteral("12")},
                       {QStringLiteral("proxyPort"), 8080.0},
                       {QStringLiteral("nbpProduct"), QStringLiteral("00001")},
                       {QStringLiteral("password"), QStringLiteral("old-secret")}};
    const DestinationInfoPtr info = DestinationInfo::destinationInfoWithDictionary(stored);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->iotType(), 12);
    EXPECT_EQ(info->proxyPort(), 8080);
    EXPECT_EQ(info->password(), QStringLiteral("old-secret"));

    const QVariantMap form = info->toDictionary();
    EXPECT_FALSE(form.contains(QStringLiteral("password")));
    EXPECT_EQ(form.value(QStringLiteral("nbpProduct")), QStringLiteral("00001"));
    EXPECT_FALSE(info->description().contains(QStringLiteral("old-secret")));
    EXPECT_TRUE(info->description().startsWith(QStringLiteral("DestinationInfo: {")));
    EXPECT_TRUE(info->description().contains(QStringLiteral("nbpProduct = \"00001\";")));

    // Both an invalid variant and one that holds a string instead of a map give no object.
    EXPECT_FALSE(DestinationInfo::destinationInfoWithDictionary(QVariant()));
    EXPECT_FALSE(DestinationInfo::destinationInfoWithDictionary(QVariant(QStringLiteral("x"))));
}

// The password has to come along here although toDictionary drops it, so a copy made through that
// form would lose it.
TEST(DestinationInfo, CopyIsIndependentAndCarriesPassword)
{
    auto original = DestinationInfo::create();
    original->setPassword(QStringLiteral("pw"));
    original->setNbpObject(QStringLiteral("q"));
    const DestinationInfoPtr copy = original->copy();
    copy->setNbpObject(QStringLiteral("changed"));
    EXPECT_EQ(copy->password(), QStringLiteral("pw"));
    EXPECT_EQ(original->nbpObject(), QStringLiteral("q"));
}

// The second object starts as a copy, so each comparison depends only on the fields changed since.
// Display name and proxy don't count; the object name does, and with case, as "q" and "Q" differ.
// A null pointer equals nothing.
TEST(DestinationInfo, NbpTupleEqualityIgnoresOtherFields)
{
    auto a = DestinationInfo::destinationInfoWithString(QStringLiteral("h\thttp\tq\t4\t0\tOne"));
    auto b = a->copy();
    b->setHttpDestinationName(QStringLiteral("Two"));
    b->setIsUseProxy(true);
    b->setProxyHost(QStringLiteral("proxy"));
    EXPECT_TRUE(a->isEqualTonNbpTuple(b));
    b->setNbpObject(QStringLiteral("Q"));
    EXPECT_FALSE(a->isEqualTonNbpTuple(b));
    EXPECT_FALSE(a->isEqualTonNbpTuple(DestinationInfoPtr()));

    EXPECT_TRUE(a->isHttpType());
    EXPECT_EQ(a->objectNameForDisplay(), QStringLiteral("One"));
    EXPECT_EQ(a->popupName(), QStringLiteral("One"));
}

TEST(DestinationInfo, ReadsNbpTupleNames)
{
    // Five leading bytes, then three fields of 33 bytes, each a length byte with room for 32
    // characters: 104 bytes in all, with the fields at 5, 38 and 71.
    QByteArray tuple(5 + 3 * 33, '\0');
    // Writes a length byte and then the characters. Replacing as many bytes as the name has keeps
    // the array's size, so later offsets hold: "LaserWriter" puts 11 at offset 5 and fills 6 to
    // 16. A name over 32 characters would run into the next field.
    const auto putName = [&](int offset, const QByteArray &name) {
        tuple[offset] = char(name.size());
        tuple.replace(offset + 1, name.size(), name);
    };
    putName(5, "LaserWriter");
    putName(38, "LaserWriter");
    putName(71, "*");
    const DestinationInfoPtr info = DestinationInfo::destinationInfoWithNbpTuple(tuple);
    ASSERT_TRUE(info);
    // The first field is the object and the third the zone.
    EXPECT_EQ(info->nbpObject(), QStringLiteral("LaserWriter"));
    EXPECT_EQ(info->nbpZone(), QStringLiteral("*"));
    // Ten bytes can't hold the three fields, so the reader has to refuse them before it looks at
    // any offset.
    EXPECT_FALSE(DestinationInfo::destinationInfoWithNbpTuple(QByteArray(10, '\0')));
}

} // namespace
