// PPD access against real PPD files parsed by libcups.

#include "Lobpress/options/PpdFileExt.h"
#include "platform/TextEncoding.h"

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// The literals are joined at compile time, so LOBPRESS_TEST_DATA_DIR must be defined as a string
// literal. The name is read as Latin-1, so fixture file names should stay ASCII.
QString fixture(const char *name)
{
    return QStringLiteral(LOBPRESS_TEST_DATA_DIR "/") + QLatin1String(name);
}

// googletest builds a new fixture object for each test, so every test parses its own copy of
// options.ppd. Choices marked in one test therefore cannot change the conflicts or the marked
// choices seen in another.
class PpdFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ppd = PpdFileExt::initWithContentsOfFile(fixture("options.ppd"));
        // A fatal failure in SetUp skips the test body, so the tests can use the pointer without
        // checking it again.
        ASSERT_TRUE(ppd);
    }
    std::unique_ptr<PpdFileExt> ppd;
};

// A missing file, an empty path, a directory and a malformed PPD all give a null pointer instead
// of an object without a PPD. Callers test the pointer before they use it.
TEST(PpdFileOpen, OpensOnlyParsableFiles)
{
    EXPECT_FALSE(PpdFile::initWithContentsOfFile(fixture("no-such.ppd")));
    EXPECT_FALSE(PpdFile::initWithContentsOfFile(QString()));
    EXPECT_FALSE(PpdFile::initWithContentsOfFile(QStringLiteral(LOBPRESS_TEST_DATA_DIR)));
    EXPECT_FALSE(PpdFile::initWithContentsOfFile(fixture("broken.ppd")));
    // A failed open leaves libcups ready for the next one.
    auto ppd = PpdFile::initWithContentsOfFile(fixture("options.ppd"));
    ASSERT_TRUE(ppd);
    // The parentheses are part of the product text in the PPD and are passed on as they are.
    EXPECT_EQ(ppd->product(), QStringLiteral("(Lobpress Fixture Printer)"));
}

// An object built on a null PPD must answer each query without touching it: null strings, invalid
// variants, empty lists and 0. A 0 from markOption therefore also means that nothing could be
// marked, and a 0 from uiType is not proof of a true/false option, so ask isExists first.
TEST(PpdFileOpen, WithoutPpdEverythingAnswersNothing)
{
    PpdFile none(nullptr);
    EXPECT_FALSE(none.isValid());
    EXPECT_TRUE(none.product().isNull());
    EXPECT_TRUE(none.mainAlias(QStringLiteral("PageSize")).isNull());
    EXPECT_FALSE(none.defaultOptionChoice(QStringLiteral("PageSize")).isValid());
    EXPECT_EQ(none.uiType(QStringLiteral("PageSize")), 0);
    EXPECT_TRUE(none.optionKeywords(QStringLiteral("PageSize")).isEmpty());
    EXPECT_TRUE(none.defaultValueDictionary().isEmpty());
    EXPECT_FALSE(none.isExists(QStringLiteral("PageSize")));
    EXPECT_EQ(none.markOption(QStringLiteral("PageSize"), QStringLiteral("A4")), 0);
    EXPECT_FALSE(none.findMarkedChoice(QStringLiteral("PageSize")).isValid());
}

// What one option must answer. The keywords and aliases run in parallel, so the alias at index i
// belongs to the keyword at index i. The default is a QVariant because its type is part of the
// expectation: a bool for Boolean options, text for the others.
struct OptionCase
{
    const char *keyword;
    const char *alias;
    int uiType;
    QStringList keywords;
    QStringList aliases;
    QVariant defaultChoice;
};

TEST_F(PpdFileTest, AnswersEveryOptionQuery)
{
    const OptionCase cases[] = {
        {"PageSize",
         "Taille du papier",
         PpdFile::PickOne,
         {"A4", "Letter", "Legal"},
         {QStringLiteral("A4 210×297 mm"), "Letter", QStringLiteral("Légal")},
         QStringLiteral("A4")},
        {"Duplex",
         "Two-Sided",
         PpdFile::PickOne,
         {"None", "DuplexNoTumble", "DuplexTumble"},
         {"Off", "Long Edge", "Short Edge"},
         QStringLiteral("None")},
        {"OVCollate", "Collate", PpdFile::Boolean, {"True", "False"}, {"On", "Off"}, QVariant(false)},
        // in a subgroup
        {"OVStaple",
         "Staple",
         PpdFile::PickOne,
         {"None", "Left", "Right"},
         {"None", "Left", "Right"},
         QStringLiteral("None")},
        {"OVSort", "Sort", PpdFile::Boolean, {"True", "False"}, {"On", "Off"}, QVariant(true)},
        {"OVPunch",
         "Punch",
         PpdFile::PickMany,
         {"TwoHole", "FourHole"},
         {"2 trous", "4 trous"},
         QStringLiteral("TwoHole")},
        {"MediaType",
         "用紙種類",
         PpdFile::PickOne,
         {"Plain", "Transparency"},
         {QStringLiteral("普通紙"), "OHP"},
         QStringLiteral("Plain")},
    };
    for (const OptionCase &c : cases) {
        SCOPED_TRACE(c.keyword);
        // The table's narrow strings hold UTF-8, such as the Japanese alias of MediaType, so they
        // are decoded explicitly.
        const QString keyword = QString::fromUtf8(c.keyword);
        EXPECT_TRUE(ppd->isExists(keyword));
        EXPECT_EQ(ppd->mainAlias(keyword), QString::fromUtf8(c.alias));
        EXPECT_EQ(ppd->uiType(keyword), c.uiType);
        EXPECT_EQ(ppd->optionKeywords(keyword), c.keywords);
        EXPECT_EQ(ppd->optionAliases(keyword), c.aliases);
        // The type is checked apart from the value, because QVariant can find a bool equal to a
        // number. A default of False has to arrive as a bool, not as text or as 0.
        const QVariant def = ppd->defaultOptionChoice(keyword);
        EXPECT_EQ(def.typeId(), c.defaultChoice.typeId());
        EXPECT_EQ(def, c.defaultChoice);
        // The single lookups must agree with the lists above: each keyword exists as a choice of
        // its option and has the alias found at the same index.
        for (int i = 0; i < c.keywords.size(); ++i) {
            EXPECT_TRUE(ppd->isExists(keyword, c.keywords[i]));
            EXPECT_EQ(ppd->optionAlias(keyword, c.keywords[i]), c.aliases[i]);
        }
    }
}

TEST_F(PpdFileTest, KeywordsMatchExactlyAndOnlyWhenTheyFitAPpdKeyword)
{
    // libcups keeps a keyword in 41 bytes including the closing zero, so 40 characters are the
    // most that fit. One character more must be refused, not cut down to a name that might match.
    const QString tooLong = QString(41, QLatin1Char('P'));
    struct Case
    {
        QString main;
        QString choice;
    };
    // Three ways to miss: a letter outside ASCII, a name that is too long, and a well-formed name
    // the PPD does not have. The choice A4 is real under PageSize, so it must not count without
    // its option.
    const Case unknown[] = {
        {QStringLiteral("PageSizé"), QStringLiteral("A4")},
        {tooLong, QStringLiteral("A4")},
        {QStringLiteral("NoSuchOption"), QStringLiteral("A4")},
    };
    for (const Case &c : unknown) {
        SCOPED_TRACE(c.main.toStdString());
        EXPECT_FALSE(ppd->isExists(c.main));
        EXPECT_FALSE(ppd->isExists(c.main, c.choice));
        EXPECT_EQ(ppd->uiType(c.main), 0);
        EXPECT_TRUE(ppd->mainAlias(c.main).isNull());
        EXPECT_FALSE(ppd->defaultOptionChoice(c.main).isValid());
        EXPECT_TRUE(ppd->optionKeywords(c.main).isEmpty());
        EXPECT_TRUE(ppd->optionAliases(c.main).isEmpty());
    }
    // Here the option is right and the choice is not. Case and a trailing space both matter, and a
    // null choice is no match either, although the option itself exists.
    const QString pageSize = QStringLiteral("PageSize");
    EXPECT_TRUE(ppd->optionAlias(pageSize, QStringLiteral("a4")).isNull());
    EXPECT_FALSE(ppd->isExists(pageSize, QStringLiteral("a4")));
    EXPECT_FALSE(ppd->isExists(pageSize, QStringLiteral("A4 ")));
    EXPECT_FALSE(ppd->isExists(pageSize, QString()));
    EXPECT_TRUE(ppd->optionAlias(pageSize, QString()).isNull());
}

TEST_F(PpdFileTest, DefaultValueDictionaryCoversGroupsAndSubgroups)
{
    // The whole map is compared, so options from groups and subgroups must both be there and
    // nothing else may be. OVStaple is the one that sits in a subgroup.
    const QVariantMap expected{
        {"PageSize", QStringLiteral("A4")},
        {"Duplex", QStringLiteral("None")},
        {"OVCollate", false},
        {"OVStaple", QStringLiteral("None")},
        {"OVSort", true},
        {"OVPunch", QStringLiteral("TwoHole")},
        {"MediaType", QStringLiteral("Plain")},
    };
    const QVariantMap defaults = ppd->defaultValueDictionary();
    EXPECT_EQ(defaults, expected);
    EXPECT_EQ(defaults.value("OVCollate").typeId(), QMetaType::Bool);

    // An option declared twice: the later declaration's default is the one kept.
    auto duplicate = PpdFile::initWithContentsOfFile(fixture("duplicate-option.ppd"));
    ASSERT_TRUE(duplicate);
    EXPECT_EQ(duplicate->defaultValueDictionary(), (QVariantMap{{"OVStaple", QStringLiteral("Left")}}));
}

TEST_F(PpdFileTest, MarkingCountsConflictsAndIsRemembered)
{
    // The steps share one PPD and build on each other's marks, so their order matters. At first
    // nothing is marked: a default does not count as a marked choice. A null choice returns 0 and
    // marks nothing.
    EXPECT_FALSE(ppd->findMarkedChoice(QStringLiteral("Duplex")).isValid());
    EXPECT_EQ(ppd->markOption(QStringLiteral("Duplex"), QString()), 0);
    EXPECT_FALSE(ppd->findMarkedChoice(QStringLiteral("Duplex")).isValid());

    EXPECT_EQ(ppd->markOption(QStringLiteral("Duplex"), QStringLiteral("DuplexNoTumble")), 0);
    EXPECT_EQ(ppd->findMarkedChoice(QStringLiteral("Duplex")), QVariant(QStringLiteral("DuplexNoTumble")));
    // Transparencies cannot be printed on both sides: both ends of the constraint count.
    EXPECT_GT(ppd->markOption(QStringLiteral("MediaType"), QStringLiteral("Transparency")), 0);
    // The earlier mark is replaced, not added to, so the conflict goes away although MediaType is
    // still Transparency.
    EXPECT_EQ(ppd->markOption(QStringLiteral("Duplex"), QStringLiteral("None")), 0);

    // A marked true/false option comes back as a bool, in the same form as its default.
    EXPECT_EQ(ppd->markOption(QStringLiteral("OVCollate"), QStringLiteral("False")), 0);
    const QVariant collate = ppd->findMarkedChoice(QStringLiteral("OVCollate"));
    EXPECT_EQ(collate.typeId(), QMetaType::Bool);
    EXPECT_EQ(collate, QVariant(false));
    // A constraint needs two marked choices, so this conflict depends on a choice marked earlier
    // in the test, not on Left alone.
    EXPECT_GT(ppd->markOption(QStringLiteral("OVStaple"), QStringLiteral("Left")), 0);
}

TEST(PpdFileEncoding, NonAsciiTextsArriveWhateverTheDeclaredEncoding)
{
    // libcups converts ISO Latin-1 (declared, or assumed when the line is missing)
    // to UTF-8 while parsing; the texts must come through, not turn into nil.
    for (const char *name : {"latin1.ppd", "no-encoding.ppd"}) {
        // Both files must give identical answers, so one set of expectations serves the declared
        // and the assumed encoding.
        SCOPED_TRACE(name);
        auto ppd = PpdFile::initWithContentsOfFile(fixture(name));
        ASSERT_TRUE(ppd);
        EXPECT_EQ(ppd->product(), QStringLiteral("(Lobpress Latin)"));
        EXPECT_EQ(ppd->mainAlias(QStringLiteral("OVCollate")), QStringLiteral("Assemblé"));
        EXPECT_EQ(ppd->optionAliases(QStringLiteral("OVCollate")),
                  QStringList({QStringLiteral("Activé"), QStringLiteral("Désactivé")}));
        EXPECT_EQ(ppd->optionAlias(QStringLiteral("PageSize"), QStringLiteral("A4")), QStringLiteral("A4 (210×297)"));
        EXPECT_EQ(ppd->defaultOptionChoice(QStringLiteral("OVCollate")), QVariant(true));
    }
}

TEST(PpdFileEncoding, UnconvertedTextsAreDecodedByTheLanguage)
{
    // "LanguageEncoding: None" with a Chinese LanguageVersion: libcups passes the
    // GBK bytes through untouched.
    auto ppd = PpdFile::initWithContentsOfFile(fixture("chinese-gbk.ppd"));
    ASSERT_TRUE(ppd);
    // The encoding is chosen for the whole file and then used for every text, which is why the
    // single alias and the alias list are both checked below.
    EXPECT_EQ(ppd->stringEncoding(), platform::TextEncoding::GBK);
    EXPECT_EQ(ppd->mainAlias(QStringLiteral("PageSize")), QStringLiteral("纸张尺寸"));
    EXPECT_EQ(ppd->optionAliases(QStringLiteral("PageSize")),
              QStringList({QStringLiteral("A4 纸"), QStringLiteral("法律文件")}));
    EXPECT_EQ(ppd->optionAlias(QStringLiteral("OVCollate"), QStringLiteral("False")), QStringLiteral("关"));
    // Keywords are ASCII, so the choice of encoding leaves the default untouched.
    EXPECT_EQ(ppd->defaultOptionChoice(QStringLiteral("PageSize")), QVariant(QStringLiteral("A4")));
}

TEST(PpdFileEncoding, ChineseTextsAreGbkEvenWhenTheirBytesFormUtf8)
{
    // "纸" in GBK is D6 BD, which UTF-8 reads as U+05BD: the declared encoding
    // and language decide, not whether the bytes happen to decode.
    auto ppd = PpdFile::initWithContentsOfFile(fixture("chinese-gbk-utf8-bytes.ppd"));
    ASSERT_TRUE(ppd);
    EXPECT_EQ(ppd->stringEncoding(), platform::TextEncoding::GBK);
    // Trying UTF-8 first would raise no error here; it would quietly return one wrong character in
    // place of the expected one.
    EXPECT_EQ(ppd->mainAlias(QStringLiteral("PageSize")), QStringLiteral("纸"));
    EXPECT_EQ(ppd->optionAliases(QStringLiteral("PageSize")),
              QStringList({QStringLiteral("A4 纸"), QStringLiteral("Legal")}));
}

// These descriptions are maps built in code, for options whose values do not come from a PPD
// query. Type 1 usually brings a list of options, but the DPI entry has a default of 600 and no
// list. The default is text even for type 0, where it reads "False" and is not a bool.
TEST(PpdFileExtTest, SyntheticOptionDescriptions)
{
    struct Case
    {
        QVariantMap description;
        int uiType;
        QString defaultValue;
        QStringList options;
    };
    const Case cases[] = {
        {PpdFileExt::_dictionaryOfOVRIPMode(), 1, "CPSI", {"CPSI", "APPE"}},
        {PpdFileExt::_dictionaryOf__OVSaveFile_FileType__(), 1, "None", {"None", "TIFF", "PDF"}},
        {PpdFileExt::_dictionaryOf__OVSaveFile_DPI__(), 1, "600", {}},
        {PpdFileExt::_dictionaryOf__OVSRGBAuto__(), 0, "False", {}},
        {PpdFileExt::_dictionaryOf__OVSRGBAutoType__(),
         1,
         "sRGBAutoAdjust",
         {"sRGBAutoAdjust", "sRGBAutoPerson", "sRGBAutoScene", "sRGBAutoOnSitePhoto"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.defaultValue.toStdString());
        EXPECT_EQ(c.description.value("uiType").toInt(), c.uiType);
        EXPECT_EQ(c.description.value("defaultValue"), QVariant(c.defaultValue));
        // The key is checked by itself because a missing list and an empty one both read back as
        // an empty QStringList.
        EXPECT_EQ(c.description.contains("options"), !c.options.isEmpty());
        EXPECT_EQ(c.description.value("options").toStringList(), c.options);
    }
}

TEST(PpdFileExtTest, LocalizedOptionKeywordFallsBackToTheJoinedKey)
{
    // Without a translation the caller gets the option and the choice joined by a colon, so there
    // is still some text to show.
    EXPECT_EQ(PpdFileExt::localizedOptionKeyword(QStringLiteral("NoSuchOption"), QStringLiteral("Nothing")),
              QStringLiteral("NoSuchOption:Nothing"));
    // The derived class has its own factory, which must also return null for a file that does not
    // parse.
    EXPECT_FALSE(PpdFileExt::initWithContentsOfFile(fixture("broken.ppd")));
}

} // namespace
