// Outside texts in log lines: escaped so that they can neither forge a line nor
// drive a terminal, and bounded so that one hostile name cannot fill the log.

#include "platform/LogText.h"

#include <gtest/gtest.h>

using platform::log::kMaxNetworkTextChars;
using platform::log::networkText;

TEST(LogText, ControlAndFormatCharactersAreEscapedAndPlainTextStays)
{
    struct Case
    {
        const char *what;
        QString text;
        QString logged;
    };
    const Case cases[] = {
        {"plain ASCII", QStringLiteral("00001Printer A/B"), QStringLiteral("00001Printer A/B")},
        {"letters of other scripts and a pair of surrogates", QString::fromUtf8("Impr\u00e9s \u65e5\u672c \U0001F5A8"),
         QString::fromUtf8("Impr\u00e9s \u65e5\u672c \U0001F5A8")},
        {"a forged log line", QStringLiteral("00001A\n### job sent: 1\r"),
         QStringLiteral("00001A\\n### job sent: 1\\r")},
        {"terminal sequences", QStringLiteral("\x1b]0;title\x07\x1b[2J"), QStringLiteral("\\x1b]0;title\\x07\\x1b[2J")},
        {"tab, NUL, DEL and a C1 control", QString::fromUtf16(u"a\tb") + QChar(0) + QChar(0x7f) + QChar(0x9b),
         QStringLiteral("a\\tb\\x00\\x7f\\x9b")},
        {"quotes and backslashes", QStringLiteral("say \"hi\" \\n"), QStringLiteral("say \\\"hi\\\" \\\\n")},
        {"bidirectional override and line separator", QString::fromUtf16(u"a\u202Eb\u2028c"),
         QStringLiteral("a\\u202eb\\u2028c")},
        {"a lone surrogate", QString::fromUtf16(u"x") + QChar(0xD800) + QStringLiteral("y"),
         QStringLiteral("x\\ud800y")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(networkText(c.text), c.logged);
        EXPECT_FALSE(networkText(c.text).contains(u'\n'));
    }
}

TEST(LogText, LongTextsAreCutWithANoteOfWhatWasLeftOut)
{
    EXPECT_EQ(networkText(QString(kMaxNetworkTextChars, u'a')), QString(kMaxNetworkTextChars, u'a'));
    EXPECT_EQ(networkText(QStringLiteral("abcdef"), 3), QStringLiteral("abc...(cut: 3 more)"));
    // A 900,000-character printer name of escapes: the line stays small.
    const QString hostile = QString(900000, QChar(0x1b));
    const QString logged = networkText(hostile);
    EXPECT_LE(logged.size(), kMaxNetworkTextChars * 4 + 40);
    EXPECT_TRUE(logged.endsWith(QStringLiteral("...(cut: %1 more)").arg(900000 - kMaxNetworkTextChars)));
    // A surrogate pair counts as one character and is never cut in two.
    EXPECT_EQ(networkText(QString::fromUtf8("\U0001F5A8\U0001F5A8"), 1),
              QString::fromUtf8("\U0001F5A8...(cut: 1 more)"));
}
