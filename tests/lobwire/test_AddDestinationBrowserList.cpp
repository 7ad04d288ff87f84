// The browser tab's rows: one row per service however often it is reported,
// resolution and removal find their own service's row, printers keep their order and
// take their device type, and the columns read as the window shows them.

#include "Lobwire/AddDestinationBrowserList.h"

#include <gtest/gtest.h>

namespace {

using RowText = AddDestinationBrowserList::RowText;

DnsSdService service(const QString &name, const QString &domain = QStringLiteral("local"))
{
    return DnsSdService{name, QStringLiteral("_http._tcp"), domain};
}

DestinationInfo appleTalkPrinter(const QString &object)
{
    DestinationInfo printer;
    printer.setNbpObject(object);
    printer.setNbpType(QStringLiteral("OVRTS Lobpress"));
    printer.setNbpZone(QStringLiteral("*"));
    return printer;
}

} // namespace

TEST(AddDestinationBrowserListTest, ServicesKeepOneRowEachAndFollowTheirOwnChanges)
{
    AddDestinationBrowserList list;
    EXPECT_EQ(list.addService(service(QStringLiteral("Office"))), 0);
    EXPECT_EQ(list.addService(service(QStringLiteral("Lab"))), 1);
    // The same service again (another interface, a second report) adds nothing.
    EXPECT_EQ(list.addService(service(QStringLiteral("Office"))), std::nullopt);
    // The same name in another domain is another service.
    EXPECT_EQ(list.addService(service(QStringLiteral("Office"), QStringLiteral("example.org"))), 2);

    EXPECT_EQ(list.resolveService(service(QStringLiteral("Lab")), QStringLiteral("lab.local:8080")), 1);
    EXPECT_EQ(list.resolveService(service(QStringLiteral("Nowhere")), QStringLiteral("x.local")), std::nullopt);
    EXPECT_EQ(list.rowTexts(),
              (QList<RowText>{{QString(), QStringLiteral("Office"), QStringLiteral("Bonjour")},
                              {QStringLiteral("lab.local:8080"), QStringLiteral("Lab"), QStringLiteral("Bonjour")},
                              {QString(), QStringLiteral("Office"), QStringLiteral("Bonjour")}}));

    EXPECT_EQ(list.removeService(service(QStringLiteral("Office"))), 0);
    EXPECT_EQ(list.removeService(service(QStringLiteral("Office"))), std::nullopt);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.recordAt(0)->httpDestinationName(), QStringLiteral("Lab"));
    EXPECT_EQ(list.recordAt(1)->nbpZone(), QString());
    // A service that comes back gets a row at the end, as newly found.
    EXPECT_EQ(list.addService(service(QStringLiteral("Office"))), 2);
}

TEST(AddDestinationBrowserListTest, ServiceRecordIsAnHttpDestinationNamedAfterTheService)
{
    AddDestinationBrowserList list;
    list.addService(service(QStringLiteral("営業部")));
    list.resolveService(service(QStringLiteral("営業部")), QStringLiteral("sales.local"));
    const DestinationInfoPtr record = list.recordAt(0);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->nbpType(), DestinationInfo::kHttpType);
    EXPECT_EQ(record->httpDestinationName(), QStringLiteral("営業部"));
    EXPECT_EQ(record->nbpZone(), QStringLiteral("sales.local"));
    EXPECT_EQ(list.objectValue(0, QString()).value<DestinationInfoPtr>(), record);
    EXPECT_FALSE(list.objectValue(1, AddDestinationBrowserList::kNameColumn).isValid());
    EXPECT_FALSE(list.objectValue(0, QStringLiteral("other")).isValid());
    EXPECT_EQ(list.recordAt(-1), nullptr);
}

TEST(AddDestinationBrowserListTest, PrintersKeepTheirOrderAndTakeTheirDeviceType)
{
    AddDestinationBrowserList list;
    list.addService(service(QStringLiteral("Office")));
    const QList<quint64> ids = list.appendRecords(
        {appleTalkPrinter(QStringLiteral("Press A")), appleTalkPrinter(QStringLiteral("Press B"))});
    ASSERT_EQ(ids.size(), 2);
    EXPECT_NE(ids[0], ids[1]);

    struct Case
    {
        qint32 code;
        qint32 type;
        qint32 subType;
    };
    // Bits 16-31 the type, 0-15 the subtype; 0 leaves the record as it was.
    const Case cases[] = {{0x00030002, 3, 2}, {0, 3, 2}, {qint32(0xFFFF0001u), 0xFFFF, 1}};
    for (const Case &c : cases) {
        list.setDeviceType(ids[1], c.code);
        EXPECT_EQ(list.recordWithId(ids[1])->iotType(), c.type) << std::hex << c.code;
        EXPECT_EQ(list.recordWithId(ids[1])->iotSubType(), c.subType) << std::hex << c.code;
    }
    EXPECT_EQ(list.recordWithId(ids[0])->iotType(), 0);

    // Every record of this application is an HTTP destination, so its name column
    // reads the zone and its protocol "Bonjour", as the records say.
    EXPECT_EQ(list.rowTexts().at(1), (RowText{QStringLiteral("*"), QString(), QStringLiteral("Bonjour")}));
    // A row that has gone takes no device type.
    list.removeService(service(QStringLiteral("Office")));
    EXPECT_EQ(list.setDeviceType(ids[0], 0x00010001), 0);
    EXPECT_EQ(list.setDeviceType(999, 0x00010001), std::nullopt);
}
