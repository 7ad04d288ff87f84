#pragma once
// The print-order table's rows and what the table asks of them: one row per
// document with its name, modification time, kind, size and folder, in print
// order. It is the table's model (data source) and carries the internal drag of
// rows: a drag puts the dragged row numbers on the clipboard under our own type,
// together with a token of this table, and a drop between rows moves them there
// as one block.

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

/// One document of the print order. The values are read in the order below; the
/// first that cannot be read leaves it and all later ones empty.
struct PrintOrderItem
{
    QString filePath;
    QString fileName;                    ///< display name
    std::optional<QDateTime> updateTime; ///< modification time
    std::optional<QString> fileType;     ///< the kind of document, as the desktop describes it
    std::optional<qint64> fileSize;      ///< bytes
    std::optional<QString> folderPath;   ///< the path without its last component
};

class PrintOrderTableDelegate : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column : int {
        FileNameColumn,
        UpdateTimeColumn,
        FileTypeColumn,
        FileSizeColumn,
        FolderPathColumn,
        ColumnCount
    };

    /// The clipboard type of a row drag.
    static constexpr const char *kRowsMimeType = "application/x-lobpress-print-order-rows";

    /// The column identifiers: "fileName", "updateTime", "fileType", "fileSize", "folderPath".
    static const QStringList &columnIdentifiers();
    /// The items of the paths, in their order.
    static QList<PrintOrderItem> filePathArrayToItemsArray(const QStringList &paths);
    static PrintOrderItem itemForPath(const QString &path);
    /// A cell's text: the long date with the short time in the user's locale for the
    /// modification time, the byte count for the size; empty for a missing value.
    static QString cellText(const PrintOrderItem &item, int column);

    /// An icon (a QIcon in a QVariant) for a path; the view gives one, the model
    /// stays free of the widget layer.
    using IconProvider = std::function<QVariant(const QString &path)>;

    explicit PrintOrderTableDelegate(QObject *parent = nullptr);

    const QList<PrintOrderItem> &items() const { return m_items; }
    QStringList filePaths() const;
    /// Replaces all rows.
    void setItems(QList<PrintOrderItem> items);
    void appendItems(const QList<PrintOrderItem> &items);
    /// Rows a and b change places (both must exist).
    void swapRows(int a, int b);
    /// Removes the rows, highest first; rows out of range are skipped.
    void removeRowList(QList<int> rows);

    /// The header titles, in column order.
    void setColumnTitles(const QStringList &titles);
    void setIconProvider(IconProvider provider) { m_iconProvider = std::move(provider); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    /// Sorts the rows in place (stable, so an earlier sort orders equal values);
    /// the sorted order is the new print order. Missing values sort first.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    /// A drop between rows (no parent) of rows dragged from this very table.
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    /// Moves the dragged rows as one block to the drop row, in their former order,
    /// and announces the block through rowsDropped(). The move is whole here: after
    /// a move drag the table asks the model to remove the dragged rows as well, so
    /// removeRows() and setData() must stay the base class's (which do nothing).
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

signals:
    /// A drop moved `count` rows to start at `first`.
    void rowsDropped(int first, int count);

private:
    /// The dragged rows of a clipboard, sorted and unique; nullopt when the
    /// clipboard does not hold a drag of this table or names a row that is gone.
    std::optional<QList<int>> draggedRows(const QMimeData *data) const;

    QList<PrintOrderItem> m_items;
    QStringList m_columnTitles;
    IconProvider m_iconProvider;
    quint64 m_dragToken; // tells our drags from another table's or another process's
};
