// The launcher's open script: its three lines with their string literals, as the
// platform's script runner reads them back.

#include "Lobgate/core/LauncherOpenScript.h"
#include "LobgateTestSupport.h"

#include <gtest/gtest.h>

using lobgate::OpenScript;

// Two checks on one script: its text is compared character for character, then a reader parses
// that text back, so a mistake in the escaping shows up even if the expected literal shared it.
TEST(LauncherOpenScriptTest, TextHasThreeLinesWithEscapedLiterals)
{
    OpenScript script;
    script.applicationPath = QStringLiteral("/opt/Lobgate.app/Contents/Resources/OV Lobsuite for Tessaro 60.app");
    // One path for each case of the quoting: plain, double quotes, a backslash, and non-ASCII
    // letters with a space. Only the quote and the backslash gain a backslash in front:
    // back\slash.ps is written as back\\slash.ps, while 営業 資料.pdf passes unchanged.
    script.paths = {QStringLiteral("/var/tmp/__VKTL_PRINTER_LIST__202603041305098"),
                    QStringLiteral("/d/a \"quoted\".pdf"), QStringLiteral("/d/back\\slash.ps"),
                    QStringLiteral("/d/営業 資料.pdf")};
    EXPECT_EQ(script.text(),
              QStringLiteral("tell application \"/opt/Lobgate.app/Contents/Resources/OV Lobsuite for Tessaro 60.app\"\n"
                             "open {POSIX file \"/var/tmp/__VKTL_PRINTER_LIST__202603041305098\","
                             "POSIX file \"/d/a \\\"quoted\\\".pdf\",POSIX file \"/d/back\\\\slash.ps\","
                             "POSIX file \"/d/営業 資料.pdf\"}\n"
                             "end tell\n"));
    // The runner hands the product exactly these paths, in this order.
    const auto request = lobgatetest::readOpenScript(script.text());
    // Fatal, because the next two lines dereference the result.
    ASSERT_TRUE(request);
    EXPECT_EQ(request->application, script.applicationPath);
    EXPECT_EQ(request->paths, script.paths);
}

TEST(LauncherOpenScriptTest, HandOffFileAloneWhenNoDocumentsAreCollected)
{
    OpenScript script{QStringLiteral("/a.app"), {QStringLiteral("/var/tmp/__VKTL_PRINTER_LIST__1")}};
    // A single path gives braces around one item with no comma after it.
    EXPECT_EQ(script.text(), QStringLiteral("tell application \"/a.app\"\nopen {POSIX file "
                                            "\"/var/tmp/__VKTL_PRINTER_LIST__1\"}\nend tell\n"));
    const auto request = lobgatetest::readOpenScript(script.text());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->paths, script.paths);
}
