// The job record and its option string in the HTTP ("&") and TAB forms.

#include "Lobpress/jobs/taskInfo.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

// Looks the name up by effective user ID and decodes it from the local 8-bit encoding. With no
// passwd entry the result is an empty string, so an expected text then simply ends in "JUN=".
QString login()
{
    const passwd *entry = getpwuid(geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

// The tag dictionary is given directly: the option string's own rules are under test.
QByteArray optionString(const QString &path, const QVariantMap &tags, const QString &separator,
                        platform::TextEncoding encoding = platform::TextEncoding::UTF8)
{
    taskInfo job;
    // The null destination leaves the job with the one it started with. The tags are stored here
    // as well, but the text is built from what the lambda below returns.
    job.copyFromParam(path, nullptr, tags, false, false);
    // This converter ignores the map it is handed and returns the given tags, so no option name or
    // value is translated before the text is built. It captures by reference, and the tags outlive
    // the call.
    return job.buildPrintOptionChars(separator, QString(), encoding, [&](const QVariantMap &) { return tags; });
}

struct OptionCase
{
    // Also becomes the suffix of the generated test's name, so googletest needs it to be unique
    // and made of letters, digits and underscores only.
    const char *name;
    QString path;
    // QVariantMap iterates in key order, so the expected text lists entries by key, not in the
    // order written in a case: {JUN, COPY} is read as COPY, then JUN.
    QVariantMap tags;
    QString separator;
    QString expected; // %USER stands for the login name (encoded in the HTTP form)
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OptionCase. A failing case is then reported by its name.
void PrintTo(const OptionCase &c, std::ostream *os)
{
    *os << c.name;
}

class OptionStringTest : public ::testing::TestWithParam<OptionCase>
{};

TEST_P(OptionStringTest, BuildsTheServerText)
{
    const OptionCase &c = GetParam();
    QString expected = c.expected;
    expected.replace(QStringLiteral("%USER"), login());
    // Decoding as UTF-8 matches the default encoding of optionString(). Both sides become
    // std::string so that a mismatch is printed as readable text.
    EXPECT_EQ(QString::fromUtf8(optionString(c.path, c.tags, c.separator)).toStdString(), expected.toStdString());
}

// Shows up in the expected texts as two tab characters after an entry.
const QString kTab = taskInfo::kTabSeparator;
const QString kAmp = taskInfo::kHttpSeparator;

// Rules behind the expected texts: each given tag is written as name=value plus the separator. A
// job or user name that is missing or empty is then appended, and this tail uses a single "&"
// after JJN even in the TAB form, with nothing after JUN. An empty JUN is left out of the first
// part, so {COPY=2, JUN=""} gives "COPY=2", two tabs, "JJN=a.ps&JUN=" and the login. An empty JJN
// is written in place and appended again. Booleans become 1 or 0, and 2.75 is cut to 2.
INSTANTIATE_TEST_SUITE_P(
    Forms, OptionStringTest,
    ::testing::Values(
        OptionCase{"NoOptionsHttp", "/tmp/report.pdf", {}, kAmp, "JJN=report.pdf&JUN=%USER"},
        OptionCase{"NoOptionsTab", "/tmp/report.pdf", {}, kTab, "JJN=report.pdf&JUN=%USER"},
        OptionCase{"EmptyUserNameAppendedLast",
                   "/tmp/a.ps",
                   {{"JUN", QString()}, {"COPY", QStringLiteral("2")}},
                   kTab,
                   "COPY=2\t\tJJN=a.ps&JUN=%USER"},
        OptionCase{"EmptyJobNameWrittenAndAppended",
                   "/tmp/a.ps",
                   {{"JJN", QString()}, {"JUN", QStringLiteral("bob")}},
                   kTab,
                   "JJN=\t\tJUN=bob\t\tJJN=a.ps&"},
        OptionCase{"BothNamesGivenNothingAfter",
                   "/tmp/a.ps",
                   {{"JJN", QStringLiteral("job")}, {"JUN", QStringLiteral("bob")}},
                   kAmp,
                   "JJN=job&JUN=bob&"},
        OptionCase{"CalibrationJobNameMadeWindowsSafe",
                   "/tmp/c:a;l,i*b?\"<x>|.ps",
                   {{"CALIB_JOB", QStringLiteral("1")}},
                   kTab,
                   "CALIB_JOB=1\t\tJJN=c a l i b   x  .ps&JUN=%USER"},
        OptionCase{"CalibrationBlanksBeforeEncoding",
                   "/tmp/a:b.ps",
                   {{"CALIB_JOB", QStringLiteral("1")}},
                   kAmp,
                   "CALIB_JOB=1&JJN=a%20b.ps&JUN=%USER"},
        OptionCase{
            "HttpValuesEncodedSeparatorsNot",
            "/tmp/r.pdf",
            {{"JCM", QStringLiteral("a&b=c d")}, {"JJN", QStringLiteral("x y")}, {"JUN", QStringLiteral("\u00e9")}},
            kAmp,
            "JCM=a%26b%3Dc%20d&JJN=x%20y&JUN=%C3%A9&"},
        OptionCase{"TabValuesUnchanged",
                   "/tmp/r.pdf",
                   {{"JCM", QStringLiteral("a&b=c d")}, {"JJN", QStringLiteral("j")}, {"JUN", QStringLiteral("u")}},
                   kTab,
                   "JCM=a&b=c d\t\tJJN=j\t\tJUN=u\t\t"},
        // The HTTP form: an escaped line end is a CR LF the TAB form cannot carry.
        OptionCase{"EscapesUndone",
                   "/tmp/r.pdf",
                   {{"A", QStringLiteral("x\\\\ny")},
                    {"B", QStringLiteral("x\\ny")},
                    {"C", QStringLiteral("say \\\"hi\\\"")},
                    {"JJN", QStringLiteral("j")},
                    {"JUN", QStringLiteral("u")}},
                   kAmp,
                   "A=x%5Cny&B=x%0D%0Ay&C=say%20%22hi%22&JJN=j&JUN=u&"},
        OptionCase{"EscapedBackslashBeforeNStaysInTheTabForm",
                   "/tmp/r.pdf",
                   {{"A", QStringLiteral("x\\\\ny")}, {"JJN", QStringLiteral("j")}, {"JUN", QStringLiteral("u")}},
                   kTab,
                   "A=x\\ny\t\tJJN=j\t\tJUN=u\t\t"},
        // A document name is no option the user typed: its breaks become blanks.
        OptionCase{
            "DocumentNameBreaksBecomeBlanksInTheTabForm", "/tmp/a\tb\nc.pdf", {}, kTab, "JJN=a b c.pdf&JUN=%USER"},
        OptionCase{"DocumentNameBreaksAreEncodedInTheHttpForm", "/tmp/a\tb.pdf", {}, kAmp, "JJN=a%09b.pdf&JUN=%USER"},
        OptionCase{"NumbersAndBooleans",
                   "/tmp/r.pdf",
                   {{"COPY", 3},
                    {"DUP", true},
                    {"STAPLE", false},
                    {"SCALE", 2.75},
                    {"JJN", QStringLiteral("j")},
                    {"JUN", QStringLiteral("u")}},
                   kAmp,
                   "COPY=3&DUP=1&JJN=j&JUN=u&SCALE=2&STAPLE=0&"}),
    [](const ::testing::TestParamInfo<OptionCase> &param) { return std::string(param.param.name); });

// Builds both forms from the same tags: the TAB form has to throw, the HTTP form has to succeed.
// The last case holds a backslash and the letter n, not a real line feed, and is refused too
// because escapes are undone first.
TEST(taskInfo, TheTabFormRefusesValuesThatWouldStartEntriesOfTheirOwn)
{
    struct Case
    {
        const char *name;
        QVariant value;
    };
    // Each would end its entry early and smuggle "COPY=99" in as an option of its own.
    const Case cases[] = {
        {"tab", QStringLiteral("x\t\tCOPY=99")},
        {"line feed", QStringLiteral("x\nCOPY=99")},
        {"carriage return", QStringLiteral("x\rCOPY=99")},
        {"escaped line end", QStringLiteral("x\\nCOPY=99")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // JJN and JUN are filled with harmless values, so JCM is the only entry that can cause the
        // refusal.
        const QVariantMap tags{{"JCM", c.value}, {"JJN", QStringLiteral("j")}, {"JUN", QStringLiteral("u")}};
        // A try block instead of EXPECT_THROW, because the reason text is examined as well.
        // ADD_FAILURE does not leave the loop, so the remaining cases still run.
        try {
            optionString("/tmp/r.pdf", tags, kTab);
            ADD_FAILURE() << "the TAB form was built";
        } catch (const platform::Exception &e) {
            EXPECT_TRUE(e.reason().contains(QStringLiteral("\"JCM\""))) << e.reason().toStdString();
        }
        // Percent-encoded, the HTTP form carries the same value safely.
        EXPECT_FALSE(optionString("/tmp/r.pdf", tags, kAmp).contains('\n'));
    }
}

// No converter is passed here, so the job's own one runs and turns this option into a tag with
// another name (BPB_STKNM in the converter test below). The message must still quote the key given
// to copyFromParam().
TEST(taskInfo, TheRefusalNamesTheOptionTheUserChose)
{
    taskInfo job;
    job.copyFromParam(QStringLiteral("/tmp/r.pdf"), nullptr,
                      QVariantMap{{"BlankPapersBackStockName", QStringLiteral("a\tb")}}, false, false);
    try {
        job.buildPrintOptionChars(kTab, QString(), platform::TextEncoding::UTF8);
        ADD_FAILURE() << "the TAB form was built";
    } catch (const platform::Exception &e) {
        EXPECT_TRUE(e.reason().contains(QStringLiteral("\"BlankPapersBackStockName\""))) << e.reason().toStdString();
    }
}

TEST(taskInfo, OptionTextTheEncodingCannotHoldIsReplacedNotLost)
{
    // U+65E5 does not exist in Latin-1, so it comes out as one "?" while the "x" after it
    // survives.
    const QVariantMap tags{
        {"JCM", QStringLiteral("\u65e5x")}, {"JJN", QStringLiteral("j")}, {"JUN", QStringLiteral("u")}};
    EXPECT_EQ(optionString("/tmp/r.pdf", tags, kTab, platform::TextEncoding::ISOLatin1),
              QByteArray("JCM=?x\t\tJJN=j\t\tJUN=u\t\t"));
    // Shift JIS holds it: the same text comes out as its bytes.
    const QByteArray sjis = optionString("/tmp/r.pdf", tags, kTab, platform::TextEncoding::ShiftJIS);
    // The character takes two bytes, 93 and FA. The hex escape ends before the final "x" because
    // that is no hex digit; a text character from 0-9 or a-f there would be swallowed by the
    // escape.
    EXPECT_EQ(sjis, QByteArray("JCM=\x93\xfax\t\tJJN=j\t\tJUN=u\t\t"));
}

// The extra text keeps its blank even in the HTTP form, where a tag value would get "%20", and no
// separator follows it. K=1 is absent from the result because the converter's map replaces the
// stored options.
TEST(taskInfo, ExtraTextIsAppendedUnchanged)
{
    taskInfo job;
    job.copyFromParam("/tmp/r.pdf", nullptr, QVariantMap{{"K", 1}}, false, false);
    const QVariantMap tags{{"JJN", QStringLiteral("j")}, {"JUN", QStringLiteral("u")}};
    EXPECT_EQ(job.buildPrintOptionChars(kAmp, QStringLiteral("X=a b"), platform::TextEncoding::UTF8,
                                        [&](const QVariantMap &) { return tags; }),
              QByteArray("JJN=j&JUN=u&X=a b"));
}

TEST(taskInfo, CopyFromParamReplacesOnlyWhatIsGiven)
{
    auto destination = DestinationInfo::create();
    destination->setNbpZone(QStringLiteral("127.0.0.1:8080"));
    destination->setNbpObject(QStringLiteral("queue"));

    taskInfo job;
    EXPECT_TRUE(job.srcFilePath().isEmpty());
    // A new job already owns a destination. ASSERT ends the test here if it does not, since later
    // lines dereference the pointer.
    ASSERT_TRUE(job.destination());
    EXPECT_FALSE(job.isSaveToFile());

    job.copyFromParam(QStringLiteral("/tmp/a.pdf"), destination, QVariantMap{{"K", "V"}}, true, true);
    // Changes the caller's object after the copy; a job that merely shared the pointer would now
    // report the new name.
    destination->setNbpObject(QStringLiteral("changed later"));
    EXPECT_EQ(job.destination()->nbpObject(), QStringLiteral("queue")) << "the job keeps its own copy";

    // An empty path, a null destination and an absent option map each mean "keep the current
    // value". The two flags have no such state, so they are overwritten on every call: both go
    // from true to false here.
    job.copyFromParam(QString(), nullptr, std::nullopt, false, false);
    EXPECT_EQ(job.srcFilePath(), QStringLiteral("/tmp/a.pdf"));
    EXPECT_EQ(job.destination()->nbpZone(), QStringLiteral("127.0.0.1:8080"));
    EXPECT_EQ(job.printOption(), (QVariantMap{{"K", "V"}}));
    EXPECT_FALSE(job.isServerSettingPriority());
    EXPECT_FALSE(job.isSaveToFile());
}

TEST(taskInfo, EncodingTagValueIsTheWindowsCodePage)
{
    EXPECT_EQ(taskInfo::_encodingToTagValue(platform::TextEncoding::ShiftJIS), QStringLiteral("932"));
    EXPECT_EQ(taskInfo::_encodingToTagValue(platform::TextEncoding::UTF8), QStringLiteral("65001"));
}

} // namespace

namespace {

// Runs the built-in converter: the option name is replaced by its server tag, and the value
// "Property" by 1. Searching for parts of the text leaves room for other tags the converter may
// add.
TEST(taskInfo, RealConverterGivesTheServerTags)
{
    taskInfo job;
    job.copyFromParam(QStringLiteral("/tmp/r.pdf"), nullptr,
                      QVariantMap{{"BlankPapersBackStockName", QStringLiteral("a b")},
                                  {"BlankPapersBackStockType", QStringLiteral("Property")}},
                      false, false);
    const QString text = QString::fromUtf8(
        job.buildPrintOptionChars(taskInfo::kHttpSeparator, QString(), platform::TextEncoding::UTF8));
    EXPECT_TRUE(text.contains(QStringLiteral("BPB_STKNM=a%20b&"))) << text.toStdString();
    // The closing "&" pins the end of the value, so 10 or 12 would not match.
    EXPECT_TRUE(text.contains(QStringLiteral("BPB_STKTP=1&"))) << text.toStdString();
    // Neither name was among the options, so both are appended at the very end, the job name taken
    // from the file name.
    EXPECT_TRUE(text.endsWith(QStringLiteral("JJN=r.pdf&JUN=") + login())) << text.toStdString();
}

} // namespace
