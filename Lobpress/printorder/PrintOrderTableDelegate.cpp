/*
 * Keeps the print order as a flat list of items and serves it to Qt views as a table model. The
 * file system is read when an item is made; cells and sorting then work from the stored values, so
 * a later change on disk does not show by itself. Changes to the list are announced through the
 * matching model signals, because views and selections hold indexes into it. A row drag carries
 * row numbers, not documents: mimeData() writes them behind the process id and this model's token,
 * draggedRows() checks them against the current rows, and dropMimeData() moves the rows and
 * reports where they landed.
 */
#include "Lobpress/printorder/PrintOrderTableDelegate.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QMimeData>
#include <QMimeDatabase>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace {

/// The most rows a drag may name: more than any print order holds, few enough
/// that a forged clipboard cannot make us read much.
constexpr qint32 kMaxDraggedRows = 1'000'000;

QString dateTimeText(const QDateTime &time)
{
    const QLocale locale;
    return locale.toString(time.date(), QLocale::LongFormat) + QLatin1Char(' ')
           + locale.toString(time.time(), QLocale::ShortFormat);
}

/// The sort key comparison of one column; a missing value is lower than any value.
template <class T> int compareOptional(const std::optional<T> &a, const std::optional<T> &b)
{
    // With a value missing, presence alone decides: missing against present gives 0 - 1 = -1, and
    // two missing values give 0. Past this test both optionals hold a value, so they can be
    // dereferenced.
    if (!a || !b)
        return int(bool(a)) - int(bool(b));
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

// Negative, zero or positive, as a sorts before, level with or after b. An unknown column makes
// all rows equal, which under the stable sort leaves the order alone.
int compareItems(const PrintOrderItem &a, const PrintOrderItem &b, int column)
{
    switch (column) {
    case PrintOrderTableDelegate::FileNameColumn: return QString::localeAwareCompare(a.fileName, b.fileName);
    case PrintOrderTableDelegate::UpdateTimeColumn: return compareOptional(a.updateTime, b.updateTime);
    case PrintOrderTableDelegate::FileTypeColumn:
        // Locale rules need two strings; the fallback is reached only when at least one is
        // missing, so it never compares the texts by character code.
        if (a.fileType && b.fileType)
            return QString::localeAwareCompare(*a.fileType, *b.fileType);
        return compareOptional(a.fileType, b.fileType);
    // Compared as numbers, not as cell text, so 9 bytes sort before 10.
    case PrintOrderTableDelegate::FileSizeColumn: return compareOptional(a.fileSize, b.fileSize);
    case PrintOrderTableDelegate::FolderPathColumn:
        if (a.folderPath && b.folderPath)
            return QString::localeAwareCompare(*a.folderPath, *b.folderPath);
        return compareOptional(a.folderPath, b.folderPath);
    default: return 0;
    }
}

} // namespace

const QStringList &PrintOrderTableDelegate::columnIdentifiers()
{
    // The order must match the Column enum, because headerData() looks an identifier up by its
    // section number.
    static const QStringList identifiers{QStringLiteral("fileName"), QStringLiteral("updateTime"),
                                         QStringLiteral("fileType"), QStringLiteral("fileSize"),
                                         QStringLiteral("folderPath")};
    return identifiers;
}

PrintOrderItem PrintOrderTableDelegate::itemForPath(const QString &path)
{
    PrintOrderItem item;
    // Path and name are set before the file is looked at, so a path that does not exist still gets
    // a row and still comes back from filePaths().
    item.filePath = path;
    const QFileInfo info(path);
    item.fileName = info.fileName();
    if (!info.exists())
        return item; // no attributes: the later values stay empty
    const QDateTime modified = info.lastModified();
    // Stopping here leaves type, size and folder empty too, even if they could be read.
    if (!modified.isValid())
        return item;
    item.updateTime = modified;
    static const QMimeDatabase mimeDatabase;
    const QMimeType type = mimeDatabase.mimeTypeForFile(info);
    // A type without a description shows its MIME name instead, such as "application/pdf".
    item.fileType = type.comment().isEmpty() ? type.name() : type.comment();
    item.fileSize = info.size();
    item.folderPath = info.path();
    return item;
}

QList<PrintOrderItem> PrintOrderTableDelegate::filePathArrayToItemsArray(const QStringList &paths)
{
    QList<PrintOrderItem> items;
    items.reserve(paths.size());
    for (const QString &path : paths)
        items.append(itemForPath(path));
    return items;
}

QString PrintOrderTableDelegate::cellText(const PrintOrderItem &item, int column)
{
    switch (column) {
    case FileNameColumn: return item.fileName;
    case UpdateTimeColumn: return item.updateTime ? dateTimeText(*item.updateTime) : QString();
    case FileTypeColumn: return item.fileType.value_or(QString());
    case FileSizeColumn: return item.fileSize ? QString::number(*item.fileSize) : QString();
    case FolderPathColumn: return item.folderPath.value_or(QString());
    default: return QString();
    }
}

// The titles start out as the plain identifiers, so the header has text before setColumnTitles()
// is called. The token is drawn once per model and is what draggedRows() compares.
PrintOrderTableDelegate::PrintOrderTableDelegate(QObject *parent)
    : QAbstractTableModel(parent),
      m_columnTitles(columnIdentifiers()),
      m_dragToken(QRandomGenerator::global()->generate64())
{}

QStringList PrintOrderTableDelegate::filePaths() const
{
    QStringList paths;
    paths.reserve(m_items.size());
    for (const PrintOrderItem &item : m_items)
        paths.append(item.filePath);
    return paths;
}

void PrintOrderTableDelegate::setItems(QList<PrintOrderItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

void PrintOrderTableDelegate::appendItems(const QList<PrintOrderItem> &items)
{
    // Without this return, three rows and no new items would announce the range 3 to 2, which is
    // not a valid insertion.
    if (items.isEmpty())
        return;
    // Both ends are inclusive: two items added to three rows are announced as rows 3 to 4.
    beginInsertRows(QModelIndex(), int(m_items.size()), int(m_items.size() + items.size() - 1));
    m_items.append(items);
    endInsertRows();
}

void PrintOrderTableDelegate::swapRows(int a, int b)
{
    if (a == b || a < 0 || b < 0 || a >= m_items.size() || b >= m_items.size())
        return;
    const int low = std::min(a, b);
    // Moving the lower row below the higher one swaps two neighbours; for rows
    // further apart the views simply see both rows change.
    if (std::abs(a - b) == 1) {
        // Qt counts the destination as the row to insert before, numbered as before the move. To
        // swap rows 4 and 5, row 4 goes in front of row 6; a destination of 5 would mean no move,
        // and beginMoveRows() rejects it.
        beginMoveRows(QModelIndex(), low, low, QModelIndex(), low + 2);
        m_items.swapItemsAt(a, b);
        endMoveRows();
        return;
    }
    // Persistent indexes keep their row numbers on this path, so a selection stays on the row
    // instead of following the document as it does for neighbours.
    m_items.swapItemsAt(a, b);
    emit dataChanged(index(a, 0), index(a, ColumnCount - 1));
    emit dataChanged(index(b, 0), index(b, ColumnCount - 1));
}

void PrintOrderTableDelegate::removeRowList(QList<int> rows)
{
    // Going from the highest row down keeps the remaining numbers valid: for rows 1 and 3,
    // removing 1 first would leave the old row 3 at 2. Sorting also brings duplicates together for
    // unique(); a repeated number would otherwise remove a second document.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int row : rows) {
        if (row < 0 || row >= m_items.size())
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_items.removeAt(row);
        endRemoveRows();
    }
}

void PrintOrderTableDelegate::setColumnTitles(const QStringList &titles)
{
    m_columnTitles = titles;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int PrintOrderTableDelegate::rowCount(const QModelIndex &parent) const
{
    // Cells have no children, so only the root reports rows.
    return parent.isValid() ? 0 : int(m_items.size());
}

int PrintOrderTableDelegate::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PrintOrderTableDelegate::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return QVariant();
    const PrintOrderItem &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return cellText(item, index.column());
    case Qt::DecorationRole:
        if (index.column() == FileNameColumn && m_iconProvider)
            return m_iconProvider(item.filePath);
        return QVariant();
    case Qt::TextAlignmentRole:
        if (index.column() == FileSizeColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default: return QVariant();
    }
}

QVariant PrintOrderTableDelegate::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    // value() gives an empty title when fewer titles than columns were set, where at() would be
    // out of range.
    if (role == Qt::DisplayRole)
        return m_columnTitles.value(section);
    // The identifier does not depend on the titles set, so a column can be recognised whatever its
    // header says.
    if (role == Qt::UserRole)
        return columnIdentifiers().at(section);
    return QVariant();
}

Qt::ItemFlags PrintOrderTableDelegate::flags(const QModelIndex &index) const
{
    // Rows are drag sources; only the gaps between rows (the root) take drops.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
}

void PrintOrderTableDelegate::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    // Emitted before the persistent indexes are read, since a view may create some in answer to
    // this signal, and those must be carried over as well.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<int> rowOrder(m_items.size());
    std::iota(rowOrder.begin(), rowOrder.end(), 0);
    // Row numbers are sorted rather than items, so that each row's old and new place are both
    // known. Descending order flips the test instead of reversing the result, which keeps equal
    // rows in their former order in both directions.
    std::stable_sort(rowOrder.begin(), rowOrder.end(), [&](int a, int b) {
        const int c = compareItems(m_items.at(a), m_items.at(b), column);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QList<PrintOrderItem> sorted;
    sorted.reserve(m_items.size());
    // The inverse of rowOrder, from old row to new. Sizes 30, 10, 20 sorted ascending give
    // rowOrder {1, 2, 0} and newRowOf {2, 0, 1}: the old row 0 is now row 2.
    QList<int> newRowOf(m_items.size());
    for (int newRow = 0; newRow < rowOrder.size(); ++newRow) {
        sorted.append(m_items.at(rowOrder.at(newRow)));
        newRowOf[rowOrder.at(newRow)] = newRow;
    }
    m_items = std::move(sorted);
    // The selection follows its documents to their new rows.
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &old : before)
        after.append(index(newRowOf.at(old.row()), old.column()));
    // The two lists are matched by position, so after must keep the order of before.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QStringList PrintOrderTableDelegate::mimeTypes() const
{
    return {QString::fromLatin1(kRowsMimeType)};
}

// Views pass one index per selected cell, so a fully selected row arrives once for each column and
// is reduced to a single number here. The caller owns the returned object.
QMimeData *PrintOrderTableDelegate::mimeData(const QModelIndexList &indexes) const
{
    QList<int> rows;
    for (const QModelIndex &index : indexes) {
        if (index.isValid() && index.model() == this)
            rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    // draggedRows() reads these fields back in the same order and with the same widths, so the two
    // must be changed together.
    stream << QCoreApplication::applicationPid() << m_dragToken << qint32(rows.size());
    for (const int row : rows)
        stream << qint32(row);
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(kRowsMimeType), payload);
    return data;
}

Qt::DropActions PrintOrderTableDelegate::supportedDragActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions PrintOrderTableDelegate::supportedDropActions() const
{
    return Qt::MoveAction;
}

std::optional<QList<int>> PrintOrderTableDelegate::draggedRows(const QMimeData *data) const
{
    if (!data || !data->hasFormat(QString::fromLatin1(kRowsMimeType)))
        return std::nullopt;
    QDataStream stream(data->data(QString::fromLatin1(kRowsMimeType)));
    qint64 pid = 0;
    quint64 token = 0;
    qint32 count = 0;
    stream >> pid >> token >> count;
    // A payload that ends early sets the stream's status, so one test covers all three reads.
    // Bounding count by the table's size also bounds the reserve() below, and an empty table
    // accepts no drag.
    if (stream.status() != QDataStream::Ok || pid != QCoreApplication::applicationPid() || token != m_dragToken
        || count <= 0 || count > kMaxDraggedRows || count > m_items.size())
        return std::nullopt;
    QList<int> rows;
    rows.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        qint32 row = -1;
        stream >> row;
        // One row number outside the present table refuses the whole drag instead of moving the
        // rest.
        if (stream.status() != QDataStream::Ok || row < 0 || row >= m_items.size())
            return std::nullopt;
        rows.append(row);
    }
    if (!stream.atEnd())
        return std::nullopt;
    std::sort(rows.begin(), rows.end());
    // dropMimeData() needs ascending, unique rows: it removes them from the back, and a repeated
    // one would take out a wrong document.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool PrintOrderTableDelegate::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                              const QModelIndex &parent) const
{
    Q_UNUSED(column);
    // A drop onto a row is refused; between rows (or below the last) it moves.
    if (parent.isValid() || action != Qt::MoveAction || row > m_items.size())
        return false;
    return draggedRows(data).has_value();
}

bool PrintOrderTableDelegate::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                           const QModelIndex &parent)
{
    // Checking again here is what makes the dereference of draggedRows() below valid.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const QList<int> rows = *draggedRows(data);
    const int dropRow = row < 0 ? int(m_items.size()) : row;
    // Dragged rows above the gap leave before the block goes in, so the gap moves up by their
    // number. With A B C D E, dragging rows 1 and 3 to gap 4 gives below = 2 and first = 2: A C E
    // remains, and inserting at 2 gives A C B D E.
    const int below = int(std::count_if(rows.begin(), rows.end(), [&](int r) { return r < dropRow; }));
    const int first = dropRow - below;

    beginResetModel();
    QList<PrintOrderItem> block;
    // The items are copied out before any removal, while the row numbers still fit the list.
    block.reserve(rows.size());
    for (const int r : rows)
        block.append(m_items.at(r));
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        m_items.removeAt(*it);
    for (int i = 0; i < block.size(); ++i)
        m_items.insert(first + i, block.at(i));
    endResetModel();
    // Sent after the reset has ended, so that a receiver can build indexes for the moved rows; the
    // reset itself drops the selection.
    emit rowsDropped(first, int(block.size()));
    return true;
}
