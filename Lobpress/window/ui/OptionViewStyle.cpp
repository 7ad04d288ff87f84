/*
 * Switches the option window between tabs and tree by showing or hiding the tree area, shifting a
 * freely placed tab view, hiding or restoring its tab bar and rearranging each pane. The current
 * style is not stored: the tab view's x position tells whether it has already been shifted, so a
 * repeated call does not shift it again.
 */
#include "Lobpress/window/ui/OptionViewStyle.h"

#include "Lobpress/plugins/ui/TabViewItem.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>

namespace lobpress::window {

namespace {

/// The width the tree area takes beside the tab view.
constexpr int kTreeAreaWidth = 200;
/// Where a pane's controls stand beside its fake tabs in the tabs style.
constexpr int kBesideFakeTabsX = 187;

// Searches nested layouts depth first. An item that is not a layout gives a null layout(), which
// ends that branch with false.
bool layoutHolds(const QLayout *layout, const QWidget *widget)
{
    for (int at = 0; layout && at < layout->count(); ++at) {
        QLayoutItem *item = layout->itemAt(at);
        if (item->widget() == widget || layoutHolds(item->layout(), widget))
            return true;
    }
    return false;
}

/// Whether a layout of the widget's parent places it.
bool isInLayout(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    return parent && layoutHolds(parent->layout(), widget);
}

bool isFakeTabButton(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) && widget->property(kFakeTabButtonProperty).toBool();
}

/// Shows or hides a pane's fake tabs and moves its other controls beside them or
/// back to the left edge.
void arrangePane(QWidget *page, bool showFakeTabs)
{
    // Only direct children are taken, as deeper widgets move along with their parents.
    const QList<QWidget *> children = page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    const bool hasFakeTabs = std::any_of(children.cbegin(), children.cend(), isFakeTabButton);
    if (!hasFakeTabs)
        return;
    const bool placesItself = !page->layout();
    for (QWidget *child : children) {
        if (isFakeTabButton(child))
            child->setVisible(showFakeTabs);
        else if (placesItself && !qobject_cast<QAbstractButton *>(child))
            child->move(showFakeTabs ? kBesideFakeTabsX : 0, child->y());
    }
}

void reloadOutline(QTreeView *outline)
{
    if (!outline)
        return;
    outline->viewport()->update();
    // Found by name at run time, so this code needs no model class. indexOfMethod() wants the
    // signature with parentheses, invokeMethod() the bare name.
    QAbstractItemModel *model = outline->model();
    if (model && model->metaObject()->indexOfMethod("reloadData()") >= 0)
        QMetaObject::invokeMethod(model, "reloadData");
}

} // namespace

void applyOptionViewStyle(int tag, QWidget *treeArea, QTabWidget *tabView, QTreeView *outline)
{
    if (tag == kTabsViewStyleTag || tag == kTreeViewStyleTag) {
        const bool tree = tag == kTreeViewStyleTag;
        if (treeArea)
            treeArea->setVisible(tree);
        if (tabView) {
            // With a width of 200, a tab view at x = 210 goes to 10 for tabs. A second call for
            // tabs leaves it there, as 10 is not above 200, and the tree style brings it back to
            // 210.
            if (!isInLayout(tabView)) {
                if (!tree && tabView->x() > kTreeAreaWidth)
                    tabView->move(tabView->x() - kTreeAreaWidth, tabView->y());
                else if (tree && tabView->x() < kTreeAreaWidth)
                    tabView->move(tabView->x() + kTreeAreaWidth, tabView->y());
            }
            if (tree) {
                plugins::TabViewItem::setTablessStyle(tabView);
            } else {
                tabView->tabBar()->show();
                tabView->setDocumentMode(false);
            }
            tabView->update();
            for (int tab = 0; tab < tabView->count(); ++tab) {
                if (QWidget *page = tabView->widget(tab))
                    arrangePane(page, !tree);
            }
        }
    }
    reloadOutline(outline);
}

} // namespace lobpress::window
