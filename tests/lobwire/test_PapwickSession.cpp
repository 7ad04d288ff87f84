// The interactive session with the AppleTalk tool, against the Papwick stand-in:
// what the tool is told arrives byte for byte, its replies are read, and the tool
// ends when the session goes away, on its own or killed.

#include "PapwickStandIn.h"

#include "Common/DestinationInfo.h"
#include "Lobwire/PapwickSession.h"
#include "platform/SystemLog.h"

namespace {

using namespace std::chrono_literals;

DestinationInfo frontDesk()
{
    DestinationInfo info;
    info.setNbpObject(QStringLiteral("Front Desk"));
    info.setNbpType(QStringLiteral("LaserWriter"));
    info.setNbpZone(QStringLiteral("Tokyo"));
    return info;
}

// Byte i is seed + 7 * i cut to 8 bits, so seed 1 gives 1, 8, 15 and so on. As 7 and 256 share no
// factor, any 256 bytes in a row hold each value once. Different seeds keep two blocks of one size
// apart.
QByteArray pattern(qsizetype size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7); // every byte value, line feeds and NULs among them
    return bytes;
}

TEST(PapwickSessionTest, AWholeJobSessionArrivesByteForByte)
{
    PapwickStandIn tool(QStringLiteral("session"));
    const QByteArray options = QByteArrayLiteral("COPIES=2\t\tDUPLEX=True");
    const QByteArray first = pattern(4096, 1), second = pattern(4096, 2);
    qint64 pid = 0;
    {
        // The inner scope ends the session before the checks that follow, since its destructor is
        // part of what is tested.
        PapwickSession session;
        ASSERT_TRUE(session.start(frontDesk()));
        pid = session.processId();
        ASSERT_GT(pid, 0);
        // sendCommand() writes the line, reads the reply and tells whether it was OK. After
        // writeLine() and writeBlock() the test must read the reply itself, or the next command
        // would meet the old one.
        EXPECT_TRUE(session.sendCommand("connect"));
        EXPECT_TRUE(session.sendCommand("header"));
        // A block goes out as a line with its size and then the bare bytes, with no line feed
        // after them: here "21" and the 21 bytes of options.
        EXPECT_TRUE(session.writeLine("option") && session.writeBlock(options));
        EXPECT_EQ(session.readReply(), PapwickSession::kOkReply);
        EXPECT_TRUE(session.writeLine("rawtag") && session.writeLine("8192"));
        EXPECT_EQ(session.readReply(), PapwickSession::kOkReply);
        // The two blocks make up the 8192 announced above. The empty one still sends its count
        // line, "0", and gets its own reply.
        for (const QByteArray &block : {first, second, QByteArray()}) {
            EXPECT_TRUE(session.writeLine("rawdata") && session.writeBlock(block));
            EXPECT_EQ(session.readReply(), PapwickSession::kOkReply);
        }
        EXPECT_TRUE(session.sendCommand("lasttag"));
        EXPECT_TRUE(session.sendCommand("close"));
    }
    EXPECT_FALSE(PapwickStandIn::processExists(pid));

    const QStringList argv{
        QStringLiteral("--interactive"), QStringLiteral("-o"), QStringLiteral("Front Desk"), QStringLiteral("-t"),
        QStringLiteral("LaserWriter"),   QStringLiteral("-z"), QStringLiteral("Tokyo")};
    EXPECT_EQ(tool.runs(), QList<QStringList>{argv});
    const QByteArray expected = "connect\nheader\noption\n" + QByteArray::number(options.size()) + "\n" + options
                                + "rawtag\n8192\nrawdata\n4096\n" + first + "rawdata\n4096\n" + second
                                + "rawdata\n0\nlasttag\nclose\n";
    EXPECT_EQ(tool.input(), expected);
    // The stand-in read it as the protocol's commands, count lines and blocks.
    QStringList lines;
    QList<QByteArray> blocks;
    for (const QJsonObject &entry : tool.log()) {
        if (entry.contains(QStringLiteral("line")))
            lines << entry.value(QStringLiteral("line")).toString();
        if (entry.contains(QStringLiteral("data")))
            blocks << QByteArray::fromBase64(entry.value(QStringLiteral("data")).toString().toLatin1());
    }
    EXPECT_EQ(lines, (QStringList{"connect", "header", "option", QString::number(options.size()), "rawtag", "8192",
                                  "rawdata", "4096", "rawdata", "4096", "rawdata", "0", "lasttag", "close"}));
    EXPECT_EQ(blocks, (QList<QByteArray>{options, first, second, QByteArray()}));
}

TEST(PapwickSessionTest, RepliesOtherThanOkAreReadAsTheyCame)
{
    PapwickStandIn tool(QStringLiteral("replies"));
    tool.setScript({{QStringLiteral("replies"), QVariantMap{{QStringLiteral("connect"), QStringLiteral("NG\n")},
                                                            {QStringLiteral("cancel"), QStringLiteral("ER")}}}});
    PapwickSession session;
    ASSERT_TRUE(session.start(frontDesk()));
    // A refusal makes this one command fail but leaves the session usable: the next command, with
    // no scripted reply, gets its OK.
    EXPECT_FALSE(session.sendCommand("connect"));
    EXPECT_TRUE(session.sendCommand("header"));
    // A reply cut short by the tool's end is what there is.
    EXPECT_TRUE(session.writeLine("cancel"));
    // With its input closed the tool ends, so the read returns the two bytes that came instead of
    // waiting for more.
    session.closeInput();
    EXPECT_EQ(session.readReply(), QByteArray("ER"));
}

TEST(PapwickSessionTest, TheToolEndsWithTheSessionKilledWhenItHangs)
{
    PapwickStandIn tool(QStringLiteral("hanging-session"));
    tool.setScript({{QStringLiteral("hang"), QStringList{QStringLiteral("rawdata")}}});
    platform::log::Capture log;
    qint64 pid = 0;
    {
        // The 100 ms is how long the ending session waits for the tool before killing it, which
        // keeps this test short.
        PapwickSession session(100ms);
        ASSERT_TRUE(session.start(frontDesk()));
        pid = session.processId();
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(session.sendCommand("connect"));
        EXPECT_TRUE(session.writeLine("rawdata") && session.writeBlock("x"));
        // A read that runs out of time returns what it has, here nothing, and does not end the
        // tool.
        EXPECT_EQ(session.readReply(PapwickSession::kReplySize, QDeadlineTimer(50)), QByteArray());
        EXPECT_TRUE(session.isRunning());
    }
    EXPECT_FALSE(PapwickStandIn::processExists(pid));
    EXPECT_TRUE(log.containsPart(QStringLiteral("of its session: killed")));
}

TEST(PapwickSessionTest, AToolThatMayNotRunStartsNoSession)
{
    PapwickStandIn tool(QStringLiteral("refused-session"));
    ::chmod(QFile::encodeName(tool.toolPath()).constData(), 0777);
    platform::log::Capture log;
    PapwickSession session;
    // The mode 0777 lets other users write the tool, so it is refused before it starts. Writing
    // and reading on the session then fail plainly instead of waiting.
    EXPECT_FALSE(session.start(frontDesk()));
    EXPECT_FALSE(session.isRunning());
    EXPECT_FALSE(session.writeLine("connect"));
    EXPECT_EQ(session.readReply(), QByteArray());
    EXPECT_TRUE(log.containsPart(QStringLiteral("### ## Papwick refused: ")));
    EXPECT_TRUE(tool.runs().isEmpty());
}

} // namespace
