/*
 * Implements type-ahead for a table: it resolves the column, scans it from the top for a matching
 * row, asks the caller's veto, then moves selection, current index and view together. The
 * selection is not touched here until a match is found and allowed.
 */
#include "Common/ui/PartialStringSelection.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QTableView>

namespace {

// A column that has an identifier under the role is matched by it alone; its header text is then
// ignored.
int columnWithIdentifier(const QAbstractItemModel *model, const QString &identifier)
{
    for (int column = 0; column < model->columnCount(); ++column) {
        const QVariant id = model->headerData(column, Qt::Horizontal, kColumnIdentifierRole);
        if (id.isValid() ? id.toString() == identifier
                         : model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() == identifier)
            return column;
    }
    return -1;
}

} // namespace

bool selectRowWithPartialString(QTableView *table, const QString &partial, const QString &columnIdentifier,
                                const std::function<bool(QTableView *)> &selectionShouldChange)
{
    if (!table || !table->model())
        return false;
    const QAbstractItemModel *model = table->model();
    const int column = columnWithIdentifier(model, columnIdentifier);
    if (column < 0)
        return false;

    int match = -1;
    // With "be" typed over "Alpha", "Beta", "Berlin", the scan stops at row 1.
    for (int row = 0; row < model->rowCount() && match < 0; ++row) {
        const QVariant value = model->data(model->index(row, column), Qt::DisplayRole);
        // Cells without a value are passed over, so an empty partial picks the first row that has
        // one.
        if (!value.isValid())
            continue;
        const QString text = value.toString();
        if (text.size() >= partial.size() && text.startsWith(partial, Qt::CaseInsensitive))
            match = row;
    }
    if (match < 0)
        return false;
    if (selectionShouldChange && !selectionShouldChange(table))
        return false;

    const QModelIndex index = model->index(match, column);
    if (QItemSelectionModel *selection = table->selectionModel()) {
        selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // NoUpdate moves the current index without disturbing the row just selected.
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    table->scrollTo(index);
    return true;
}
