// Names from the network: what may be taken as it stands, and what is made fit to
// show and store.

#include "Common/NetworkNames.h"

#include <gtest/gtest.h>

using namespace lobpress;

TEST(NetworkNames, ControlCharactersAndHugeNamesAreNotTakenAsTheyStand)
{
    const QString longest(kMaxNetworkNameLength, u'a');
    const struct
    {
        const char *name;
        QString text;
        bool acceptable;
        QString sanitized;
    } cases[] = {
        {"plain", QStringLiteral("Press Room"), true, QStringLiteral("Press Room")},
        {"Japanese", QStringLiteral("印刷室"), true, QStringLiteral("印刷室")},
        {"the longest", longest, true, longest},
        {"TAB", QStringLiteral("a\tb"), false, QStringLiteral("ab")},
        {"line ends", QStringLiteral("a\r\nb"), false, QStringLiteral("ab")},
        {"escape sequence", QStringLiteral("\x1b[31mred"), false, QStringLiteral("[31mred")},
        {"DEL and C1", QStringLiteral("a\x7f\u0085b"), false, QStringLiteral("ab")},
        {"line separator", QStringLiteral("a\u2028b"), false, QStringLiteral("ab")},
        // Format characters change what a name looks like without being seen.
        {"right-to-left override", QStringLiteral("00001Good\u202Efdp.exe"), false, QStringLiteral("00001Goodfdp.exe")},
        {"isolate and zero width", QStringLiteral("a\u2066b\u200Bc\u2069"), false, QStringLiteral("abc")},
        {"byte-order mark and soft hyphen", QStringLiteral("\uFEFFa\u00ADb"), false, QStringLiteral("ab")},
        {"one too long", longest + u'b', false, longest},
        {"huge", QString(900000, u'x'), false, QString(kMaxNetworkNameLength, u'x')},
        // Cut before a pair that the limit would split.
        {"surrogate pair at the limit", QString(kMaxNetworkNameLength - 1, u'a') + QStringLiteral("\U0001F5A8"), false,
         QString(kMaxNetworkNameLength - 1, u'a')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isAcceptableNetworkName(c.text), c.acceptable);
        EXPECT_EQ(sanitizedNetworkName(c.text), c.sanitized);
    }
}
