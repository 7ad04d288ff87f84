/*
 * Serves one of the chooser's string lists, picked by m_table, to a Qt view without keeping a
 * copy: counts, texts and titles are read from the controller's state whenever the view asks. A
 * revision number tells whether the list has changed, so reloadIfNeeded() has to run after the
 * controller reloads. In the destination list a drag carries its row index as text, and a drop
 * turns it into a move made by the controller.
 */
#include "Lobwire/ui/ChooserListModel.h"

#include "Common/ui/PartialStringSelection.h"

#include <QMimeData>

// revision() reads m_controller and m_table, so m_revision has to stay declared after both.
ChooserListModel::ChooserListModel(ChooserSheetConroller &controller, ChooserSheetConroller::Table table,
                                   QObject *parent)
    : QAbstractTableModel(parent), m_controller(controller), m_table(table), m_revision(revision())
{}

// Table::None is answered with the destinations, as in revision(), so there is a list to refer to
// in each case. The reference points into the controller's state and should not be kept across a
// change of it.
const QStringList &ChooserListModel::rows() const
{
    const ChooserSheetConroller::WindowState &state = m_controller.windowState();
    switch (m_table) {
    case ChooserSheetConroller::Table::ZoneList: return state.zones;
    case ChooserSheetConroller::Table::ObjectList: return state.nodes;
    case ChooserSheetConroller::Table::DstList:
    case ChooserSheetConroller::Table::None: break;
    }
    return state.destinations;
}

quint64 ChooserListModel::revision() const
{
    const ChooserSheetConroller::WindowState &state = m_controller.windowState();
    switch (m_table) {
    case ChooserSheetConroller::Table::ZoneList: return state.zonesRevision;
    case ChooserSheetConroller::Table::ObjectList: return state.nodesRevision;
    case ChooserSheetConroller::Table::DstList:
    case ChooserSheetConroller::Table::None: break;
    }
    return state.destinationsRevision;
}

// A reset costs the view its selection and current row, so an unchanged revision leaves the view
// alone. The caller has to put the selection back after a reset.
void ChooserListModel::reloadIfNeeded()
{
    if (revision() == m_revision)
        return;
    beginResetModel();
    m_revision = revision();
    endResetModel();
}

// The list is flat: a valid parent is itself a row, and rows have no children.
int ChooserListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows().size());
}

int ChooserListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ChooserListModel::data(const QModelIndex &index, int role) const
{
    // The rows are read live, so an index made before the list became shorter can lie past its
    // end; it gets an empty answer.
    if (!index.isValid() || index.row() >= rows().size() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return rows().at(index.row());
}

QVariant ChooserListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section != 0)
        return {};
    const ChooserSheetConroller::WindowState &state = m_controller.windowState();
    const bool zones = m_table == ChooserSheetConroller::Table::ZoneList;
    // The node list and the destination list share one identifier; only the zone list has its own.
    if (role == kColumnIdentifierRole)
        return zones ? ChooserSheetConroller::kZoneColumn : ChooserSheetConroller::kObjectColumn;
    if (role != Qt::DisplayRole)
        return {};
    switch (m_table) {
    case ChooserSheetConroller::Table::ZoneList: return state.zoneColumnTitle;
    case ChooserSheetConroller::Table::ObjectList: return state.printerColumnTitle;
    case ChooserSheetConroller::Table::DstList:
    case ChooserSheetConroller::Table::None: break;
    }
    return state.destinationColumnTitle;
}

Qt::ItemFlags ChooserListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) // drops land between rows, never on one
        return isDestinationList() ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (isDestinationList())
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

Qt::DropActions ChooserListModel::supportedDragActions() const
{
    return isDestinationList() ? Qt::MoveAction : Qt::IgnoreAction;
}

Qt::DropActions ChooserListModel::supportedDropActions() const
{
    return supportedDragActions();
}

QStringList ChooserListModel::mimeTypes() const
{
    return {kRowMimeType};
}

// Several indexes of one row count as that row. Without data the view starts no drag; otherwise
// the caller takes ownership of the object.
QMimeData *ChooserListModel::mimeData(const QModelIndexList &indexes) const
{
    QList<int> dragged;
    for (const QModelIndex &index : indexes) {
        if (index.isValid() && !dragged.contains(index.row()))
            dragged << index.row();
    }
    if (!isDestinationList() || dragged.size() != 1)
        return nullptr; // one row at a time
    auto *data = new QMimeData;
    data->setData(kRowMimeType, QByteArray::number(dragged.front()));
    return data;
}

int ChooserListModel::draggedRow(const QMimeData *data)
{
    if (!data || !data->hasFormat(kRowMimeType))
        return -1;
    bool ok = false;
    const int row = data->data(kRowMimeType).toInt(&ok);
    return ok ? row : -1;
}

bool ChooserListModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                       const QModelIndex &parent) const
{
    Q_UNUSED(column);
    if (!isDestinationList() || action != Qt::MoveAction || parent.isValid() || draggedRow(data) < 0)
        return false;
    // Qt passes row -1 for a drop that is not between two rows, which is taken as the end: in a
    // list of 4 rows it becomes 4.
    return m_controller.validateDrop(row < 0 ? rowCount() : row);
}

// The target is the gap above a row, counted with the dragged row still in place: row 0 of 3
// dropped at the end gives moveRow(0, 3). After a move the view may ask this model to remove the
// dragged row; removeRows() is not overridden and its default removes nothing, so the moved row
// stays.
bool ChooserListModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                    const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    return m_controller.moveRow(draggedRow(data), row < 0 ? rowCount() : row);
}
