#pragma once
// The rows of the add-destination window's browser tab: the HTTP services found by
// DNS-SD and the AppleTalk printers of the NBP lookups, in the order found. A
// service has one row however often it is reported, follows its resolution and
// loses its row when it goes; a printer's row takes its device type when that
// arrives. Main thread only: the searches hand their values over first.
//
// A network may hold thousands of services: finding a service's or a printer's row
// is a hash look-up, and each change answers the one row it touched, so that the
// window updates that row alone.

#include "Common/DestinationInfo.h"
#include "Lobwire/DnsSdBrowser.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

class AddDestinationBrowserList
{
public:
    /// The table's column identifiers.
    static inline const QString kNameColumn = QStringLiteral("name");
    static inline const QString kTypeColumn = QStringLiteral("type");
    static inline const QString kProtocolColumn = QStringLiteral("protocol");
    /// What the protocol column reads for HTTP destinations and for the others.
    static inline const QString kHttpProtocolText = QStringLiteral("Bonjour");
    static inline const QString kAppleTalkProtocolText = QStringLiteral("AppleTalk");

    /// The texts of one row.
    struct RowText
    {
        QString name;
        QString type;
        QString protocol;
        friend bool operator==(const RowText &, const RowText &) = default;
    };

    /// A row for a new service (an HTTP record named after it); nullopt when the
    /// service has one already. Answers the new row.
    std::optional<int> addService(const DnsSdService &service);
    /// Drops the service's row; answers the row it had.
    std::optional<int> removeService(const DnsSdService &service);
    /// The service's row takes the server address; answers the row.
    std::optional<int> resolveService(const DnsSdService &service, const QString &serverAddress);
    /// Appends the printers of one lookup; answers the ids of their rows, in order.
    QList<quint64> appendRecords(const QList<DestinationInfo> &records);
    /// The row's device type and subtype from the code (bits 16-31 and 0-15); a code
    /// of 0, or a row that has gone, changes nothing. Answers the row.
    std::optional<int> setDeviceType(quint64 rowId, qint32 code);

    int count() const { return static_cast<int>(m_rows.size()); }
    /// The record of a row; null outside the list.
    DestinationInfoPtr recordAt(int row) const;
    QList<DestinationInfoPtr> records() const;
    /// The record behind a row id (a printer's device-type query reads it).
    DestinationInfoPtr recordWithId(quint64 rowId) const;
    /// The table's value: "name" the record's nbpZone for an HTTP record, else its
    /// nbpObject; "type" its httpDestinationName (in the launcher, for any but an HTTP
    /// record, its product's name); "protocol" "Bonjour" or "AppleTalk";
    /// no column: the record itself. Invalid outside the list.
    QVariant objectValue(int row, const QString &column) const;
    QList<RowText> rowTexts() const;
    /// The texts of one row (empty outside the list).
    RowText rowText(int row) const;

private:
    struct Row
    {
        quint64 id = 0;
        DestinationInfoPtr record;
        std::optional<DnsSdService> service;
    };
    std::optional<int> rowOfService(const DnsSdService &service) const;
    std::optional<int> rowOfId(quint64 rowId) const;
    void append(Row row);

    std::vector<Row> m_rows;
    /// The row id of each service, and the row of each id.
    QHash<DnsSdService, quint64> m_serviceIds;
    QHash<quint64, int> m_rowOfId;
    quint64 m_nextId = 1;
};
