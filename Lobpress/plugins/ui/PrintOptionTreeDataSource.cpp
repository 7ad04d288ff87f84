/*
 * Builds a tree of panes and their option values for an outline and marks what differs from the
 * defaults. setOutlineView takes the pane tree from the host, and buildNodes turns it into nodes,
 * resolving the items through the host and adding option rows under their panes. updatePrintOption
 * and updateProfilePath store new input and, when told to finish, rebuild the nodes, open the
 * branches that hold a difference and widen the column. Indexes point straight at nodes, so nodes
 * are replaced only inside a model reset. A row's text, icon and gray state are worked out by
 * rowLook on request, not stored.
 */
#include "Lobpress/plugins/ui/PrintOptionTreeDataSource.h"

#include "Common/AppPreference.h"
#include "Common/BundleSupport.h"
#include "Common/TextUtilities.h"
#include "Common/ui/PartialStringSelection.h"
#include "Lobpress/plugins/ui/PrintOptionTreeHost.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTimer>

namespace lobpress::plugins {

namespace {

const QString kItemsKey = QStringLiteral("items");
const QString kBundleNameKey = QStringLiteral("bundleName");
const QString kItemNameKey = QStringLiteral("itemName");
const QString kMainAliasKey = QStringLiteral("mainAlias");
const QString kPlugInNameKey = QStringLiteral("plugInName");
const QString kDifferedWithDefaultKey = QStringLiteral("differedWithDefault");

/// Panes shown with the plain icon: the colour detail panes hold no further panes.
const QStringList kPlainIconPaneSuffixes{QStringLiteral("ColorDetailsCommon_"), QStringLiteral("ColorDetailsRGB_"),
                                         QStringLiteral("ColorDetailsSpotColor_"),
                                         QStringLiteral("TwoColorPrintingSimulation_")};
/// Before the name of the plug-in that an item without a text of its own stands for.
const QString kPlugInRowIndent = QStringLiteral("  ");
/// An option row: the option's name and its value's text.
const QString kOptionRowFormat = QStringLiteral("%1: %2");
/// The keyword an option row stands for (its item's own key; the panes tree has none such).
const QString kOptionKeywordKey = QStringLiteral("optionMainKeyword");

/// The side of the row icons.
constexpr int kIconSide = 16;
/// Room a row's text needs besides its indentation and width: icon and margins.
constexpr int kColumnTextMargin = 40;
/// A column this much wider than a text is wide enough for it.
constexpr int kColumnTextSlack = 20;

QIcon themeIcon(const char *name, QStyle::StandardPixmap fallback)
{
    // The style's own icon is used when the icon theme has none of this name, or when there is no
    // theme.
    return QIcon::fromTheme(QString::fromLatin1(name), QApplication::style()->standardIcon(fallback));
}

QVariantList childItems(const QVariantMap &item)
{
    return item.value(kItemsKey).toList();
}

bool isDifferedWithDefault(const QVariantMap &item)
{
    return boolValueIfString(item.value(kDifferedWithDefaultKey));
}

bool hasCurrentSettingName(const QVariant &item)
{
    return item.toMap().value(kItemNameKey).toString() == PrintOptionTreeDataSource::kCurrentSettingItemName;
}

} // namespace

// One row of the tree. A node owns its children and points back to its parent without owning it,
// so dropping the root frees the whole tree. An index holds the node's address, which stays the
// same for as long as the node lives.
struct PrintOptionTreeDataSource::Node
{
    // The item as it stood in its parent's list, plus the differing mark that buildChildren may
    // add. The resolved copy does not get that mark.
    QVariantMap item;
    /// The item as the host resolved it at the last read.
    QVariantMap resolved;
    Node *parent = nullptr;
    // The position among the parent's children, kept so that an index can be made without a
    // search. It stays right because children are only appended.
    int row = 0;
    /// 0 for the top rows (-1 for the root).
    int depth = -1;
    std::vector<std::unique_ptr<Node>> children;
};

struct PrintOptionTreeDataSource::RowLook
{
    QString text;
    // Points to one of the data source's icon members, so a look must not outlive the data source.
    const QIcon *icon = nullptr;
    bool gray = false;
};

PrintOptionTreeDataSource::PrintOptionTreeDataSource(QObject *parent)
    : PrintOptionTreeDataSource(sharedPrintOptionTreeHost(), parent)
{}

PrintOptionTreeDataSource::PrintOptionTreeDataSource(PrintOptionTreeHost &host, QObject *parent)
    : QAbstractItemModel(parent), m_host(host)
{}

PrintOptionTreeDataSource::~PrintOptionTreeDataSource() = default;

// ---------------------------------------------------------------- binding and updates

void PrintOptionTreeDataSource::setOutlineView(QTreeView *outline, bool expandDependency)
{
    // Drops every connection from the old view to this object, so setting the same view twice does
    // not run the widening twice for each expansion.
    if (m_outlineView)
        disconnect(m_outlineView, nullptr, this, nullptr);
    m_outlineView = outline;
    m_isExpandDependency = expandDependency;

    // A missing tree counts as an empty one. The current setting entry then decides what is shown:
    // in first place, its own content becomes the tree; in last place, it is left out; otherwise
    // the whole tree is used.
    const QVariantMap tree = m_host.panesTree().value_or(QVariantMap());
    const QVariantList items = childItems(tree);
    if (!items.isEmpty() && hasCurrentSettingName(items.first())) {
        m_treeDictionary = items.first().toMap();
    } else if (!items.isEmpty() && hasCurrentSettingName(items.last())) {
        m_treeDictionary = tree;
        // Keeps all entries but the last: of three items, mid(0, 2) leaves the first two.
        m_treeDictionary.insert(kItemsKey, items.mid(0, items.size() - 1));
    } else {
        m_treeDictionary = tree;
    }

    // Loaded before the view gets the model, because rowLook hands out pointers to these members
    // as soon as rows are drawn.
    m_folderIcon = themeIcon("folder", QStyle::SP_DirIcon);
    m_normalItemIcon = themeIcon("text-x-generic", QStyle::SP_FileIcon);
    m_differWithDefaultIcon = themeIcon("emblem-important", QStyle::SP_MessageBoxWarning);

    beginResetModel();
    buildNodes();
    endResetModel();
    // Without a view the rows are still built, so the model can be queried on its own.
    if (!outline)
        return;
    outline->setIconSize(QSize(kIconSide, kIconSide));
    outline->setModel(this);
    connect(outline, &QTreeView::expanded, this, &PrintOptionTreeDataSource::widenColumnForRowsBelow);
    // The invalid index stands for the root, so this starts with the top rows.
    widenColumnForRowsBelow(QModelIndex());
}

void PrintOptionTreeDataSource::updatePrintOption(const std::optional<QVariantMap> &printOption, bool finish)
{
    // No value means "keep the one stored", so a caller can ask for a rebuild alone. With finish
    // false the rows stay as they are, which lets several updates share one rebuild.
    if (printOption)
        m_currentPrintOption = printOption;
    if (finish)
        _finishUpdate();
}

void PrintOptionTreeDataSource::updateProfilePath(const std::optional<QString> &profilePath, bool finish)
{
    // Three cases: no value keeps the current profile, an empty path clears it, and any other path
    // replaces it with the file's content.
    if (profilePath) {
        // A file that is gone leaves no profile behind, not the one before it.
        m_profileDictionary.reset();
        if (!profilePath->isEmpty())
            m_profileDictionary = AppPreference::sharedInstance().profileDictionaryWithContentsOfFile(*profilePath);
    }
    if (finish)
        _finishUpdate();
}

// ---------------------------------------------------------------- the rows

QVariantMap PrintOptionTreeDataSource::_resolveItem(const QVariantMap &item)
{
    return m_host.resolveItem(item, m_isExpandDependency);
}

void PrintOptionTreeDataSource::buildNodes()
{
    // Frees all the old nodes, so every caller has to be between beginResetModel and
    // endResetModel.
    m_root = std::make_unique<Node>();
    m_root->item = m_treeDictionary;
    // The values the option rows compare with, asked once per read.
    m_defaults = m_currentPrintOption ? m_host.defaultSettings() : QVariantMap();
    buildChildren(*m_root);
}

QVariantList PrintOptionTreeDataSource::_settingTree(const Node &node) const
{
    QVariantList rows;
    // The item's own bundle name wins; the resolved one is used only when the item lacks the key.
    const QString bundleName = node.item.value(kBundleNameKey, node.resolved.value(kBundleNameKey)).toString();
    // Before a print option has been given there are no values to show, so panes have no option
    // rows.
    if (!m_currentPrintOption || bundleName.isEmpty())
        return rows;
    const QVariantMap &values = *m_currentPrintOption;
    for (const PrintOptionTreeHost::OptionRow &option :
         m_host.optionRowsOfPane(bundleName, values, m_profileDictionary)) {
        // An option that the settings do not name counts as having its default, so it does not
        // differ. With the default "None", a missing value compares equal, while "Duplex" is
        // marked.
        const QString value = values.value(option.mainKeyword, m_defaults.value(option.mainKeyword)).toString();
        const bool differs = value != m_defaults.value(option.mainKeyword).toString();
        // Both texts are filled in by one call, so a "%2" inside the option's name is not taken
        // for a placeholder.
        rows.append(QVariantMap{{kMainAliasKey, kOptionRowFormat.arg(option.mainAlias, option.valueText)},
                                {kOptionKeywordKey, option.mainKeyword},
                                {kDifferedWithDefaultKey, differs}});
    }
    return rows;
}

void PrintOptionTreeDataSource::buildChildren(Node &node)
{
    // Each item is resolved once per read; the nodes keep what the host answered.
    node.resolved = _resolveItem(node.item);
    for (const QVariant &child : childItems(node.resolved)) {
        // Entries that are not maps are skipped, so rows are counted from the nodes made: a map, a
        // string and a map give rows 0 and 1.
        if (child.typeId() != QMetaType::QVariantMap)
            continue;
        auto childNode = std::make_unique<Node>();
        childNode->item = child.toMap();
        childNode->parent = &node;
        childNode->row = int(node.children.size());
        childNode->depth = node.depth + 1;
        // The subtree is complete before the child moves into the list. The move passes on
        // ownership but leaves the node where it is, so its children's parent pointers stay right.
        buildChildren(*childNode);
        node.children.push_back(std::move(childNode));
    }
    // A pane's options follow its sub-panes; a pane with a differing option is
    // marked as differing itself.
    for (const QVariant &row : _settingTree(node)) {
        auto optionNode = std::make_unique<Node>();
        optionNode->item = row.toMap();
        // Option rows are not sent to the host; their item is already final and they have no
        // children.
        optionNode->resolved = optionNode->item;
        optionNode->parent = &node;
        optionNode->row = int(node.children.size());
        optionNode->depth = node.depth + 1;
        // The mark goes on this pane alone. Panes further up are not marked, but _walkTreeView
        // still finds the difference and opens them.
        if (isDifferedWithDefault(optionNode->item))
            node.item.insert(kDifferedWithDefaultKey, true);
        node.children.push_back(std::move(optionNode));
    }
}

PrintOptionTreeDataSource::RowLook PrintOptionTreeDataSource::rowLook(const Node &node) const
{
    const QVariantMap &item = node.item;
    RowLook look{QString(), &m_normalItemIcon, false};
    // The sources of the text are tried in a fixed order: alias, item name, bundle name. The
    // resolved item is asked only when the item itself has none of them.
    if (!item.value(kMainAliasKey).toString().isEmpty()) {
        look.text = item.value(kMainAliasKey).toString();
    } else if (!item.value(kItemNameKey).toString().isEmpty()) {
        look.text = item.value(kItemNameKey).toString();
        look.icon = &m_folderIcon;
    } else {
        QString bundleName = item.value(kBundleNameKey).toString();
        if (bundleName.isEmpty()) {
            bundleName = node.resolved.value(kBundleNameKey).toString();
            if (bundleName.isEmpty() && !node.resolved.value(kItemNameKey).toString().isEmpty()) {
                look.text = node.resolved.value(kItemNameKey).toString();
                look.icon = &m_folderIcon;
            }
        }
        if (!bundleName.isEmpty()) {
            look.text = m_host.panelNameOfBundleName(bundleName);
            // Null means that the host has no name for this pane. The row then shows the localized
            // bundle name in gray, and flags() makes it unselectable when the item itself carries
            // that bundle name.
            if (look.text.isNull()) {
                look.text = BSLocalizedString(bundleName);
                look.gray = true;
            }
            const bool plain = std::any_of(kPlainIconPaneSuffixes.cbegin(), kPlainIconPaneSuffixes.cend(),
                                           [&](const QString &suffix) { return bundleName.endsWith(suffix); });
            look.icon = plain ? &m_normalItemIcon : &m_folderIcon;
        }
    }
    // Comes after the choices above so that the differing mark replaces whichever icon they
    // picked.
    if (isDifferedWithDefault(item))
        look.icon = &m_differWithDefaultIcon;
    if (look.text.isEmpty()) {
        const QVariantList children = childItems(item);
        const QString plugInName = children.isEmpty() ? QString()
                                                      : children.first().toMap().value(kPlugInNameKey).toString();
        // Only the part before the first underscore is used: "Abc_Def" gives two spaces and the
        // localized text for "Abc". A name without an underscore leaves the row empty.
        if (plugInName.contains(QLatin1Char('_')))
            look.text = kPlugInRowIndent + BSLocalizedString(plugInName.section(QLatin1Char('_'), 0, 0));
    }
    return look;
}

PrintOptionTreeDataSource::Node *PrintOptionTreeDataSource::nodeForIndex(const QModelIndex &index) const
{
    // An invalid or foreign index gives the root, which suits questions about children. Methods
    // that describe a single row must therefore check isValid() first. The result is null until
    // the first build.
    if (!index.isValid() || index.model() != this)
        return m_root.get();
    return static_cast<Node *>(index.internalPointer());
}

QModelIndex PrintOptionTreeDataSource::indexForNode(const Node *node) const
{
    // The root has no row of its own; the invalid index stands for it.
    if (!node || node == m_root.get())
        return QModelIndex();
    return createIndex(node->row, 0, const_cast<Node *>(node));
}

QVariantMap PrintOptionTreeDataSource::itemForIndex(const QModelIndex &index) const
{
    const Node *node = index.isValid() ? nodeForIndex(index) : nullptr;
    return node ? node->item : QVariantMap();
}

bool PrintOptionTreeDataSource::isGrayed(const QModelIndex &index) const
{
    const Node *node = index.isValid() ? nodeForIndex(index) : nullptr;
    return node && rowLook(*node).gray;
}

QModelIndex PrintOptionTreeDataSource::index(int row, int column, const QModelIndex &parent) const
{
    const Node *node = nodeForIndex(parent);
    // Any row outside the list gives an invalid index, as does any call before the tree is first
    // built.
    if (!node || column != 0 || row < 0 || std::size_t(row) >= node->children.size())
        return QModelIndex();
    return createIndex(row, 0, node->children[std::size_t(row)].get());
}

QModelIndex PrintOptionTreeDataSource::parent(const QModelIndex &child) const
{
    const Node *node = child.isValid() ? nodeForIndex(child) : nullptr;
    // A top row's parent is the root, which indexForNode turns into the invalid index that views
    // expect.
    return node ? indexForNode(node->parent) : QModelIndex();
}

int PrintOptionTreeDataSource::rowCount(const QModelIndex &parent) const
{
    const Node *node = nodeForIndex(parent);
    return node && parent.column() <= 0 ? int(node->children.size()) : 0;
}

int PrintOptionTreeDataSource::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant PrintOptionTreeDataSource::data(const QModelIndex &index, int role) const
{
    const Node *node = index.isValid() ? nodeForIndex(index) : nullptr;
    if (!node)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return rowLook(*node).text;
    case Qt::DecorationRole: return *rowLook(*node).icon;
    case Qt::ForegroundRole:
        if (rowLook(*node).gray)
            return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        // An empty answer lets the view use its normal text colour.
        return QVariant();
    default: return QVariant();
    }
}

QVariant PrintOptionTreeDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == kColumnIdentifierRole)
        return kNameColumn;
    return QVariant();
}

Qt::ItemFlags PrintOptionTreeDataSource::flags(const QModelIndex &index) const
{
    const Node *node = index.isValid() ? nodeForIndex(index) : nullptr;
    if (!node)
        return Qt::NoItemFlags;
    const QString bundleName = node->item.value(kBundleNameKey).toString();
    // The row stays enabled so that it can still be opened, but it cannot be selected. An option
    // row has no bundle name of its own and stays selectable.
    if (!bundleName.isEmpty() && m_host.panelNameOfBundleName(bundleName).isNull())
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// ---------------------------------------------------------------- refresh

bool PrintOptionTreeDataSource::_walkTreeView(Node &node, std::vector<Node *> &itemsToOpen)
{
    // Tells whether anything below the node differs, not the node itself; the caller adds the
    // child's own mark. A differing leaf therefore opens its ancestors but is not opened itself.
    bool differsBelow = false;
    for (const auto &child : node.children) {
        // The walk has to be the left operand: with the mark tested first, a marked child's
        // subtree would be skipped and its branches would stay closed.
        if (_walkTreeView(*child, itemsToOpen) || isDifferedWithDefault(child->item))
            differsBelow = true;
    }
    if (differsBelow && &node != m_root.get())
        itemsToOpen.push_back(&node);
    return differsBelow;
}

void PrintOptionTreeDataSource::_openNodesDifferWithDefault()
{
    if (!m_outlineView || !m_root)
        return;
    // Closing everything first leaves open only the branches that lead to a difference.
    m_outlineView->collapseAll();
    std::vector<Node *> itemsToOpen;
    _walkTreeView(*m_root, itemsToOpen);
    // Collected after their descendants: opened in reverse, ancestors first.
    for (auto it = itemsToOpen.crbegin(); it != itemsToOpen.crend(); ++it)
        m_outlineView->expand(indexForNode(*it));
}

void PrintOptionTreeDataSource::_finishUpdate()
{
    // A model reset drops the selection without a selectionChanged signal, so clearing it first
    // lets listeners hear of it while the old rows still exist.
    if (m_outlineView)
        m_outlineView->clearSelection();
    beginResetModel();
    buildNodes();
    endResetModel();
    // A reset also makes the view forget which rows were open, so they are opened again after it.
    // The widening comes last because it looks only into open rows.
    _openNodesDifferWithDefault();
    widenColumnForRowsBelow(QModelIndex());
}

void PrintOptionTreeDataSource::widenColumnForRowsBelow(const QModelIndex &parent)
{
    if (!m_outlineView)
        return;
    for (int row = 0; row < rowCount(parent); ++row) {
        const QModelIndex child = index(row, 0, parent);
        widenColumnForRow(child);
        // Closed branches are left out; the expanded signal brings them here when they are opened.
        if (m_outlineView->isExpanded(child))
            widenColumnForRowsBelow(child);
    }
}

void PrintOptionTreeDataSource::widenColumnForRow(const QModelIndex &index)
{
    const Node *node = nodeForIndex(index);
    const RowLook look = rowLook(*node);
    // Gray and empty rows do not count towards the column's width.
    if (look.gray || look.text.isEmpty())
        return;
    // The row's text starts one indentation further in when the top rows have
    // their own branch marks.
    const int level = node->depth + (m_outlineView->rootIsDecorated() ? 1 : 0);
    // At depth 1 with root marks, an indentation of 20 and a text 100 wide, this gives 2 * 20 +
    // 100 = 140. A column of 160 or more is then left alone, and a narrower one gets a minimum of
    // at least 180.
    const int width = level * m_outlineView->indentation()
                      + QFontMetrics(m_outlineView->font()).horizontalAdvance(look.text);
    QHeaderView *header = m_outlineView->header();
    if (header->sectionSize(0) >= width + kColumnTextSlack)
        return;
    // The column keeps following the view's width, but never below the text's.
    header->setMinimumSectionSize(std::max(header->minimumSectionSize(), width + kColumnTextMargin));
    // The minimum only ever grows here, so a shorter text handled later does not narrow the column
    // again.
    if (header->sectionSize(0) < width + kColumnTextMargin)
        header->resizeSection(0, width + kColumnTextMargin);
    // The row is announced as changed once the current work is over. A persistent index is held
    // because a rebuild may come first; it is then invalid and nothing is sent. If this object is
    // destroyed, the call is dropped.
    QTimer::singleShot(0, this, [this, row = QPersistentModelIndex(index)] {
        if (row.isValid())
            emit dataChanged(row, row);
    });
}

} // namespace lobpress::plugins
