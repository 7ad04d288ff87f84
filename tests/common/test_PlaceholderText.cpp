/*
 * Checks filling printf-like placeholders from a list of texts, strictly from left to right.
 * Inserted text is not scanned again, "%%" becomes one percent sign without using an argument, and
 * unsupported forms such as "%x" or "%.2f" stay as written.
 */
#include "Common/ui/PlaceholderText.h"

#include <gtest/gtest.h>

namespace {

TEST(PlaceholderText, FillsEachPlaceholderInTurn)
{
    // With too few arguments a placeholder becomes empty, so "%@ and %@" with one text ends in a
    // space; surplus arguments are ignored.
    const struct
    {
        const char *format;
        QStringList arguments;
        const char *expected;
    } cases[] = {
        {"Please specify at least %d characters for %@.",
         {"3", "Copies"},
         "Please specify at least 3 characters for Copies."},
        {"%@ (%@)", {"0 to 65535", "Maximum exceeded"}, "0 to 65535 (Maximum exceeded)"},
        {"Up to %ld bytes, %u left, %i used, %s", {"8", "2", "6", "ok"}, "Up to 8 bytes, 2 left, 6 used, ok"},
        {"100%% sure about %@", {"it"}, "100% sure about it"},
        {"%@ and %@", {"one"}, "one and "},
        {"an argument %@ is never read again", {"%@ %d"}, "an argument %@ %d is never read again"},
        {"%x %1 %.2f stay", {"a"}, "%x %1 %.2f stay"},
        {"", {"a"}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(fillPlaceholders(QString::fromUtf8(c.format), c.arguments), QString::fromUtf8(c.expected));
    }
}

} // namespace
