#include "Lobwire/AddDestinationBrowserList.h"

#include "Common/BuildVariant.h"
#include "Common/IotTypes.h"

#include <algorithm>

namespace {

/// The device type sits in the code's upper 16 bits, the subtype in the lower.
constexpr int kDeviceTypeShift = 16;
constexpr quint32 kSubTypeMask = 0xFFFF;

} // namespace

std::optional<int> AddDestinationBrowserList::rowOfService(const DnsSdService &service) const
{
    const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                    [&service](const Row &row) { return row.service == service; });
    if (found == m_rows.cend())
        return std::nullopt;
    return static_cast<int>(found - m_rows.cbegin());
}

std::optional<int> AddDestinationBrowserList::addService(const DnsSdService &service)
{
    if (rowOfService(service))
        return std::nullopt;
    DestinationInfoPtr record = DestinationInfo::create();
    record->setNbpType(DestinationInfo::kHttpType);
    record->setHttpDestinationName(service.name);
    m_rows.push_back(Row{m_nextId++, std::move(record), service});
    return count() - 1;
}

std::optional<int> AddDestinationBrowserList::removeService(const DnsSdService &service)
{
    const std::optional<int> row = rowOfService(service);
    if (row)
        m_rows.erase(m_rows.begin() + *row);
    return row;
}

std::optional<int> AddDestinationBrowserList::resolveService(const DnsSdService &service, const QString &serverAddress)
{
    const std::optional<int> row = rowOfService(service);
    if (row)
        m_rows[*row].record->setNbpZone(serverAddress);
    return row;
}

QList<quint64> AddDestinationBrowserList::appendRecords(const QList<DestinationInfo> &records)
{
    QList<quint64> ids;
    for (const DestinationInfo &record : records) {
        ids.append(m_nextId);
        m_rows.push_back(Row{m_nextId++, std::make_shared<DestinationInfo>(record), std::nullopt});
    }
    return ids;
}

std::optional<int> AddDestinationBrowserList::setDeviceType(quint64 rowId, qint32 code)
{
    if (code == 0)
        return std::nullopt;
    const auto found = std::find_if(m_rows.begin(), m_rows.end(), [rowId](const Row &row) { return row.id == rowId; });
    if (found == m_rows.end())
        return std::nullopt;
    const auto bits = static_cast<quint32>(code);
    found->record->setIotType(static_cast<qint32>(bits >> kDeviceTypeShift));
    found->record->setIotSubType(static_cast<qint32>(bits & kSubTypeMask));
    return static_cast<int>(found - m_rows.begin());
}

DestinationInfoPtr AddDestinationBrowserList::recordAt(int row) const
{
    if (row < 0 || row >= count())
        return nullptr;
    return m_rows[row].record;
}

DestinationInfoPtr AddDestinationBrowserList::recordWithId(quint64 rowId) const
{
    const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                    [rowId](const Row &row) { return row.id == rowId; });
    return found == m_rows.cend() ? nullptr : found->record;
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
    if (column.isNull())
        return QVariant::fromValue(record);
    const bool http = record->isHttpType();
    if (column == kNameColumn)
        return http ? record->nbpZone() : record->nbpObject();
    if (column == kTypeColumn) {
        // The launcher names a printer by its product.
        return http || !buildVariant().isLauncher() ? record->httpDestinationName() : lobsuite::iotName(*record);
    }
    if (column == kProtocolColumn)
        return http ? kHttpProtocolText : kAppleTalkProtocolText;
    return {};
}

QList<AddDestinationBrowserList::RowText> AddDestinationBrowserList::rowTexts() const
{
    QList<RowText> texts;
    for (int row = 0; row < count(); ++row)
        texts.append(RowText{objectValue(row, kNameColumn).toString(), objectValue(row, kTypeColumn).toString(),
                             objectValue(row, kProtocolColumn).toString()});
    return texts;
}
