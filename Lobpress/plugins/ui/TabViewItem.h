#pragma once
// One node of the option window's tab tree: a tab of a tab view, with the tabs of
// the pane's own inner tab view as its children, and so on down. Selecting a node
// selects its tab at every level, so the tree can drive tab views whose tabs are
// hidden. Main thread only.
//
// How the tree reads tab views on Qt:
//   - a tab view is a QTabWidget and a tab item one of its pages; a tab's label is
//     its tabText(), its identifier the page's "tabIdentifier" property, else the
//     page's objectName (the option window sets "tabIdentifier" to the pane name);
//   - the inner tab view of a tab is the last direct child QTabWidget of the tab's
//     page that does not carry the property kTabTreeLeafProperty = true: a pane sets
//     that property on an inner tab view it keeps to itself, and its tab then stays
//     a leaf;
//   - the style "without tabs and border" is a hidden tab bar in document mode.
//
// A tab whose identifier is "parent_main" is its parent's main child: not a row of
// its own, selected together with its parent. A tab whose identifier is
// "TabNotSupport" is not a row either; each of its own children becomes a leaf row
// of its parent (a copy of it, with the child's position as its index and the
// child's title as its subtitle, that selects that child). Those rows carry no main
// child: selecting it after the row's own child would show the wrong page.

#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QTabWidget;
class QWidget;

namespace lobpress::plugins {

/// Set to true on an inner QTabWidget that the tab tree must not expand.
inline constexpr const char *kTabTreeLeafProperty = "lobpressTabTreeLeaf";
/// A tab page's identifier; without it the page's objectName stands in.
inline constexpr const char *kTabIdentifierProperty = "tabIdentifier";

class TabViewItem
{
public:
    using Children = std::vector<std::unique_ptr<TabViewItem>>;

    /// Identifier of the tab selected together with its parent.
    static inline const QString kParentMainIdentifier = QStringLiteral("parent_main");
    /// Identifier of a tab whose children stand in for it.
    static inline const QString kTabNotSupportIdentifier = QStringLiteral("TabNotSupport");
    /// What numberOfChildren() answers for a node that never has children.
    static constexpr int kNoChildren = -1;

    /// A node for the tab labelled `tabLabel`, below `parent` (none at the top level);
    /// shown, not a leaf, no tab view yet.
    TabViewItem(const QString &tabLabel, TabViewItem *parent);
    /// A top-level node for tab `index` of `tabView`.
    static std::unique_ptr<TabViewItem> setTabViewItem(QTabWidget *tabView, int index);
    /// A node with the same tab view, index, title, parent and main child.
    std::unique_ptr<TabViewItem> copy() const;

    /// The identifier of the tab at `index` (see above).
    static QString tabIdentifier(const QTabWidget *tabView, int index);
    /// The inner tab view of a tab page, or null (see above).
    static QTabWidget *innerTabView(const QWidget *page);
    /// Hides the tabs and the border of a tab view.
    static void setTablessStyle(QTabWidget *tabView);

    /// Works the children out afresh from the tab views and keeps them, in place of
    /// any computed before; null when the node has none. Every tab view's selection
    /// is as it was afterwards.
    const Children *children();
    /// kNoChildren for a leaf or a node without children, else how many children
    /// are shown. Uses the children computed last, working them out at the first ask.
    int numberOfChildren();
    /// The shown child at `index` (hidden children skipped); null when out of range.
    TabViewItem *childAtIndex(int index);

    /// Selects this node's tab at every level, from the top down; a node with a
    /// positive index also selects its child at index - 1.
    void selectme();
    /// Records, from this node up, each tab view with its selected page.
    void tabBackup();
    /// Selects the recorded pages again.
    void tabRestore();

    QTabWidget *tabview() const { return m_tabview; }
    void setTabView(QTabWidget *tabView) { m_tabview = tabView; }
    QString titleName() const { return m_titlename; }
    void setTitleName(const QString &title) { m_titlename = title; }
    QString subTitleName() const { return m_subtitlename; }
    void setSubTitleName(const QString &subtitle) { m_subtitlename = subtitle; }
    /// The row text: the subtitle when set, else the title.
    QString displayName() const { return m_subtitlename.isNull() ? m_titlename : m_subtitlename; }
    TabViewItem *parent() const { return m_parent; }
    void setParent(TabViewItem *parent) { m_parent = parent; }
    TabViewItem *child_main() const { return m_childMain; }
    void setChild_main(TabViewItem *child) { m_childMain = child; }
    bool isHidden() const { return m_isHidden; }
    void setHidden(bool hidden) { m_isHidden = hidden; }
    bool isLeafNode() const { return m_isLeafNode; }
    void setLeafNode(bool leaf) { m_isLeafNode = leaf; }
    qint64 index() const { return m_myIndex; }
    void setIndex(qint64 index) { m_myIndex = index; }
    /// The device list changed: the node is to be resolved again.
    void changedDeviceList() { m_isNeedResolve = true; }
    bool isNeedResolve() const { return m_isNeedResolve; }

private:
    /// The children as the tab views give them now; nullopt when there are none.
    std::optional<Children> computeChildren();
    /// Selects the parent's tab (recursively) and then this node's own tab.
    void selectOwnTab();
    void appendChildFor(Children &children, QTabWidget *inner, int tab);

    QString m_titlename;
    QString m_subtitlename;
    QPointer<QTabWidget> m_tabview;
    qint64 m_myIndex = 0;
    bool m_isHidden = false;
    bool m_isLeafNode = false;
    TabViewItem *m_parent = nullptr;
    TabViewItem *m_childMain = nullptr;
    /// Nothing computed yet, or the computed children (nullopt inside: none).
    std::optional<std::optional<Children>> m_children;
    std::vector<QPointer<QTabWidget>> m_backupTab;
    std::vector<QPointer<QWidget>> m_backupIndex;
    bool m_isNeedResolve = true;
};

} // namespace lobpress::plugins
