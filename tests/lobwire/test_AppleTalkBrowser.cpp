// The AppleTalk lookups of the add-destination window with a scripted tool: every
// lookup reports its end, whether it found printers, found none, or raised; the
// printers carry the zone asked; device types arrive per printer, a failed query
// (0 or an exception) gives none. The types come in their fixed order.

#include "Lobwire/AppleTalkBrowser.h"
#include "platform/Exception.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

constexpr int kBoundMs = 20000;

QVariantMap printer(const QString &object, const QString &type)
{
    return {{QStringLiteral("nbpObject"), object}, {QStringLiteral("nbpType"), type}};
}

/// A tool whose lookup answers per type: printers, nothing, or an exception.
AppleTalkBrowser::Tool scriptedTool()
{
    return {[] { return QStringLiteral("Sales"); },
            [](const QString &, const QString &type, const QString &, qint32) -> QList<QVariantMap> {
                if (type == QStringLiteral("found"))
                    return {printer(QStringLiteral("Press A"), type), printer(QStringLiteral("Press B"), type)};
                if (type == QStringLiteral("raises"))
                    throw platform::Exception(QStringLiteral("NSGenericException"), QStringLiteral("tool gone"));
                if (type == QStringLiteral("throws"))
                    throw std::runtime_error("bad answer");
                return {};
            },
            [](const DestinationInfo &node) -> qint32 {
                if (node.nbpObject() == QStringLiteral("Press B"))
                    throw platform::Exception(QStringLiteral("NSGenericException"), QStringLiteral("no answer"));
                return 0x00050001;
            }};
}

} // namespace

TEST(AppleTalkBrowserTest, EveryLookupReportsItsEndWhateverItsOutcome)
{
    AppleTalkBrowser browser(scriptedTool());
    QSignalSpy found(&browser, &AppleTalkBrowser::printersFound);
    QSignalSpy ended(&browser, &AppleTalkBrowser::lookupEnded);
    const QStringList types{QStringLiteral("found"), QStringLiteral("empty"), QStringLiteral("raises"),
                            QStringLiteral("throws")};
    browser.start(types);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() == types.size(); }, kBoundMs));
    QStringList endedTypes;
    for (const QList<QVariant> &arguments : ended)
        endedTypes.append(arguments.front().toString());
    endedTypes.sort();
    QStringList expected = types;
    expected.sort();
    EXPECT_EQ(endedTypes, expected);

    ASSERT_EQ(found.count(), 1);
    EXPECT_EQ(found.front().at(0).toString(), QStringLiteral("found"));
    const auto printers = found.front().at(1).value<QList<DestinationInfo>>();
    ASSERT_EQ(printers.size(), 2);
    EXPECT_EQ(printers[0].nbpObject(), QStringLiteral("Press A"));
    EXPECT_EQ(printers[1].nbpZone(), QStringLiteral("Sales"));
    // A second start looks nothing up again. (A worker leaves the count only after
    // it has posted its end, so the count is waited for first.)
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.runningCount() == 0; }, kBoundMs));
    browser.start(types);
    EXPECT_EQ(browser.runningCount(), 0);
}

TEST(AppleTalkBrowserTest, DeviceTypesArriveOnlyForQueriesThatAnswer)
{
    AppleTalkBrowser browser(scriptedTool());
    QSignalSpy types(&browser, &AppleTalkBrowser::deviceTypeFound);
    DestinationInfo pressA;
    pressA.setNbpObject(QStringLiteral("Press A"));
    DestinationInfo pressB;
    pressB.setNbpObject(QStringLiteral("Press B"));
    browser.startDeviceTypeQuery(1, pressA);
    browser.startDeviceTypeQuery(2, pressB);
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.runningCount() == 0; }, kBoundMs));
    QCoreApplication::processEvents();
    ASSERT_EQ(types.count(), 1);
    EXPECT_EQ(types.front().at(0).toULongLong(), 1u);
    EXPECT_EQ(types.front().at(1).toInt(), 0x00050001);
}

TEST(AppleTalkBrowserTest, TypesAreTheApplicationsThenTheSuitesWithoutGaps)
{
    const QStringList types = AppleTalkBrowser::nbpTypes();
    EXPECT_FALSE(types.contains(QString()));
    // The suites' two types are always there, in their order.
    const qsizetype first = types.indexOf(AppleTalkBrowser::kSuiteNbpTypes[0]);
    ASSERT_GE(first, 0);
    EXPECT_EQ(types.indexOf(AppleTalkBrowser::kSuiteNbpTypes[1]), first + 1);
}
