// The readers of the AppleTalk tool's answers, on the texts a tool may give.

#include "Lobwire/PapwickReplies.h"

#include <gtest/gtest.h>

namespace {

// Feeds fixed texts to the readers of the tool's answers and compares the values they give; no
// tool is run. Numbers and items are read leniently, while the idle status must match to the last
// character. A missing answer, passed as nullopt, is kept apart from an empty one in the zone
// list.
TEST(PapwickRepliesTest, IotTypeCodes)
{
    const struct
    {
        const char *text;
        qint32 code;
        // The type is the upper 16 bits of the code and the subtype the lower 16, both unsigned:
        // 262146 is 4 * 65536 + 2, giving 4 and 2.
        qint32 type, subType;
    } cases[] = {
        {"262146\n", 262146, 4, 2},
        {"  +262146 trailing", 262146, 4, 2},
        {"2147549191", qint32(0x80010007u), 0x8001, 7}, // the top bit of the type
        {"4294967295", -1, 0xFFFF, 0xFFFF},
        {"4294967296", 2147483647, 0x7FFF, 0xFFFF}, // beyond 32 bits: clamped
        {"-1", -1, 0xFFFF, 0xFFFF},
        {"-99999999999999999999999", -2147483647 - 1, 0x8000, 0},
        {"", 0, 0, 0},
        {"busy", 0, 0, 0},
        {"\xd9\xa3", 0, 0, 0}, // a digit of another script is no digit here
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const qint32 code = papwick::parseIotTypeReply(QString::fromUtf8(c.text));
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(papwick::splitIotTypeCode(code).iotType, c.type);
        EXPECT_EQ(papwick::splitIotTypeCode(code).iotSubType, c.subType);
    }
}

TEST(PapwickRepliesTest, HostNameItems)
{
    const struct
    {
        const char *text;
        bool read;
        // An absent key leaves the field unset, whereas "hostName=" gives an empty host and
        // "iotType=x" gives 0.
        std::optional<QString> host;
        std::optional<qint32> type, subType;
    } cases[] = {
        {"hostName=desk.local iotType=4 iotSubType=2\n", true, QStringLiteral("desk.local"), 4, 2},
        {"iotSubType=9  hostName=a=b\tjunk other=1", true, QStringLiteral("a=b"), std::nullopt, 9},
        {"hostName= iotType=x", true, QString(), 0, std::nullopt},
        {"no items here", true, std::nullopt, std::nullopt, std::nullopt},
        {"\n", false, std::nullopt, std::nullopt, std::nullopt},
        {"", false, std::nullopt, std::nullopt, std::nullopt},
    };
    // Items end at white space and split at their first equals sign, so "hostName=a=b" followed by
    // a tab gives the host a=b.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto items = papwick::parseHostNameReply(QString::fromUtf8(c.text));
        ASSERT_EQ(items.has_value(), c.read);
        if (!items)
            continue;
        EXPECT_EQ(items->hostName, c.host);
        EXPECT_EQ(items->iotType, c.type);
        EXPECT_EQ(items->iotSubType, c.subType);
    }
}

TEST(PapwickRepliesTest, StatusZonesAndMyZone)
{
    for (const char *idle : {"status: idle\n", "status: Idle\n"})
        EXPECT_TRUE(papwick::isIdlePapStatus(idle)) << idle;
    for (const char *busy :
         {"status: idle", "status: IDLE\n", "status: idle\n\n", " status: idle\n", "status: busy\n", ""})
        EXPECT_FALSE(papwick::isIdlePapStatus(busy)) << busy;

    EXPECT_EQ(papwick::parseZoneListReply(QStringLiteral("Tokyo\nOsaka\n")), (QStringList{"Tokyo", "Osaka"}));
    // Only a name closed by a line feed counts, so the cut-off Osaka is dropped.
    EXPECT_EQ(papwick::parseZoneListReply(QStringLiteral("Tokyo\nOsaka")), (QStringList{"Tokyo"}));
    EXPECT_EQ(papwick::parseZoneListReply(QString()), QStringList());
    // No answer means the zone "*", but an empty answer means no zones; for the tool's own zone
    // both give "*".
    EXPECT_EQ(papwick::parseZoneListReply(std::nullopt), QStringList{QStringLiteral("*")});

    EXPECT_EQ(papwick::parseMyZoneReply(QStringLiteral("Tokyo")), QStringLiteral("Tokyo"));
    EXPECT_EQ(papwick::parseMyZoneReply(QString()), QStringLiteral("*"));
    EXPECT_EQ(papwick::parseMyZoneReply(std::nullopt), QStringLiteral("*"));
}

} // namespace
