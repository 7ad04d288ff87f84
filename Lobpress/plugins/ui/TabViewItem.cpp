/*
 * Presents nested tab widgets as a tree of titles and brings the tab of a chosen node to the
 * front. A node remembers its tab widget and its tab's text, and finds the tab again by that text.
 * To learn its children it selects its tab, looks for a tab widget directly on that page, and then
 * puts the earlier selection back. The result is cached for numberOfChildren and childAtIndex
 * until children() is called again, which rebuilds it and destroys the old child nodes.
 */
#include "Lobpress/plugins/ui/TabViewItem.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVariant>

namespace lobpress::plugins {

TabViewItem::TabViewItem(const QString &tabLabel, TabViewItem *parent) : m_titlename(tabLabel), m_parent(parent) {}

std::unique_ptr<TabViewItem> TabViewItem::setTabViewItem(QTabWidget *tabView, int index)
{
    auto node = std::make_unique<TabViewItem>(tabView ? tabView->tabText(index) : QString(), nullptr);
    node->setTabView(tabView);
    return node;
}

// The hidden and leaf flags, the subtitle and the cached children are not carried over. The main
// child pointer is, and it still points into the original's children.
std::unique_ptr<TabViewItem> TabViewItem::copy() const
{
    auto node = std::make_unique<TabViewItem>(m_titlename, m_parent);
    node->setTabView(m_tabview);
    node->setIndex(m_myIndex);
    node->setChild_main(m_childMain);
    return node;
}

QString TabViewItem::tabIdentifier(const QTabWidget *tabView, int index)
{
    const QWidget *page = tabView ? tabView->widget(index) : nullptr;
    if (!page)
        return QString();
    const QVariant identifier = page->property(kTabIdentifierProperty);
    return identifier.isValid() ? identifier.toString() : page->objectName();
}

QTabWidget *TabViewItem::innerTabView(const QWidget *page)
{
    if (!page)
        return nullptr;
    // Only direct children are searched, last to first, so the last unmarked tab widget on the
    // page wins.
    const QObjectList &children = page->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto *tabView = qobject_cast<QTabWidget *>(*it);
        if (tabView && !tabView->property(kTabTreeLeafProperty).toBool())
            return tabView;
    }
    return nullptr;
}

void TabViewItem::setTablessStyle(QTabWidget *tabView)
{
    tabView->tabBar()->hide();
    tabView->setDocumentMode(true);
}

const TabViewItem::Children *TabViewItem::children()
{
    // Cleared first because it points into the children that the next step destroys.
    m_childMain = nullptr;
    m_children.emplace(computeChildren());
    if (!*m_children)
        return nullptr;
    for (const auto &child : **m_children) {
        // Only the main child is ever hidden.
        if (child->isHidden())
            m_childMain = child.get();
    }
    return &**m_children;
}

// Gives nullopt when there is no inner tab widget, but an empty list when there is one without
// tabs. The search really switches tabs, so slots connected to currentChanged can run.
std::optional<TabViewItem::Children> TabViewItem::computeChildren()
{
    QTabWidget *tabView = m_tabview;
    if (!tabView)
        return std::nullopt;
    // Showing this node's tab makes sure its page is there to be looked into; the
    // selection is put back whatever is found.
    const int remembered = tabView->currentIndex();
    tabBackup();
    selectOwnTab();
    const auto restore = [&] {
        tabRestore();
        if (m_tabview)
            m_tabview->setCurrentIndex(remembered);
    };
    QTabWidget *inner = innerTabView(tabView->currentWidget());
    if (!inner) {
        restore();
        return std::nullopt;
    }
    setTablessStyle(inner);
    Children children;
    for (int tab = 0; tab < inner->count(); ++tab)
        appendChildFor(children, inner, tab);
    restore();
    return children;
}

void TabViewItem::appendChildFor(Children &children, QTabWidget *inner, int tab)
{
    auto node = std::make_unique<TabViewItem>(inner->tabText(tab), this);
    node->setTabView(inner);
    const QString identifier = tabIdentifier(inner, tab);
    if (identifier == kParentMainIdentifier) {
        node->setHidden(true);
        children.push_back(std::move(node));
        return;
    }
    if (identifier != kTabNotSupportIdentifier) {
        children.push_back(std::move(node));
        return;
    }
    // Such a tab is replaced by one leaf per visible inner tab: with inner tabs A and B it yields
    // two leaves with the tab's own title, subtitles A and B, and indexes 1 and 2. Without inner
    // tabs it adds no row.
    const int count = node->numberOfChildren();
    for (int position = 1; position <= count; ++position) {
        auto leaf = node->copy();
        leaf->setIndex(position);
        leaf->setSubTitleName(node->childAtIndex(position - 1)->titleName());
        leaf->setLeafNode(true);
        // The copied pointer would dangle, since node and its children are destroyed on return.
        leaf->setChild_main(nullptr);
        children.push_back(std::move(leaf));
    }
}

int TabViewItem::numberOfChildren()
{
    if (m_isLeafNode)
        return kNoChildren;
    if (!m_children)
        children();
    if (!*m_children)
        return kNoChildren;
    return int(std::count_if((*m_children)->cbegin(), (*m_children)->cend(),
                             [](const auto &child) { return !child->isHidden(); }));
}

TabViewItem *TabViewItem::childAtIndex(int index)
{
    // The count also fills the cache that the loop below reads.
    if (index < 0 || numberOfChildren() <= index)
        return nullptr;
    for (const auto &child : **m_children) {
        if (child->isHidden())
            continue;
        // Counts down over visible children: for index 1 in hidden, A, B, the first is skipped, A
        // lowers it to 0 and B is returned.
        if (index-- == 0)
            return child.get();
    }
    return nullptr;
}

void TabViewItem::selectOwnTab()
{
    // Ancestors go first, because this tab widget sits on a page of the parent's tab.
    if (m_parent)
        m_parent->selectOwnTab();
    QTabWidget *tabView = m_tabview;
    if (!tabView)
        return;
    for (int tab = 0; tab < tabView->count(); ++tab) {
        // The first tab with the title wins; if none matches, the selection stays.
        if (tabView->tabText(tab) == m_titlename) {
            tabView->setCurrentIndex(tab);
            break;
        }
    }
    tabView->update();
}

void TabViewItem::selectme()
{
    selectOwnTab();
    if (m_myIndex <= 0)
        return;
    // A row standing in for one child of its tab shows that child's page.
    const std::optional<Children> children = computeChildren();
    if (!children)
        return;
    qint64 position = 0;
    for (const auto &child : *children) {
        // Positions start at 1 and skip hidden children, matching the indexes given to leaves in
        // appendChildFor.
        if (!child->isHidden() && ++position == m_myIndex) {
            child->selectOwnTab();
            return;
        }
    }
}

void TabViewItem::tabBackup()
{
    m_backupTab.clear();
    m_backupIndex.clear();
    for (const TabViewItem *node = this; node; node = node->m_parent) {
        if (!node->m_tabview)
            continue;
        m_backupTab.emplace_back(node->m_tabview);
        // The page is kept rather than its index, so it is found again even if tabs have moved.
        m_backupIndex.emplace_back(node->m_tabview->currentWidget());
    }
}

void TabViewItem::tabRestore()
{
    for (std::size_t at = 0; at < m_backupTab.size(); ++at) {
        QTabWidget *tabView = m_backupTab[at];
        QWidget *page = m_backupIndex[at];
        if (tabView && page && tabView->indexOf(page) >= 0)
            tabView->setCurrentWidget(page);
    }
}

} // namespace lobpress::plugins
