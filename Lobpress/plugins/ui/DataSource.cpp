/*
 * Keeps an outline in step with the tabs of a nearby tab view, as an item model over a tree of tab
 * nodes. The constructor ties the model to the outline and queues a first load; the event filter
 * and the page stack's removal signal queue later ones, and a load drops the old nodes and reads
 * the tabs again. A model index carries a raw pointer to its node, so it is good only until the
 * next load. Control runs the other way when a row is selected: its node then selects the real
 * tabs.
 */
#include "Lobpress/plugins/ui/DataSource.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeView>

namespace lobpress::plugins {

namespace {

/// How far up from the outline the tab view is looked for: its parent (the outline
/// right beside the tab view), then its grandparent (the outline in a tree area).
constexpr int kTabViewSearchLevels = 2;

} // namespace

DataSource::DataSource(QTreeView *outline) : QAbstractItemModel(outline), m_outline(outline)
{
    // The model must be set first: the view makes a new selection model for it, and a connection
    // to the earlier one would not hear of selections made here.
    outline->setModel(this);
    outline->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(outline->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected) { selectionChanged(selected); });
    outline->installEventFilter(this);
    // The window is usually still being built now: read its tabs once it is.
    scheduleReload();
}

DataSource::~DataSource() = default;

QTabWidget *DataSource::findTabView() const
{
    if (!m_outline)
        return nullptr;
    QWidget *container = m_outline->parentWidget();
    for (int level = 0; container && level < kTabViewSearchLevels; ++level, container = container->parentWidget()) {
        const QObjectList &children = container->children();
        // Children stand in the order they were added or raised, so walking backwards meets the
        // last tab view first.
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            if (auto *tabView = qobject_cast<QTabWidget *>(*it))
                return tabView;
        }
    }
    return nullptr;
}

void DataSource::reloadData()
{
    // Cleared before the tabs are read, so a change seen while this load runs can queue another
    // load instead of being dropped.
    m_reloadScheduled = false;
    beginResetModel();
    // The old nodes go inside the reset, because until it begins a view may still use indexes that
    // point to them.
    m_topLevel.clear();
    m_tabView = findTabView();
    if (m_tabView) {
        for (int tab = 0; tab < m_tabView->count(); ++tab)
            m_topLevel.push_back(TabViewItem::setTabViewItem(m_tabView, tab));
    }
    watchTabView();
    endResetModel();
}

void DataSource::scheduleReload()
{
    // One load serves a burst of changes: when five pages are added in a row, the first queues the
    // load and the others return here.
    if (m_reloadScheduled)
        return;
    m_reloadScheduled = true;
    QMetaObject::invokeMethod(this, &DataSource::reloadData, Qt::QueuedConnection);
}

void DataSource::watchTabView()
{
    QObject *pages = m_tabView ? m_tabView->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly)
                               : nullptr;
    // The guarded pointer turns null when the old stack is destroyed, so a deleted stack is not
    // mistaken for the one found now.
    if (pages == m_watchedPages)
        return;
    if (m_watchedPages) {
        m_watchedPages->removeEventFilter(this);
        disconnect(m_watchedPages, nullptr, this, nullptr);
    }
    m_watchedPages = pages;
    if (auto *stack = qobject_cast<QStackedWidget *>(pages)) {
        // A page added arrives as a child of the stack; a tab removed stays its child.
        stack->installEventFilter(this);
        connect(stack, &QStackedWidget::widgetRemoved, this, &DataSource::scheduleReload);
    }
}

bool DataSource::eventFilter(QObject *watched, QEvent *event)
{
    const bool moved = watched == m_outline && event->type() == QEvent::ParentChange;
    const bool pagesChanged = watched == m_watchedPages
                              && (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved);
    if (moved || pagesChanged)
        scheduleReload();
    // The event is only observed; handing it to the base class lets it go on to its widget.
    return QAbstractItemModel::eventFilter(watched, event);
}

void DataSource::selectionChanged(const QItemSelection &selected)
{
    // Only newly selected rows arrive here, so clearing the selection leaves the tabs as they are.
    for (const QModelIndex &row : selected.indexes())
        shouldSelectItem(itemForIndex(row));
}

bool DataSource::shouldSelectItem(TabViewItem *item)
{
    if (!item)
        return true;
    // The main child is known once the children were asked for.
    item->numberOfChildren();
    // The row's own tab comes before its main child's, so the selection runs from the outer level
    // inwards.
    item->selectme();
    if (TabViewItem *main = item->child_main())
        main->selectme();
    return true;
}

TabViewItem *DataSource::itemForIndex(const QModelIndex &index) const
{
    // Null covers both the root and a foreign index; callers that must tell them apart ask
    // isValid() as well.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<TabViewItem *>(index.internalPointer());
}

QModelIndex DataSource::indexForItem(const TabViewItem *item) const
{
    if (!item)
        return QModelIndex();
    if (TabViewItem *parentItem = item->parent()) {
        // The row is found by searching the siblings, so the cost grows with their number.
        for (int row = 0; row < parentItem->numberOfChildren(); ++row) {
            if (parentItem->childAtIndex(row) == item)
                return createIndex(row, 0, const_cast<TabViewItem *>(item));
        }
        return QModelIndex();
    }
    for (std::size_t row = 0; row < m_topLevel.size(); ++row) {
        if (m_topLevel[row].get() == item)
            return createIndex(int(row), 0, const_cast<TabViewItem *>(item));
    }
    return QModelIndex();
}

QModelIndex DataSource::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column != 0)
        return QModelIndex();
    if (TabViewItem *parentItem = itemForIndex(parent)) {
        TabViewItem *child = parentItem->childAtIndex(row);
        return child ? createIndex(row, 0, child) : QModelIndex();
    }
    if (parent.isValid() || std::size_t(row) >= m_topLevel.size())
        return QModelIndex();
    return createIndex(row, 0, m_topLevel[std::size_t(row)].get());
}

QModelIndex DataSource::parent(const QModelIndex &child) const
{
    const TabViewItem *item = itemForIndex(child);
    // A top node has no parent, so indexForItem gets null and answers the invalid index, which
    // stands for the root.
    return item ? indexForItem(item->parent()) : QModelIndex();
}

int DataSource::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    if (TabViewItem *item = itemForIndex(parent))
        return std::max(item->numberOfChildren(), 0);
    return parent.isValid() ? 0 : int(m_topLevel.size());
}

int DataSource::columnCount(const QModelIndex &) const
{
    return 1;
}

bool DataSource::hasChildren(const QModelIndex &parent) const
{
    if (TabViewItem *item = itemForIndex(parent))
        return item->numberOfChildren() != TabViewItem::kNoChildren;
    return !parent.isValid() && !m_topLevel.empty();
}

QVariant DataSource::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    const TabViewItem *item = itemForIndex(index);
    return item ? item->displayName() : kUnknownItemText;
}

Qt::ItemFlags DataSource::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace lobpress::plugins
