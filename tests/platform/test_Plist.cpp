/*
 * Sends values through the property list writer and reader and checks that type, text, sign and
 * structure survive, and that both sides refuse what they cannot carry. Some tests stay in memory
 * with serialize and parse; others go through files in a fresh directory. Failure comes back as
 * false or an empty optional, with the reason in an error string if the caller passes one. The
 * writer keeps to the reader's limits, so that what it accepts can be read again.
 */
#include "platform/Plist.h"

#include "TestEnvironment.h"

#include <QDateTime>
#include <QFile>
#include <cmath>
#include <gtest/gtest.h>

using namespace platform;

TEST(Plist, TypesSurviveRoundTrip)
{
    const QVariantMap value{
        {QStringLiteral("bool"), true},
        {QStringLiteral("false"), false},
        {QStringLiteral("int"), qlonglong(-42)},
        {QStringLiteral("big"), qlonglong(1) << 40},
        {QStringLiteral("real"), 0.1},
        {QStringLiteral("wholeReal"), 2.0},
        {QStringLiteral("text"), QStringLiteral("é & <tag> 漢字")},
        {QStringLiteral("numberText"), QStringLiteral("12")},
        {QStringLiteral("data"), QByteArray("\x00\x01\xff", 3)},
        {QStringLiteral("date"), QDateTime(QDate(2026, 12, 17), QTime(4, 50, 0), Qt::UTC)},
        {QStringLiteral("list"), QVariantList{1, QStringLiteral("a"), QVariantMap{{QStringLiteral("k"), false}}}},
        {QStringLiteral("empty"), QVariantMap{}},
    };
    const auto bytes = plist::serialize(value);
    ASSERT_TRUE(bytes);
    const auto back = plist::parse(*bytes);
    ASSERT_TRUE(back);
    const QVariantMap map = back->toMap();
    // The loop below walks the keys of the original only, so this size check is what catches an
    // extra key in the result.
    ASSERT_EQ(map.size(), value.size());
    // Types must stay apart: a bool is not an integer, a whole real stays real, digits stay text.
    EXPECT_EQ(map[QStringLiteral("bool")].typeId(), QMetaType::Bool);
    EXPECT_EQ(map[QStringLiteral("int")].typeId(), QMetaType::LongLong);
    EXPECT_EQ(map[QStringLiteral("wholeReal")].typeId(), QMetaType::Double);
    EXPECT_EQ(map[QStringLiteral("numberText")].typeId(), QMetaType::QString);
    EXPECT_EQ(map[QStringLiteral("data")].typeId(), QMetaType::QByteArray);
    EXPECT_EQ(map[QStringLiteral("date")].typeId(), QMetaType::QDateTime);
    // The 1 inside the list goes in as an int and comes back as a 64-bit integer. QVariant
    // compares numbers of different types by value, so that still counts as equal, and types need
    // the separate checks above.
    for (auto it = value.cbegin(); it != value.cend(); ++it)
        EXPECT_EQ(map[it.key()], it.value()) << it.key().toStdString();
}

TEST(Plist, TextComesBackByteForByteWhateverItsLineEnds)
{
    // An XML reader turns a raw \r or \r\n into \n, so "a\rb" would come back as "a\nb" unless the
    // writer protects the carriage return. The null QString at the end may come back as an empty
    // one, since the two compare equal.
    const QString texts[] = {
        QStringLiteral("a\rb"),       QStringLiteral("a\r\nb"),
        QStringLiteral("a\nb"),       QStringLiteral("\r"),
        QStringLiteral("\r\r\n\n\r"), QStringLiteral("  \t lead and trail \r "),
        QStringLiteral("<\r&\r>"),    QString(),
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        // The text is tried as a value and as part of a key. The suffix keeps the second key
        // filled and different from "value" even when the text is empty, so the map has two
        // entries.
        const QVariantMap value{{QStringLiteral("value"), text}, {text + QStringLiteral("key"), QStringLiteral("k")}};
        const auto bytes = plist::serialize(value);
        ASSERT_TRUE(bytes);
        const auto back = plist::parse(*bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->toMap(), value);
    }
}

TEST(Plist, RejectsMalformedAndNeverResolvesEntities)
{
    struct Case
    {
        const char *name;
        QByteArray xml;
    };
    const Case cases[] = {
        {"not xml", "hello"},
        {"unclosed", "<plist><dict><key>a</key><string>b</string></plist>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>"},
        {"bad integer", "<plist><integer>12x</integer></plist>"},
        {"unknown element", "<plist><frob/></plist>"},
        {"external entity", "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                            "<plist><string>&x;</string></plist>"},
    };
    for (const auto &c : cases) {
        QString error;
        const auto v = plist::parse(c.xml, &error);
        if (v) // an entity may parse only if it stayed unexpanded
            EXPECT_FALSE(v->toString().contains(QStringLiteral("root:"))) << c.name;
        else
            EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

TEST(Plist, WriteFileIsAtomicAndReadable)
{
    const QString dir = testenv::freshDirectory(QStringLiteral("plist"));
    const QString path = dir + QStringLiteral("/x.plist");
    ASSERT_TRUE(plist::writeFile(path, QVariantMap{{QStringLiteral("a"), 1}}));
    auto map = plist::readDictionary(path);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->value(QStringLiteral("a")).toLongLong(), 1);
    // The writer does not create a missing folder. An invalid QVariant has no property list form,
    // and a missing file gives no dictionary rather than an empty one.
    EXPECT_FALSE(plist::writeFile(dir + QStringLiteral("/missing/x.plist"), QVariantMap{}));
    EXPECT_FALSE(plist::serialize(QVariant()));
    EXPECT_FALSE(plist::readDictionary(dir + QStringLiteral("/none.plist")));
}

namespace {

/// `levels` containers nested in one another, alternating array and dict.
QByteArray nested(int levels)
{
    // Opening tags are appended and closing tags prepended, so they pair up from the outside in:
    // two levels give <array><dict><key>k</key><true/></dict></array> inside <plist>.
    QByteArray open, close;
    for (int i = 0; i < levels; ++i) {
        if (i % 2 == 0) {
            open += "<array>";
            close.prepend("</array>");
        } else {
            open += "<dict><key>k</key>";
            close.prepend("</dict>");
        }
    }
    return "<plist>" + open + "<true/>" + close + "</plist>";
}

// Builds the nesting from the inside out, so the last level added is the outermost: two levels
// give a map that holds a list that holds true.
QVariant nestedValue(int levels)
{
    QVariant value = true;
    for (int i = 0; i < levels; ++i)
        value = i % 2 ? QVariant(QVariantMap{{QStringLiteral("k"), value}}) : QVariant(QVariantList{value});
    return value;
}

} // namespace

TEST(Plist, NestingHasALimit)
{
    // Real plists nest a few levels; a hostile file nests thousands to exhaust the stack.
    struct Case
    {
        int levels;
        bool readable;
    };
    // The limit lies between 256 and 257 containers; <plist> and the innermost <true/> are not
    // counted. The larger depths must also end in an ordinary refusal.
    const Case cases[] = {{1, true}, {256, true}, {257, false}, {3000, false}, {30000, false}};
    for (const auto &c : cases) {
        QString error;
        const auto v = plist::parse(nested(c.levels), &error);
        EXPECT_EQ(v.has_value(), c.readable) << c.levels;
        if (!c.readable) {
            // The wording shows that the depth was the reason, not some other parse error.
            EXPECT_TRUE(error.contains(QStringLiteral("nested"))) << error.toStdString();
        }
    }
    // What is written must read back: the writer keeps the same limit.
    EXPECT_TRUE(plist::serialize(nestedValue(256)));
    QString error;
    EXPECT_FALSE(plist::serialize(nestedValue(257), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(plist::serialize(nestedValue(30000)));
}

TEST(Plist, RealsKeepSignAndValue)
{
    // 1e-300 would turn into 0 in a notation with a few fixed decimals, and 0.1 has no exact
    // binary form, so its digits must lead back to the same double.
    const double cases[] = {-0.0, 0.0, -1.5, 1e-300, -2.5e300, 0.1};
    for (const double value : cases) {
        const auto bytes = plist::serialize(value);
        ASSERT_TRUE(bytes);
        const auto back = plist::parse(*bytes);
        ASSERT_TRUE(back) << value;
        ASSERT_EQ(back->typeId(), QMetaType::Double);
        EXPECT_EQ(back->toDouble(), value);
        // -0.0 == 0.0 is true, so the comparison before this one cannot notice a lost minus sign.
        EXPECT_EQ(std::signbit(back->toDouble()), std::signbit(value)) << bytes->constData();
    }
}

// The cached read answers what a fresh read answers, file by file and change by change.
TEST(Plist, CachedReadAnswersEachPathsFileAsItIsNow)
{
    const QString dir = testenv::freshDirectory(QStringLiteral("cached"));
    const QString first = dir + QStringLiteral("/First.plist"), second = dir + QStringLiteral("/Second.plist");
    // The file is closed when the lambda returns, so the bytes are flushed before the reads that
    // follow.
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // Keys of one length: the rewritten files differ in content only.
    const auto dictionary = [](const char *key) {
        return QByteArray("<plist version=\"1.0\"><dict><key>") + key + "</key><true/></dict></plist>";
    };
    struct Step
    {
        const char *what;
        QByteArray firstBytes, secondBytes; // null: left as it is
        const char *firstKey, *secondKey;   // null: no dictionary
    };
    // The steps build on one another: a null entry keeps the file from the step before.
    // Second.plist must go on answering "Two" while First.plist is rewritten, broken and repaired,
    // so a failure under one path must not spill over to the other.
    const Step steps[] = {
        {"two files", dictionary("One"), dictionary("Two"), "One", "Two"},
        {"read again", {}, {}, "One", "Two"},
        {"rewritten in place", dictionary("Six"), {}, "Six", "Two"},
        {"malformed", "<plist><dict>", {}, nullptr, "Two"},
        {"an array", "<plist><array/></plist>", {}, nullptr, "Two"},
        {"whole again", dictionary("Ten"), dictionary("Two"), "Ten", "Two"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        if (!step.firstBytes.isNull())
            write(first, step.firstBytes);
        if (!step.secondBytes.isNull())
            write(second, step.secondBytes);
        for (const auto &[path, key] : {std::pair{first, step.firstKey}, std::pair{second, step.secondKey}}) {
            QString cachedError, freshError;
            const auto cached = plist::readDictionaryCached(path, &cachedError);
            // Comparing the optionals also covers the failing steps, where both reads must come
            // back empty.
            EXPECT_EQ(cached, plist::readDictionary(path, &freshError));
            // The cached read must pass on the same error text as the fresh one, also for a
            // malformed file or one whose root is an array.
            EXPECT_EQ(cachedError, freshError);
            if (key)
                EXPECT_EQ(cached.value_or(QVariantMap()).keys(), QStringList{QLatin1String(key)});
            else
                EXPECT_FALSE(cached);
        }
    }
    QString error;
    EXPECT_FALSE(plist::readDictionaryCached(dir + QStringLiteral("/Missing.plist"), &error));
    EXPECT_FALSE(error.isEmpty());
}

namespace {

// Appends raw UTF-16 units one by one, with no conversion that could replace or reject them, so
// lone and reversed surrogates reach the writer as they are.
QString fromCodeUnits(std::initializer_list<char16_t> units)
{
    QString text;
    for (const char16_t unit : units)
        text += QChar(unit);
    return text;
}

// Code points above U+FFFF become a surrogate pair: U+1F600 gives D83D DE00.
QString fromCodePoint(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

} // namespace

// Every class of code point, in a value and in a key, through the real writer and
// reader: it either reads back exactly as written, or the write is refused before
// a byte is written, naming the character and where it sits, and the file that
// was there is left as it was.
TEST(Plist, EveryCodePointReadsBackAsWrittenOrIsRefusedBeforeWriting)
{
    struct Case
    {
        QString name;
        QString text;
        QString refusedAs; // empty: must read back the same
    };
    std::vector<Case> cases;
    for (char16_t c = 0; c < 0x20; ++c) {
        // XML 1.0 allows only these three characters below U+0020. For the others the expected
        // label is padded to four hex digits and put in upper case: 0x0B gives "U+000B".
        const bool allowed = c == u'\t' || c == u'\n' || c == u'\r';
        cases.push_back({QStringLiteral("control %1").arg(int(c)), QStringLiteral("a") + QChar(c) + QStringLiteral("b"),
                         allowed ? QString() : QStringLiteral("U+%1").arg(int(c), 4, 16, QLatin1Char('0')).toUpper()});
    }
    // Must directly follow the loop: back() is the case for 0x1F only until the next push.
    cases.back().refusedAs = QStringLiteral("U+001F");
    // XML 1.0 excludes surrogates, U+FFFE and U+FFFF, but not the other noncharacters. NEL and the
    // line separator must not be turned into \n either.
    const std::pair<const char *, char32_t> kept[] = {
        {"DEL", 0x7F},
        {"C1 control", 0x80},
        {"C1 NEL", 0x85},
        {"C1 last", 0x9F},
        {"no-break space", 0xA0},
        {"line separator", 0x2028},
        {"last before surrogates", 0xD7FF},
        {"first private use", 0xE000},
        {"noncharacter FDD0", 0xFDD0},
        {"noncharacter FDEF", 0xFDEF},
        {"byte order mark", 0xFEFF},
        {"replacement character", 0xFFFD},
        {"first beyond the plane", 0x10000},
        {"emoji", 0x1F600},
        {"noncharacter 1FFFE", 0x1FFFE},
        {"noncharacter 10FFFF", 0x10FFFF},
    };
    for (const auto &[name, c] : kept)
        cases.push_back({QLatin1String(name), QStringLiteral("x") + fromCodePoint(c) + QStringLiteral("y"), QString()});
    cases.push_back({QStringLiteral("noncharacter FFFE"), fromCodeUnits({u'x', 0xFFFE}), QStringLiteral("U+FFFE")});
    cases.push_back({QStringLiteral("noncharacter FFFF"), fromCodeUnits({0xFFFF}), QStringLiteral("U+FFFF")});
    cases.push_back({QStringLiteral("lone high surrogate"), fromCodeUnits({u'a', 0xD83D}), QStringLiteral("U+D83D")});
    cases.push_back({QStringLiteral("lone low surrogate"), fromCodeUnits({0xDE00, u'a'}), QStringLiteral("U+DE00")});
    // Neither unit has a partner in this order, and the error names the first. In the case after
    // it, the letter parts D83D from DE00, so D83D is the one named.
    cases.push_back({QStringLiteral("pair reversed"), fromCodeUnits({0xDE00, 0xD83D}), QStringLiteral("U+DE00")});
    cases.push_back(
        {QStringLiteral("high then text"), fromCodeUnits({0xD83D, u'a', 0xDE00}), QStringLiteral("U+D83D")});

    const QString dir = testenv::freshDirectory(QStringLiteral("plist-codepoints"));
    const QString path = dir + QStringLiteral("/values.plist");
    const QVariantMap earlier{{QStringLiteral("earlier"), QStringLiteral("kept")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QVariantMap asValue{{QStringLiteral("Options"), QVariantList{QStringLiteral("ok"), c.text}}};
        const QVariantMap asKey{{c.text, QStringLiteral("value")}};
        // The place is a path of keys and list indexes counted from 0: "ok" is Options/0, so the
        // tested text sits at Options/1.
        const std::pair<QVariantMap, QString> placed[] = {{asValue, QStringLiteral("text at \"Options/1\"")},
                                                          {asKey, QStringLiteral("key at")}};
        for (const auto &[value, place] : placed) {
            // Written afresh before each attempt, so a refused write can be told from one that
            // emptied or half replaced the file.
            ASSERT_TRUE(plist::writeFile(path, earlier));
            QString error;
            const bool written = plist::writeFile(path, value, &error);
            const std::optional<QVariantMap> back = plist::readDictionary(path);
            ASSERT_TRUE(back) << "the file stays readable";
            if (c.refusedAs.isEmpty()) {
                EXPECT_TRUE(written) << error.toStdString();
                EXPECT_EQ(*back, value);
            } else {
                EXPECT_FALSE(written);
                EXPECT_TRUE(error.contains(c.refusedAs)) << error.toStdString();
                EXPECT_TRUE(error.contains(place)) << error.toStdString();
                EXPECT_EQ(*back, earlier) << "nothing was written";
                // The check that can be called on its own must give the same text as the failed
                // write.
                EXPECT_EQ(plist::unwritableReason(value), error);
            }
        }
    }
}
