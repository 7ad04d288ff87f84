// The destination chooser's AppleTalk mode: a zone's lookup, the poll that
// collects its printers, and the Add that copies printers into the AppleTalk list.

#include "Lobwire/ChooserSheetConroller.h"

#include "Common/Alerts.h"
#include "Common/AppPreference.h"
#include "Lobwire/ChooserZoneLookup.h"
#include "platform/Alert.h"
#include "platform/Exception.h"

#include <algorithm>
#include <exception>

void ChooserSheetConroller::_selectionDidChangeInZoneList(int row)
{
    if (row < 0 || row >= _zones.size())
        return;
    _updateButtonsEnableState(Table::ZoneList);
    const QStringList types = m_nbpTypes ? *m_nbpTypes
                                         : QStringList{AppPreference::sharedInstance().nbpTypeWithAppName()};
    if (m_lookup->start(_zones.at(row), types)) {
        _selectedZone = row;
        m_state.progressRunning = true;
    }
    emit changed();
}

void ChooserSheetConroller::_timerFireMethod()
{
    if (_selectedZone < 0 || _selectedZone >= _zones.size())
        return;
    const std::optional<QList<DestinationInfoPtr>> found = m_lookup->takeResult(_zones.at(_selectedZone));
    if (!found)
        return;
    _nodes = *found;
    reloadNodes();
    m_state.progressRunning = false;
    emit changed();
}

void ChooserSheetConroller::addToDstList()
{
    QList<int> rows = m_state.nodeSelection;
    std::sort(rows.begin(), rows.end());
    const int zoneRow = selectedRowOf(m_state.zoneSelection);
    try {
        for (int row : std::as_const(rows)) {
            const DestinationInfoPtr node = _nodes.value(row);
            if (!node)
                continue;
            if (!node->isHttpType()) {
                // Without a chosen zone the printer keeps the zone it was found in.
                const QString zone = zoneRow >= 0 && zoneRow < _zones.size() ? _zones.at(zoneRow) : node->nbpZone();
                ChooserZoneLookup::fillNodeDetails(*node, zone);
            }
            if (containsTuple(node)) {
                platform::beep();
                continue;
            }
            currentList().append(node->copy());
            currentListChanged();
            reloadDestinations();
        }
    } catch (const platform::Exception &exception) {
        ExceptionAlert(exception);
    } catch (const std::exception &exception) {
        ExceptionAlert(exception);
    }
    emit changed();
}

void ChooserSheetConroller::_addToDstListWithDoubleAction()
{
    if (m_state.addEnabled)
        addToDstList();
}
