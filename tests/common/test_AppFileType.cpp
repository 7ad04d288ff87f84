/*
 * Checks how file types are recognised from the first bytes of a file, and which property lists
 * describe them. Types come from FileType_*.plist descriptions in a folder; a usable description
 * carries a number and a name, and the name selects the byte test. The loaded set lives in a
 * shared object and outlasts a test, so the tests that load a folder of their own load the bundled
 * set again at the end. Log lines are caught to check what was passed over.
 */
#include "Common/AppFileType.h"
#include "TestEnvironment.h"
#include "platform/Plist.h"
#include "platform/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Builds data that may hold zero bytes; a QByteArray made from a plain character pointer ends at
// the first zero.
QByteArray bytes(std::initializer_list<unsigned char> list)
{
    QByteArray out;
    for (const unsigned char c : list)
        out.append(static_cast<char>(c));
    return out;
}

// EXPECT instead of ASSERT, because ASSERT cannot return from a function that has a result. The
// file is closed as the function returns, so a caller reads the whole content.
QString writeFile(const QString &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    return path;
}

// A failed ASSERT leaves only this helper; the calling test goes on.
void writeDescription(const QString &dir, const QString &fileName, const QVariant &plist)
{
    ASSERT_TRUE(platform::plist::writeFile(dir + QLatin1Char('/') + fileName, plist));
}

QVariantMap description(int type, const QString &name, const QVariantMap &options = {})
{
    QVariantMap plist = options;
    plist.insert(QStringLiteral("FileTypeInfo"),
                 QVariantMap{{QStringLiteral("FileType"), type}, {QStringLiteral("FileTypeString"), name}});
    return plist;
}

// The flag changes the byte order of one field: the 7 at offset 4 becomes 07 00 00 00 instead of
// 00 00 00 07. The other three values stay big-endian either way, and the rest of the 120 bytes is
// zero.
QByteArray xwdHeader(bool littleEndianVersion)
{
    QByteArray header(120, '\0');
    auto put = [&](int offset, quint32 value) { qToBigEndian(value, header.data() + offset); };
    put(0, 104);
    if (littleEndianVersion)
        qToLittleEndian<quint32>(7, header.data() + 4);
    else
        put(4, 7);
    put(28, 1);
    put(36, 1);
    return header;
}

QStringList loadedNames()
{
    QStringList names;
    for (const QVariant &info : AppFileType::sharedInstance().fileTypeInfoArray())
        names << info.toMap().value(QStringLiteral("FileTypeString")).toString();
    return names;
}

} // namespace

TEST(AppFileType, DetectsBundledTypesFromLeadingBytes)
{
    AppFileType &types = AppFileType::sharedInstance();
    types.loadFileTypePlugIns();
    const QString dir = testenv::freshDirectory(QStringLiteral("filetypes"));
    // Makes the text headers long enough for the tests: the 14 bytes of "%!PS-Adobe-3.0" alone are
    // expected to be Unknown, but with a line break and these blanks they are PS.
    const QByteArray pad(20, ' ');

    // Several rows sit at a limit. The four bytes of "tiff4" are too few, and "tiffii" passes with
    // one more. A second blank before EPSF turns EPS into PS, and an XWD header of 120 bytes
    // passes where its first 100 do not.
    const struct
    {
        const char *label;
        QByteArray data;
        const char *expected; // FileTypeString, or "Unknown"
    } cases[] = {
        {"jfif", bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46}), "JPEG"},
        {"exif", bytes({0xFF, 0xD8, 0xFF, 0xE1, 0x12, 0x34}), "JPEG"},
        {"jpeg4", bytes({0xFF, 0xD8, 0xFF, 0xE0}), "Unknown"},
        {"eps", "%!PS-Adobe-3.0 EPSF-3.0\n" + pad, "EPS"},
        {"ps", "%!PS-Adobe-3.0\n" + pad, "PS"},
        {"eps2blanks", "%!PS-Adobe-3.0  EPSF-3.0\n" + pad, "PS"},
        {"epsbinary", bytes({197, 208, 211, 198, 0x20, 0, 0, 0}), "EPS"},
        {"ps14", "%!PS-Adobe-3.0", "Unknown"},
        {"pdf", "%PDF-1.4\n" + pad, "PDF"},
        {"pdfnomajor", "%PDF-.4\n" + pad, "Unknown"},
        {"pdfnominor", "%PDF-1.\n" + pad, "Unknown"},
        {"bmp1", "B", "Unknown"},
        {"bmp", "BM\x36\x00", "BMP"},
        {"png3", bytes({0x89, 0x50, 0x4E}), "Unknown"},
        {"png", bytes({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}), "PNG"},
        {"tiffmm", bytes({'M', 'M', 0x00, 0x2A, 0x00}), "TIFF"},
        {"tiffii", bytes({'I', 'I', 0x2A, 0x00, 0x08}), "TIFF"},
        {"tiff4", bytes({'I', 'I', 0x2A, 0x00}), "Unknown"},
        {"sun", bytes({0x59, 0xA6, 0x6A, 0x95, 0x00}), "SunRaster"},
        {"xwd", xwdHeader(false), "XWD"},
        {"xwdle", xwdHeader(true), "XWD"},
        {"xwdshort", xwdHeader(false).left(100), "Unknown"},
        {"text", "just some text\n", "Unknown"},
    };
    for (const auto &c : cases) {
        const QString path = writeFile(dir, QString::fromLatin1(c.label), c.data);
        EXPECT_EQ(types.stringFromFileType(types.fileTypeFromPath(path)), QString::fromLatin1(c.expected)) << c.label;
    }

    // An empty file, a folder and a missing path are answered with 0, the number that reads as
    // Unknown, not with an error.
    EXPECT_EQ(types.fileTypeFromPath(writeFile(dir, QStringLiteral("empty"), QByteArray())), 0);
    EXPECT_EQ(types.fileTypeFromPath(dir), 0);
    EXPECT_EQ(types.fileTypeFromPath(dir + QStringLiteral("/missing")), 0);
    EXPECT_EQ(types.stringFromFileType(0), QStringLiteral("Unknown"));
    // Only the first bytes count: a PDF header after them is not seen.
    EXPECT_EQ(types.fileTypeFromPath(writeFile(dir, QStringLiteral("late"), QByteArray(300, ' ') + "%PDF-1.4\n")), 0);
}

TEST(AppFileType, TestsGivenNoDataLogAndRefuse)
{
    const struct
    {
        const char *name;
        const char *line;
    } cases[] = {
        {"JPEG", "### # IsJPEG data is nil"}, {"SunRaster", "### # IsSunRaster data is nil"},
        {"TIFF", "### # IsTiff data is nil"}, {"BMP", "### # IsBMP data is nil"},
        {"PNG", "### # IsPNG data is nil"},   {"PDF", "### # IsPDF data is nil"},
        {"PS", "### # IsPS data is nil"},     {"EPS", "### # IsEPS data is nil"},
        {"XWD", "### # IsXWD data is nil"},
    };
    for (const auto &c : cases) {
        const AppFileType::SignatureTest test = AppFileType::signatureTest(QString::fromLatin1(c.name));
        ASSERT_NE(test, nullptr) << c.name;
        // A capture per row, so a line logged for an earlier test cannot satisfy this one.
        platform::log::Capture capture;
        EXPECT_FALSE(test(QByteArray()));
        EXPECT_TRUE(capture.contains(QString::fromLatin1(c.line))) << c.name;
    }
    EXPECT_EQ(AppFileType::signatureTest(QStringLiteral("GIF")), nullptr);
}

TEST(AppFileType, BrokenDescriptionsAreSkippedAloneInNameOrder)
{
    const QString dir = testenv::freshDirectory(QStringLiteral("descriptions"));
    writeDescription(dir, QStringLiteral("FileType_PS.plist"), description(6, QStringLiteral("PS")));
    writeDescription(dir, QStringLiteral("FileType_EPS.plist"), description(7, QStringLiteral("EPS")));
    // Cut off in the middle: it cannot be parsed, and the log names it without its extension.
    writeFile(dir, QStringLiteral("FileType_Broken.plist"), "<plist><dict><key>x</key>");
    writeDescription(dir, QStringLiteral("FileType_Empty.plist"), QVariantMap{{QStringLiteral("x"), 1}});
    writeDescription(dir, QStringLiteral("FileType_NoNumber.plist"),
                     QVariantMap{{QStringLiteral("FileTypeInfo"),
                                  QVariantMap{{QStringLiteral("FileTypeString"), QStringLiteral("NoNumber")}}}});
    writeDescription(dir, QStringLiteral("FileType_JPEG.plist"), description(1, QStringLiteral("JPEG")));
    // The blank does not stop the description from loading; it matters only when a test is looked
    // up by this name.
    writeDescription(dir, QStringLiteral("FileType_Weird.plist"), description(9, QStringLiteral("We ird")));
    // The prefix in lower case here and the .xml extension below keep both files out of the list,
    // though their content is well formed.
    writeDescription(dir, QStringLiteral("filetype_PNG.plist"), description(4, QStringLiteral("PNG")));
    writeDescription(dir, QStringLiteral("FileType_BMP.xml"), description(3, QStringLiteral("BMP")));

    AppFileType &types = AppFileType::sharedInstance();
    platform::log::Capture capture;
    types.loadFileTypePlugIns(dir);
    // The order is that of the file names, not of the type numbers, which run 7, 1, 6, 9 here.
    EXPECT_EQ(loadedNames(), QStringList({QStringLiteral("EPS"), QStringLiteral("JPEG"), QStringLiteral("PS"),
                                          QStringLiteral("We ird")}));
    EXPECT_TRUE(capture.contains(QStringLiteral("### ## fail to build dictionary from \"FileType_Broken\".")));
    EXPECT_TRUE(capture.containsPart(QStringLiteral("FileType_NoNumber")));

    const QString files = testenv::freshDirectory(QStringLiteral("description-files"));
    EXPECT_EQ(types.fileTypeFromPath(writeFile(files, QStringLiteral("a.jpg"), bytes({0xFF, 0xD8, 0xFF, 0xE1, 0}))), 1);
    // A name that cannot name a test is logged and passed over.
    EXPECT_EQ(types.fileTypeFromPath(writeFile(files, QStringLiteral("b.txt"), "plain text")), 0);
    // Plain text matches none of the three usable types, so the search comes to this one too.
    EXPECT_TRUE(capture.contains(QStringLiteral("### ## <We ird> fail to convert to selector.")));
    EXPECT_EQ(types.stringFromFileType(9), QStringLiteral("We ird"));

    // Loading an unlistable folder logs and keeps what was loaded.
    types.loadFileTypePlugIns(dir + QStringLiteral("/missing"));
    EXPECT_TRUE(capture.containsPart(QStringLiteral("### ## Fail to list \"") + dir + QStringLiteral("/missing\"")));
    EXPECT_EQ(loadedNames().size(), 4);
    types.loadFileTypePlugIns();
}

TEST(AppFileType, EpsWinsOverPsWhateverTheOrder)
{
    const QString dir = testenv::freshDirectory(QStringLiteral("psfirst"));
    // File names put the PS description first.
    writeDescription(dir, QStringLiteral("FileType_1.plist"), description(6, QStringLiteral("PS")));
    writeDescription(dir, QStringLiteral("FileType_2.plist"), description(7, QStringLiteral("EPS")));
    AppFileType &types = AppFileType::sharedInstance();
    types.loadFileTypePlugIns(dir);
    ASSERT_EQ(loadedNames(), QStringList({QStringLiteral("PS"), QStringLiteral("EPS")}));
    // This header also begins like plain PS, and PS was loaded first, so taking the first match
    // would give 6.
    EXPECT_EQ(types.fileTypeFromData("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox"), 7);
    EXPECT_EQ(types.fileTypeFromData("%!PS-Adobe-3.0\n%%BoundingBox: 0 0"), 6);
    types.loadFileTypePlugIns();
}

TEST(AppFileType, OptionsOfferedPerType)
{
    const QString dir = testenv::freshDirectory(QStringLiteral("enable"));
    const QVariantMap off{{QStringLiteral("enable"), false}};
    const QVariantMap on{{QStringLiteral("enable"), true}};
    writeDescription(
        dir, QStringLiteral("FileType_PDF.plist"),
        description(5, QStringLiteral("PDF"), {{QStringLiteral("Duplex"), off}, {QStringLiteral("Staple"), on}}));
    writeDescription(dir, QStringLiteral("FileType_PNG.plist"),
                     description(4, QStringLiteral("PNG"), {{QStringLiteral("Staple"), off}}));
    AppFileType &types = AppFileType::sharedInstance();
    types.loadFileTypePlugIns(dir);

    // Only an explicit "enable" of false turns an option off. An option the type does not mention,
    // type 0 and the unknown type 99 count as enabled, and the last row asks the first question
    // again after the others.
    const struct
    {
        const char *option;
        int type;
        bool expected;
    } cases[] = {
        {"Duplex", 5, false}, {"Staple", 5, true}, {"Other", 5, true},   {"Staple", 4, false},
        {"Duplex", 4, true},  {"Duplex", 0, true}, {"Duplex", 99, true}, {"Duplex", 5, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(types.isEnable(QString::fromLatin1(c.option), c.type), c.expected) << c.option << " " << c.type;
    EXPECT_EQ(types.dictionaryWithFileType(5)->value(QStringLiteral("Duplex")).toMap(), off);
    {
        platform::log::Capture capture;
        // isEnable() takes an unknown type as enabled, but asking for its description gives
        // nothing and logs.
        EXPECT_FALSE(types.dictionaryWithFileType(99).has_value());
        EXPECT_TRUE(capture.containsPart(QStringLiteral("### ## fail to build dictionary from")));
    }
    types.loadFileTypePlugIns();
}
