#pragma once
// One table of the destination chooser as an item model over the controller's
// state: one column with its identifier ("zone" or "object") and title. The
// destination list's model also carries the drag of one row and maps a drop
// above a row onto the controller's move; it never removes rows itself.

#include "Lobwire/ChooserSheetConroller.h"

#include <QAbstractTableModel>

class ChooserListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    /// The drag's format: the dragged row's index, as decimal text.
    static inline const QString kRowMimeType = QStringLiteral("application/x-lobpress-chooser-row");

    ChooserListModel(ChooserSheetConroller &controller, ChooserSheetConroller::Table table, QObject *parent = nullptr);

    /// Resets the model when the controller's table has reloaded since the last call.
    void reloadIfNeeded();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

private:
    const QStringList &rows() const;
    quint64 revision() const;
    bool isDestinationList() const { return m_table == ChooserSheetConroller::Table::DstList; }
    /// The dragged row of the data; -1 when it carries none.
    static int draggedRow(const QMimeData *data);

    ChooserSheetConroller &m_controller;
    ChooserSheetConroller::Table m_table;
    quint64 m_revision = 0;
};
