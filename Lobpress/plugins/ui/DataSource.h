#pragma once
// The option window's tab tree: the model of the outline shown beside the tab view
// in the tree view style, and what the outline's selection does. The top level
// lists the tab view's tabs (one per pane); a pane holding a tab view of its own has
// that tab view's tabs as children, and so on (TabViewItem). Selecting a row
// selects the matching tab at every level, so the outline drives the tab view.
// Main thread only.
//
// The tab view is found beside the outline: the last direct child of class
// QTabWidget of the outline's parent widget (the outline placed right beside the
// tab view) or, when that has none, of its grandparent (the outline inside a tree
// area that sits beside the tab view, as in the option window).
//
// While the window is still being built the tree is empty: the first rows are read
// at the next pass of the event loop after the model is made, and again whenever
// reloadData() is called, the outline is moved to another parent or the tab view
// gains or loses a page. The nodes of a load stay until the next load, so asking for
// a node's children flips its tab views once per load and puts every selection back.

#include "Lobpress/plugins/ui/TabViewItem.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QTabWidget>
#include <QTreeView>

class QItemSelection;

namespace lobpress::plugins {

class DataSource : public QAbstractItemModel
{
    Q_OBJECT

public:
    /// The text of a row without a node.
    static inline const QString kUnknownItemText = QStringLiteral("item Unknown");

    /// Becomes the outline's model (single selection) and follows its selection.
    explicit DataSource(QTreeView *outline);
    ~DataSource() override;

    /// Finds the tab view again and rebuilds the rows from its tabs.
    Q_INVOKABLE void reloadData();
    /// The tab view found at the last load; null when there was none.
    QTabWidget *tabView() const { return m_tabView; }
    /// The node of a row; null for the root or an index of another model.
    TabViewItem *itemForIndex(const QModelIndex &index) const;
    /// The row of a node shown by this model; invalid for null.
    QModelIndex indexForItem(const TabViewItem *item) const;
    /// What selecting the row of `item` does: its tabs, then its main child's.
    bool shouldSelectItem(TabViewItem *item);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Looks for the tab view beside the outline (see above).
    QTabWidget *findTabView() const;
    void scheduleReload();
    void watchTabView();
    void selectionChanged(const QItemSelection &selected);

    QPointer<QTreeView> m_outline;
    QPointer<QTabWidget> m_tabView;
    /// The page stack of the tab view, watched for pages coming and going.
    QPointer<QObject> m_watchedPages;
    TabViewItem::Children m_topLevel;
    bool m_reloadScheduled = false;
};

} // namespace lobpress::plugins
