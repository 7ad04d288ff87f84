#pragma once
// The option tree: the panes tree shown in a QTreeView, one row per tree item, with
// an icon and a text taken from the item or from the pane it names, and the items
// that differ from their defaults opened and flagged. The favorites manager shows a
// favorite's setting with it; CurrentSettingPaneController wraps one in a pane.
// Main thread only.
//
// Use:
//     PrintOptionTreeDataSource tree;                 // the application's plug-in host
//     tree.setOutlineView(view, false);               // reads the tree, becomes the model
//     tree.updatePrintOption(values, false);          // keep the values ...
//     tree.updateProfilePath(QStringLiteral("/x.cps"), true); // ... and refresh
//
// Rows. The displayed root is the panes tree, or only the current-settings item
// ("itemName" "CurrentSetting") when that comes first, or the tree without it when it
// comes last. The children of an item are the entries of its "items" once the host
// has resolved it. A row's text and icon:
//   - "mainAlias": that text, the plain icon;
//   - else "itemName": that text, the folder icon;
//   - else the pane's name as the host gives it for "bundleName" (the resolved item's
//     when the item has none), with the folder icon (the plain icon for the colour
//     detail panes). A pane the host has not loaded shows its localized bundle name
//     in gray, and its row cannot be selected;
//   - an item without any of these, whose first child names a plug-in "Name_...",
//     shows "  " and the localized "Name";
//   - "differedWithDefault" true: the differs icon.
// Icons come from the desktop's icon theme (folder, text-x-generic,
// emblem-important) with the style's standard icons where the theme has none.
//
// A refresh (updatePrintOption / updateProfilePath with finish) clears the
// selection, reads the rows again, collapses every branch and opens exactly the
// branches that lead to an item differing from its default. After a refresh and
// whenever a branch opens, the column grows to the widest shown plain text (its
// indentation, its width, and 40 pixels for the icon and margins); it never
// shrinks below that while the view is narrower.
//
// Option rows. Once option values are given, every pane's row holds one row per
// option of that pane (after its sub-panes): the option's name and the display
// text of its value there ("Copies: 5"; a numbered profile item names the
// profile's entry). An option whose value is not its default carries the differs
// icon, and so does its pane; both are opened by every refresh.

#include <QAbstractItemModel>
#include <QIcon>
#include <QPointer>
#include <QTreeView>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <vector>

namespace lobpress::plugins {

class PrintOptionTreeHost;

class PrintOptionTreeDataSource : public QAbstractItemModel
{
    Q_OBJECT

public:
    /// The value of "itemName" that marks the current-settings item.
    static inline const QString kCurrentSettingItemName = QStringLiteral("CurrentSetting");
    /// The identifier of the one column (kColumnIdentifierRole of its header).
    static inline const QString kNameColumn = QStringLiteral("name");

    /// Talks to the application's plug-in host.
    explicit PrintOptionTreeDataSource(QObject *parent = nullptr);
    /// Talks to `host` (not owned; it outlives the model).
    explicit PrintOptionTreeDataSource(PrintOptionTreeHost &host, QObject *parent = nullptr);
    ~PrintOptionTreeDataSource() override;

    /// Binds the view: reads the panes tree, prepares the icons and becomes the
    /// view's model. `expandDependency`: items are resolved with their dependencies.
    void setOutlineView(QTreeView *outline, bool expandDependency);
    QTreeView *outlineView() const { return m_outlineView; }

    /// Keeps the values when given; with `finish`, refreshes.
    void updatePrintOption(const std::optional<QVariantMap> &printOption, bool finish);
    /// A non-empty path replaces the profile with that .cps file's entries (none when
    /// it cannot be read), an empty one drops it, nullopt leaves it; with `finish`,
    /// refreshes. Throws platform::Exception "File not found" when nothing is at the
    /// path, for the caller to show; the profile is dropped then and nothing refreshed.
    void updateProfilePath(const std::optional<QString> &profilePath, bool finish);

    const std::optional<QVariantMap> &currentPrintOption() const { return m_currentPrintOption; }
    const std::optional<QVariantMap> &profileDictionary() const { return m_profileDictionary; }
    /// The panes-tree item of a row; empty for the root.
    QVariantMap itemForIndex(const QModelIndex &index) const;
    /// Whether a row's text is drawn in gray (a pane the host has not loaded).
    bool isGrayed(const QModelIndex &index) const;
    /// The row icons, ready once a view is bound.
    const QIcon &folderIcon() const { return m_folderIcon; }
    const QIcon &normalItemIcon() const { return m_normalItemIcon; }
    const QIcon &differWithDefaultIcon() const { return m_differWithDefaultIcon; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Node;
    struct RowLook;

    /// Resolves an item as the binding asked (with dependencies or not).
    QVariantMap _resolveItem(const QVariantMap &item);
    /// The option rows of a pane's item (none without values or pane).
    QVariantList _settingTree(const Node &node) const;
    void buildNodes();
    void buildChildren(Node &node);
    RowLook rowLook(const Node &node) const;
    Node *nodeForIndex(const QModelIndex &index) const;
    QModelIndex indexForNode(const Node *node) const;
    /// Collects, after their descendants, the items with a differing item below them.
    bool _walkTreeView(Node &node, std::vector<Node *> &itemsToOpen);
    void _openNodesDifferWithDefault();
    void _finishUpdate();
    /// Widens the column for the shown rows below `parent` (recursing into open ones).
    void widenColumnForRowsBelow(const QModelIndex &parent);
    void widenColumnForRow(const QModelIndex &index);

    PrintOptionTreeHost &m_host;
    QPointer<QTreeView> m_outlineView;
    QVariantMap m_treeDictionary;
    std::unique_ptr<Node> m_root;
    std::optional<QVariantMap> m_currentPrintOption;
    std::optional<QVariantMap> m_profileDictionary;
    /// The options' defaults at the last read (empty without values).
    QVariantMap m_defaults;
    bool m_isExpandDependency = false;
    QIcon m_folderIcon;
    QIcon m_normalItemIcon;
    QIcon m_differWithDefaultIcon;
};

} // namespace lobpress::plugins
