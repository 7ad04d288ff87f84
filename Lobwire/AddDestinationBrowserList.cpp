/*
 * Keeps the found destinations as a vector of rows with two hash tables beside it: service to row
 * id, and row id to current row index. Ids are handed out from a rising counter and not reused, so
 * a late answer can still find its row after others have been removed, or learn that it has gone.
 * append() and removeService() are the places that change the tables, and they must keep them in
 * step with the vector. Changes to a single row answer its index, or nullopt when nothing changed.
 */
#include "Lobwire/AddDestinationBrowserList.h"

#include "Common/BuildVariant.h"
#include "Common/IotTypes.h"
#include "Common/NetworkNames.h"

#include <algorithm>

namespace {

/// The device type sits in the code's upper 16 bits, the subtype in the lower.
constexpr int kDeviceTypeShift = 16;
constexpr quint32 kSubTypeMask = 0xFFFF;

} // namespace

std::optional<int> AddDestinationBrowserList::rowOfId(quint64 rowId) const
{
    const auto found = m_rowOfId.constFind(rowId);
    if (found == m_rowOfId.cend())
        return std::nullopt;
    return *found;
}

// Goes from service to id to index, so m_serviceIds needs no change when rows move; only m_rowOfId
// does.
std::optional<int> AddDestinationBrowserList::rowOfService(const DnsSdService &service) const
{
    const auto found = m_serviceIds.constFind(service);
    if (found == m_serviceIds.cend())
        return std::nullopt;
    return rowOfId(*found);
}

void AddDestinationBrowserList::append(Row row)
{
    if (row.service)
        m_serviceIds.insert(*row.service, row.id);
    // count() is read before the push, so it is the index the new row is about to get. The row is
    // moved away last, after its id and service have been read.
    m_rowOfId.insert(row.id, count());
    m_rows.push_back(std::move(row));
}

std::optional<int> AddDestinationBrowserList::addService(const DnsSdService &service)
{
    // A service reported again, for example on a second network interface, counts as the same one
    // if it compares equal, and gets no second row.
    if (m_serviceIds.contains(service))
        return std::nullopt;
    DestinationInfoPtr record = DestinationInfo::create();
    record->setNbpType(DestinationInfo::kHttpType);
    // The service's own name stays its key; the record gets a name fit to show.
    record->setHttpDestinationName(lobpress::sanitizedNetworkName(service.name));
    append(Row{m_nextId++, std::move(record), service});
    return count() - 1;
}

std::optional<int> AddDestinationBrowserList::removeService(const DnsSdService &service)
{
    const std::optional<int> row = rowOfService(service);
    if (!row)
        return std::nullopt;
    // Both table entries go before the row is erased, because the id is read from that row.
    m_serviceIds.remove(service);
    m_rowOfId.remove(m_rows[*row].id);
    m_rows.erase(m_rows.begin() + *row);
    // The rows below move up one (services seldom go: this walk is rare).
    for (int index = *row; index < count(); ++index)
        m_rowOfId[m_rows[index].id] = index;
    return row;
}

std::optional<int> AddDestinationBrowserList::resolveService(const DnsSdService &service, const QString &serverAddress)
{
    // An address with control characters or of a huge length names no server: the
    // row stays without one.
    if (!lobpress::isAcceptableNetworkName(serverAddress))
        return std::nullopt;
    const std::optional<int> row = rowOfService(service);
    // A service without a row, for example one removed before its resolution arrived, is passed
    // over and nullopt is answered.
    if (row)
        m_rows[*row].record->setNbpZone(serverAddress);
    return row;
}

QList<quint64> AddDestinationBrowserList::appendRecords(const QList<DestinationInfo> &records)
{
    QList<quint64> ids;
    for (const DestinationInfo &record : records) {
        // The id is noted before append() uses it and the counter advances, so the answered list
        // matches the new rows in order.
        ids.append(m_nextId);
        append(Row{m_nextId++, std::make_shared<DestinationInfo>(record), std::nullopt});
    }
    return ids;
}

std::optional<int> AddDestinationBrowserList::setDeviceType(quint64 rowId, qint32 code)
{
    if (code == 0)
        return std::nullopt;
    const std::optional<int> row = rowOfId(rowId);
    if (!row)
        return std::nullopt;
    // Unsigned, so that the shift brings in zeros even when the top bit is set. A code of
    // 0x00030012 gives type 3 and subtype 18.
    const auto bits = static_cast<quint32>(code);
    Row &found = m_rows[*row];
    found.record->setIotType(static_cast<qint32>(bits >> kDeviceTypeShift));
    found.record->setIotSubType(static_cast<qint32>(bits & kSubTypeMask));
    return row;
}

DestinationInfoPtr AddDestinationBrowserList::recordAt(int row) const
{
    // Also covers a selection of -1, so callers can pass the selected row unchecked.
    if (row < 0 || row >= count())
        return nullptr;
    return m_rows[row].record;
}

DestinationInfoPtr AddDestinationBrowserList::recordWithId(quint64 rowId) const
{
    const std::optional<int> row = rowOfId(rowId);
    return row ? m_rows[*row].record : nullptr;
}

QList<DestinationInfoPtr> AddDestinationBrowserList::records() const
{
    QList<DestinationInfoPtr> result;
    for (const Row &row : m_rows)
        result.append(row.record);
    return result;
}

QVariant AddDestinationBrowserList::objectValue(int row, const QString &column) const
{
    const DestinationInfoPtr record = recordAt(row);
    if (!record)
        return {};
    // Only a null column asks for the record itself; an unknown column name falls through to the
    // invalid value at the end.
    if (column.isNull())
        return QVariant::fromValue(record);
    const bool http = record->isHttpType();
    // An HTTP row reads its name from the zone, which resolveService() sets; the service's own
    // name appears in the type column.
    if (column == kNameColumn)
        return http ? record->nbpZone() : record->nbpObject();
    if (column == kTypeColumn) {
        // The launcher names a printer by its product.
        return http || !variantPolicy().showsPrinterProduct ? record->httpDestinationName()
                                                            : lobsuite::iotName(*record);
    }
    if (column == kProtocolColumn)
        return http ? kHttpProtocolText : kAppleTalkProtocolText;
    return {};
}

AddDestinationBrowserList::RowText AddDestinationBrowserList::rowText(int row) const
{
    return RowText{objectValue(row, kNameColumn).toString(), objectValue(row, kTypeColumn).toString(),
                   objectValue(row, kProtocolColumn).toString()};
}

QList<AddDestinationBrowserList::RowText> AddDestinationBrowserList::rowTexts() const
{
    QList<RowText> texts;
    texts.reserve(count());
    for (int row = 0; row < count(); ++row)
        texts.append(rowText(row));
    return texts;
}
