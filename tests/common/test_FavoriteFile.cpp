/*
 * Checks how a favorite is stored on disk and read again. The text has header lines for version,
 * iotType and encoding code, an optional Comment= line, then key=value pairs closed by two tabs.
 * The reader hands back a FavoriteFile by value even when it fails, so the tests judge failure by
 * the object's fields, through expectUnread(), and by captured log lines. Valid files come from
 * writeToFile() or the data folder; malformed ones are built with writeBytes(). Each test that
 * writes asks for a directory under its own name, so none relies on files left by another.
 */
#include "Common/FavoriteFile.h"
#include "TestEnvironment.h"
#include "platform/SystemLog.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using platform::TextEncoding;

namespace {

QString dataFile(const char *name)
{
    return QStringLiteral(LOBPRESS_TEST_DATA_DIR "/") + QString::fromLatin1(name);
}

// Opened without QIODevice::Text, so line feeds reach the disk as single bytes on every platform.
// The check is EXPECT_TRUE because gtest's ASSERT macros return without a value and can't stand in
// a function that returns a QString. The local QFile closes and flushes on return, so the caller
// can read the path at once.
QString writeBytes(const QString &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The state of a favorite that took nothing from a file. encoding() being -1 isn't enough on its
// own, since a version 1 file that reads well has it too. The comment must be null, not merely
// empty, because an empty one means the Comment= line was there.
void expectUnread(const FavoriteFile &favorite)
{
    EXPECT_EQ(favorite.version(), -1);
    EXPECT_EQ(favorite.iotType(), 0);
    EXPECT_EQ(favorite.encoding(), -1);
    EXPECT_TRUE(favorite.comment().isNull());
    EXPECT_TRUE(favorite.options().isEmpty());
}

} // namespace

TEST(FavoriteFile, WritesTheFormatByteForByteAndReadsItBack)
{
    const QString dir = testenv::freshDirectory(QStringLiteral("favorite-write"));
    FavoriteFile favorite;
    favorite.setComment(QStringLiteral("hello"));
    favorite.setOptions({{QStringLiteral("A"), 1}});
    const QString single = dir + QStringLiteral("/single.pfj");
    ASSERT_TRUE(favorite.writeToFile(single));
    EXPECT_EQ(readBytes(single), QByteArray("2\n4\n5\nComment=hello\nA=1\t\t"));

    // Numbers are written truncated toward zero, booleans as 1 and 0; all read back as text.
    favorite.setOptions({{QStringLiteral("A"), 1},
                         {QStringLiteral("B"), QStringLiteral("x")},
                         {QStringLiteral("C"), true},
                         {QStringLiteral("D"), -2.7},
                         {QStringLiteral("E"), QString(QLatin1String(""))}});
    const QString path = dir + QStringLiteral("/hello.pfj");
    ASSERT_TRUE(favorite.writeToFile(path));
    const FavoriteFile read = FavoriteFile::favoriteFileWithContentsOfFile(path);
    EXPECT_EQ(read.version(), 2);
    EXPECT_EQ(read.iotType(), 4);
    EXPECT_EQ(read.encoding(), FavoriteFile::kUTF8EncodingCode);
    EXPECT_EQ(read.comment(), QStringLiteral("hello"));
    const QVariantMap expected{{QStringLiteral("A"), QStringLiteral("1")},
                               {QStringLiteral("B"), QStringLiteral("x")},
                               {QStringLiteral("C"), QStringLiteral("1")},
                               {QStringLiteral("D"), QStringLiteral("-2")},
                               {QStringLiteral("E"), QStringLiteral("")}};
    EXPECT_EQ(read.options(), expected);

    // Without a comment the line holds the key alone; it reads back as "".
    FavoriteFile plain;
    plain.setOptions({{QStringLiteral("A"), QStringLiteral("x")}});
    ASSERT_TRUE(plain.writeToFile(single));
    // The same path held a text five bytes longer, with hello in the comment, so exact equality
    // also shows that no old bytes stay behind the new end.
    EXPECT_EQ(readBytes(single), QByteArray("2\n4\n5\nComment=\nA=x\t\t"));
    EXPECT_EQ(FavoriteFile::favoriteFileWithContentsOfFile(single).comment(), QStringLiteral(""));
}

TEST(FavoriteFile, NonAsciiTextRoundTripsInEachServerEncoding)
{
    const QString dir = testenv::freshDirectory(QStringLiteral("favorite-encodings"));
    const struct
    {
        TextEncoding encoding;
        int code;
        QString text;
    } cases[] = {
        {TextEncoding::UTF8, 5, QStringLiteral("\u65E5\u672C\u8A9E \u00DCber caf\u00E9 \u20AC")},
        {TextEncoding::ShiftJIS, 0, QStringLiteral("\u8868\u793A\u30BD\u30D5\u30C8")},
        {TextEncoding::JapaneseEUC, 2, QStringLiteral("\u65E5\u672C\u8A9E")},
        {TextEncoding::WindowsCP1252, 3, QStringLiteral("caf\u00E9 \u20AC")},
        {TextEncoding::GBK, 4, QStringLiteral("\u4E2D\u6587")},
    };
    for (const auto &c : cases) {
        FavoriteFile favorite;
        favorite.setComment(c.text);
        favorite.setOptions({{QStringLiteral("JobName"), c.text}});
        const QString path = dir + QStringLiteral("/f%1.pfj").arg(c.code);
        ASSERT_TRUE(favorite.writeToFile(path, 4, c.encoding)) << c.code;
        // Two bytes each for version, iotType and code make six, which holds because all the codes
        // in the table have one digit.
        EXPECT_EQ(readBytes(path).left(6), QByteArray("2\n4\n") + QByteArray::number(c.code) + '\n');

        // No encoding is passed here; the reader has to take it from the code in the header, so a
        // wrong code would garble both texts.
        const FavoriteFile read = FavoriteFile::favoriteFileWithContentsOfFile(path);
        EXPECT_EQ(read.encoding(), c.code);
        EXPECT_EQ(read.comment(), c.text) << c.code;
        EXPECT_EQ(read.options().value(QStringLiteral("JobName")).toString(), c.text) << c.code;
    }
}

TEST(FavoriteFile, ReadsShiftJisAndUtf8Files)
{
    // The version 1 row expects -1 as encoding, yet its Japanese texts must come out right: that
    // version is read as Shift JIS without a code being reported. Code 0 in the second row is
    // reported and decodes as Shift JIS too.
    const struct
    {
        const char *file;
        int version;
        int encoding;
        QString comment;
        QString jobName;
    } cases[] = {
        {"favorite_v1_shiftjis.pfj", 1, -1, QStringLiteral("\u9031\u5831\u306E\u8A2D\u5B9A"),
         QStringLiteral("\u898B\u7A4D\u66F8")},
        {"favorite_v2_code0_cp932.pfj", 2, 0, QStringLiteral("\u8868\u793A\u7528"),
         QStringLiteral("\u30BD\u30D5\u30C8")},
        {"favorite_v2_utf8.pfj", 2, 5, QStringLiteral("\u65E5\u672C\u8A9E\u306E\u30E1\u30E2"),
         QStringLiteral("\u00DCber caf\u00E9 \u5831\u544A")},
    };
    for (const auto &c : cases) {
        const FavoriteFile read = FavoriteFile::favoriteFileWithContentsOfFile(dataFile(c.file));
        EXPECT_EQ(read.version(), c.version) << c.file;
        EXPECT_EQ(read.iotType(), 4) << c.file;
        EXPECT_EQ(read.encoding(), c.encoding) << c.file;
        EXPECT_EQ(read.comment(), c.comment) << c.file;
        EXPECT_EQ(read.options().value(QStringLiteral("JobName")).toString(), c.jobName) << c.file;
    }
    EXPECT_EQ(FavoriteFile::favoriteFileWithContentsOfFile(dataFile("favorite_v1_shiftjis.pfj")).options().size(), 3);
}

TEST(FavoriteFile, RejectsBadHeadersWithTheirLogLines)
{
    const QString dir = testenv::freshDirectory(QStringLiteral("favorite-headers"));
    const QByteArray rest("Comment=c\nA=1\t\t");
    // A row with a log line must be refused, and its iotType isn't looked at. Version 12 is
    // refused whole rather than read by its first digit, while iotType 04 passes as 4 but 004
    // doesn't. The last row has version 0 and goes from iotType straight to the body, with no
    // encoding line.
    const struct
    {
        QByteArray header;
        QString logLine; // empty: the file reads
        int iotType;
    } cases[] = {
        {"3\n4\n2\n", QStringLiteral("### ## allowVersion is invalid \"3\" (2 required)"), 0},
        {"12\n4\n2\n", QStringLiteral("### ## allowVersion is invalid \"12\" (2 required)"), 0},
        {"\n4\n2\n", QStringLiteral("### ## allowVersion is invalid \"(null)\" (2 required)"), 0},
        {"2\n04\n2\n", QString(), 4},
        {"2\n004\n2\n", QStringLiteral("### ## iotType is invalid format \"004\" (4 required)"), 0},
        {"2\n5\n2\n", QStringLiteral("### ## iotType is invalid format \"5\" (4 required)"), 0},
        // Text from the file goes into the log line as it is.
        {"2\n%2\n2\n", QStringLiteral("### ## iotType is invalid format \"%2\" (4 required)"), 0},
        {"2\n4\nx\n", QStringLiteral("### ## encoding is invalid \"x\""), 0},
        {"2\n4\n12\n", QStringLiteral("### ## encoding is invalid \"12\""), 0},
        {"0\n4\n", QString(), 4},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString path = writeBytes(dir, QStringLiteral("h%1.pfj").arg(n++), c.header + rest);
        platform::log::Capture capture;
        const FavoriteFile read = FavoriteFile::favoriteFileWithContentsOfFile(path);
        if (c.logLine.isEmpty()) {
            EXPECT_EQ(read.iotType(), c.iotType) << c.header.toStdString();
            EXPECT_EQ(read.comment(), QStringLiteral("c"));
        } else {
            expectUnread(read);
            EXPECT_TRUE(capture.contains(c.logLine)) << capture.lines().join(QLatin1Char('|')).toStdString();
        }
    }
    // The launcher's build requires the current destination's device type.
    const QString typed = writeBytes(dir, QStringLiteral("t.pfj"), QByteArray("2\n7\n0\n") + rest);
    // The second argument is the iotType the file must carry. Without it 4 is required, so the
    // same file with 7 reads in the first call and is refused in the second.
    EXPECT_EQ(FavoriteFile::favoriteFileWithContentsOfFile(typed, 7).iotType(), 7);
    EXPECT_EQ(FavoriteFile::favoriteFileWithContentsOfFile(typed).version(), -1);
}

TEST(FavoriteFile, BodyLimitsAndOptionalParts)
{
    const QString dir = testenv::freshDirectory(QStringLiteral("favorite-body"));
    const QByteArray header("2\n4\n5\n");
    const QByteArray longComment(300, 'c');
    const QByteArray longValue(600, 'v');

    const FavoriteFile comment = FavoriteFile::favoriteFileWithContentsOfFile(
        writeBytes(dir, QStringLiteral("comment.pfj"), header + "Comment=" + longComment + "\nA=1\t\t"));
    // Overlong text is cut, not refused: 300 characters less 256 leave 44, and the line feed that
    // would have ended the comment becomes part of the key.
    EXPECT_EQ(comment.comment(), QString(256, QLatin1Char('c')));
    // The rest of the comment, up to the next "=", starts the first key.
    EXPECT_EQ(comment.options().value(QString(44, QLatin1Char('c')) + QStringLiteral("\nA")), QStringLiteral("1"));

    const FavoriteFile value = FavoriteFile::favoriteFileWithContentsOfFile(
        writeBytes(dir, QStringLiteral("value.pfj"), header + "Comment=\nA=" + longValue + "\t\tB=2\t\t"));
    // 600 characters less the 513 taken leave 87. Past the limit the two tabs no longer end the
    // pair, so they join the rest and become part of the next key, up to the = before 2.
    EXPECT_EQ(value.options().value(QStringLiteral("A")).toString().size(), 513);
    EXPECT_EQ(value.options().value(QString(87, QLatin1Char('v')) + QStringLiteral("\t\tB")), QStringLiteral("2"));

    // A value without its two closing tabs is dropped but its key stays, so B=2 at the end gives B
    // with an empty value. A repeated key keeps the last value. A comment with no pair after it
    // makes the whole file unread, so these rows expect the comment to be gone too.
    const struct
    {
        QByteArray body;
        bool hasComment;
        QVariantMap options; // empty: not a favorite
    } cases[] = {
        {"Comment=x\nA=1\t\tB=2",
         true,
         {{QStringLiteral("A"), QStringLiteral("1")}, {QStringLiteral("B"), QStringLiteral("")}}},
        {"A=1\t\tB=x\t\t",
         false,
         {{QStringLiteral("A"), QStringLiteral("1")}, {QStringLiteral("B"), QStringLiteral("x")}}},
        {"Comment=x\nA=1\t\tA=2\t\t", true, {{QStringLiteral("A"), QStringLiteral("2")}}},
        {"Comment=x\n", true, {}},
        {"Comment=x", true, {}},
        {"", false, {}},
    };
    int n = 0;
    for (const auto &c : cases) {
        const FavoriteFile read = FavoriteFile::favoriteFileWithContentsOfFile(
            writeBytes(dir, QStringLiteral("b%1.pfj").arg(n++), header + c.body));
        if (c.options.isEmpty()) {
            expectUnread(read);
            continue;
        }
        EXPECT_EQ(read.options(), c.options) << c.body.toStdString();
        // A favorite without a Comment= line has a null comment. isNull() tells that from an empty
        // one, which QString's == would not.
        EXPECT_EQ(read.comment().isNull(), !c.hasComment) << c.body.toStdString();
    }
}

TEST(FavoriteFile, MissingFilesAndFailedWrites)
{
    const QString dir = testenv::freshDirectory(QStringLiteral("favorite-fail"));
    const QString missing = dir + QStringLiteral("/none.pfj");
    {
        platform::log::Capture capture;
        expectUnread(FavoriteFile::favoriteFileWithContentsOfFile(missing));
        EXPECT_TRUE(capture.contains(QStringLiteral("### ## exception caught \"File not found\" \"\"%1\" not found\", "
                                                    "whlie reading from \"%1\".")
                                         .arg(missing)));
    }
    expectUnread(FavoriteFile::favoriteFileWithContentsOfFile(QString()));

    FavoriteFile good;
    good.setComment(QStringLiteral("kept"));
    good.setOptions({{QStringLiteral("A"), QStringLiteral("1")}});
    const QString path = dir + QStringLiteral("/kept.pfj");
    ASSERT_TRUE(good.writeToFile(path));
    const QByteArray before = readBytes(path);

    // Texts that would break the format, or that the encoding cannot hold, are
    // refused, and the favorite already on disk stays as it was.
    const struct
    {
        QString comment;
        QVariantMap options;
        TextEncoding encoding;
    } refused[] = {
        {QStringLiteral("two\nlines"), {{QStringLiteral("A"), 1}}, TextEncoding::UTF8},
        {QStringLiteral("c"), {{QStringLiteral("A=B"), 1}}, TextEncoding::UTF8},
        {QStringLiteral("c"), {{QStringLiteral("A"), QStringLiteral("tab\there")}}, TextEncoding::UTF8},
        {QStringLiteral("\u20AC"), {{QStringLiteral("A"), 1}}, TextEncoding::ShiftJIS},
        // Longer than the reader takes, counted in bytes of the file's encoding.
        {QString(128, QChar(0x00E9)), {{QStringLiteral("A"), 1}}, TextEncoding::UTF8},
        {QStringLiteral("c"), {{QString(128, QLatin1Char('k')), 1}}, TextEncoding::UTF8},
        {QStringLiteral("c"), {{QStringLiteral("A"), QString(513, QLatin1Char('v'))}}, TextEncoding::UTF8},
        // Without option pairs the reader would take it for a damaged file.
        {QStringLiteral("no options"), {}, TextEncoding::UTF8},
    };
    for (const auto &r : refused) {
        FavoriteFile bad;
        bad.setComment(r.comment);
        bad.setOptions(r.options);
        EXPECT_FALSE(bad.writeToFile(path, 4, r.encoding)) << r.comment.toStdString();
        EXPECT_EQ(readBytes(path), before);
    }
    // At the limits everything reads back as written.
    FavoriteFile full;
    // 127 times two bytes plus one is 255 bytes, one short of the refused row above. The key of
    // 127 and the value of 512 also sit one below their refused lengths of 128 and 513.
    full.setComment(QString(127, QChar(0x00E9)) + QLatin1Char('x'));
    full.setOptions({{QString(127, QLatin1Char('k')), QString(512, QLatin1Char('v'))}, {QStringLiteral("B"), 2}});
    ASSERT_TRUE(full.writeToFile(path, 4, TextEncoding::UTF8));
    const FavoriteFile back = FavoriteFile::favoriteFileWithContentsOfFile(path);
    EXPECT_EQ(back.comment(), full.comment());
    // The outer parentheses keep the macro from splitting the braced map at its commas. B went in
    // as the number 2 and is expected as text.
    EXPECT_EQ(back.options(), (QVariantMap{{QString(127, QLatin1Char('k')), QString(512, QLatin1Char('v'))},
                                           {QStringLiteral("B"), QStringLiteral("2")}}));

    EXPECT_FALSE(good.writeToFile(dir + QStringLiteral("/no/such/folder/x.pfj")));
    EXPECT_FALSE(good.writeToFile(QString()));
}

TEST(FavoriteFile, PathHelpers)
{
    EXPECT_EQ(FavoriteFile::nameWithPath(QStringLiteral("/x/My Set.pfj")), QStringLiteral("My Set"));
    EXPECT_EQ(FavoriteFile::pathWithName(QStringLiteral("My Set"), QStringLiteral("/x")),
              QStringLiteral("/x/My Set.pfj"));
    EXPECT_EQ(FavoriteFile::nameAppendingClassic(QStringLiteral("My Set")), QStringLiteral("My Set (Classic)"));
    EXPECT_EQ(FavoriteFile::stringByAppendingExtension(QStringLiteral("/x/a")), QStringLiteral("/x/a.pfj"));
    EXPECT_TRUE(FavoriteFile::hasExtension(QStringLiteral("/x/a.pfj")));
    EXPECT_FALSE(FavoriteFile::hasExtension(QStringLiteral("/x/a.PFJ")));
    EXPECT_FALSE(FavoriteFile::hasExtension(QString()));
    // Null input comes back as null, and pathWithName() needs both name and folder, so either one
    // missing is enough for a null result.
    EXPECT_TRUE(FavoriteFile::nameWithPath(QString()).isNull());
    EXPECT_TRUE(FavoriteFile::pathWithName(QString(), QStringLiteral("/x")).isNull());
    EXPECT_TRUE(FavoriteFile::pathWithName(QStringLiteral("a"), QString()).isNull());
    EXPECT_TRUE(FavoriteFile::stringByAppendingExtension(QString()).isNull());
}
