// The tab tree on real widgets: an outline in a tree area beside a tab view whose
// panes hold tab views of their own. Rows, leaves, the main child and stand-in tabs,
// what selecting a row selects, and that asking for rows leaves every selection as
// it was.

#include "Lobpress/plugins/ui/DataSource.h"
#include "Lobpress/plugins/ui/TabViewItem.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using lobpress::plugins::DataSource;
using lobpress::plugins::kTabIdentifierProperty;
using lobpress::plugins::kTabTreeLeafProperty;
using lobpress::plugins::TabViewItem;

namespace {

/// Bound of every wait for the event loop.
constexpr int kWaitMs = 5000;

/// Waits until the model shows `rows` top-level rows.
bool rowsArrive(const DataSource *model, int rows)
{
    return QTest::qWaitFor([&] { return model->rowCount() == rows; }, kWaitMs);
}

/// A page labelled with its own name; `identifier` becomes its tab identifier.
QWidget *page(const QString &name, const QString &identifier = QString())
{
    auto *widget = new QLabel(name);
    widget->setObjectName(name);
    if (!identifier.isNull())
        widget->setProperty(kTabIdentifierProperty, identifier);
    return widget;
}

/// A tab view inside `owner`, with one page per label (identifier = label).
QTabWidget *innerTabs(QWidget *owner, const QStringList &labels)
{
    auto *tabs = new QTabWidget(owner);
    for (const QString &label : labels)
        tabs->addTab(page(label, label), label);
    return tabs;
}

/// The window: a tree area holding the outline, beside the tab view of five panes.
///   Plain   no inner tab view
///   Kept    an inner tab view the pane keeps to itself (the leaf property)
///   Split   parent_main, A, B
///   Nested  X (holding X1, X2), Y
///   Shim    TabNotSupport (holding P, Q), R
struct TabTreeWindow
{
    QWidget window;
    QWidget *treeArea = new QWidget(&window);
    QTreeView *outline = new QTreeView(treeArea);
    QTabWidget *tabView = new QTabWidget(&window);
    QTabWidget *kept = nullptr;
    QTabWidget *split = nullptr;
    QTabWidget *nested = nullptr;
    QTabWidget *nestedX = nullptr;
    QTabWidget *shim = nullptr;
    QTabWidget *shimInner = nullptr;
    DataSource *model = nullptr;

    TabTreeWindow()
    {
        window.resize(520, 260);
        treeArea->setGeometry(0, 0, 200, 260);
        outline->setGeometry(0, 0, 200, 260);
        outline->setHeaderHidden(true);
        tabView->setGeometry(200, 0, 320, 260);

        tabView->addTab(page(QStringLiteral("Plain")), QStringLiteral("Plain"));
        QWidget *keptPage = page(QStringLiteral("Kept"));
        kept = innerTabs(keptPage, {QStringLiteral("K1"), QStringLiteral("K2")});
        kept->setProperty(kTabTreeLeafProperty, true);
        tabView->addTab(keptPage, QStringLiteral("Kept"));

        QWidget *splitPage = page(QStringLiteral("Split"));
        split = innerTabs(splitPage, {QStringLiteral("parent_main"), QStringLiteral("A"), QStringLiteral("B")});
        tabView->addTab(splitPage, QStringLiteral("Split"));

        QWidget *nestedPage = page(QStringLiteral("Nested"));
        nested = innerTabs(nestedPage, {QStringLiteral("X"), QStringLiteral("Y")});
        nestedX = innerTabs(nested->widget(0), {QStringLiteral("X1"), QStringLiteral("X2")});
        tabView->addTab(nestedPage, QStringLiteral("Nested"));

        QWidget *shimPage = page(QStringLiteral("Shim"));
        shim = innerTabs(shimPage, {QStringLiteral("TabNotSupport"), QStringLiteral("R")});
        shimInner = innerTabs(shim->widget(0), {QStringLiteral("P"), QStringLiteral("Q")});
        tabView->addTab(shimPage, QStringLiteral("Shim"));

        model = new DataSource(outline);
    }

    QList<QTabWidget *> allTabViews() const { return {tabView, kept, split, nested, nestedX, shim, shimInner}; }

    QList<int> selections() const
    {
        QList<int> current;
        for (const QTabWidget *tabs : allTabViews())
            current.append(tabs->currentIndex());
        return current;
    }

    /// The row texts below `parent` ("-" for no children).
    QStringList rowTexts(const QModelIndex &parent = QModelIndex()) const
    {
        QStringList texts;
        for (int row = 0; row < model->rowCount(parent); ++row)
            texts.append(model->index(row, 0, parent).data().toString());
        return texts;
    }

    QModelIndex row(const QString &text, const QModelIndex &parent = QModelIndex()) const
    {
        for (int at = 0; at < model->rowCount(parent); ++at) {
            const QModelIndex index = model->index(at, 0, parent);
            if (index.data().toString() == text)
                return index;
        }
        return QModelIndex();
    }

    void click(const QModelIndex &index)
    {
        outline->scrollTo(index);
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualRect(index).center());
    }
};

class TabTreeTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(rowsArrive(w.model, 5)); }

    TabTreeWindow w;
};

TEST(TabTreeLoading, TheFirstRowsComeOnceTheWindowIsBuiltAndFollowTheTabs)
{
    TabTreeWindow w;
    // Made while the window is being built, the tree answers no rows yet...
    EXPECT_EQ(w.model->rowCount(), 0);
    // ...and reads the tabs at the next pass of the event loop, without being asked.
    ASSERT_TRUE(rowsArrive(w.model, 5));
    EXPECT_EQ(w.model->tabView(), w.tabView);

    w.tabView->addTab(page(QStringLiteral("Later")), QStringLiteral("Later"));
    ASSERT_TRUE(rowsArrive(w.model, 6));
    w.tabView->removeTab(0);
    ASSERT_TRUE(rowsArrive(w.model, 5));
    EXPECT_EQ(w.rowTexts().first(), QStringLiteral("Kept"));
}

TEST(TabTreeLoading, AnOutlineWithoutATabViewBesideItHasNoRows)
{
    QWidget window;
    auto *outline = new QTreeView(&window);
    auto *model = new DataSource(outline);
    model->reloadData();
    EXPECT_EQ(model->tabView(), nullptr);
    EXPECT_EQ(model->rowCount(), 0);

    // An outline right beside the tab view finds it too.
    auto *tabs = new QTabWidget(&window);
    tabs->addTab(page(QStringLiteral("One")), QStringLiteral("One"));
    model->reloadData();
    EXPECT_EQ(model->tabView(), tabs);
    EXPECT_EQ(model->rowCount(), 1);
}

TEST_F(TabTreeTest, EachPaneIsARowAndOnlyTabViewsItExposesGiveChildren)
{
    EXPECT_EQ(w.rowTexts(), (QStringList{"Plain", "Kept", "Split", "Nested", "Shim"}));
    struct Case
    {
        const char *pane;
        bool expandable;
        QStringList children;
    };
    const Case cases[] = {
        {"Plain", false, {}},                                          // no inner tab view
        {"Kept", false, {}},                                           // its tab view is the pane's own
        {"Split", true, {"A", "B"}},                                   // the main tab is not a row
        {"Nested", true, {"X", "Y"}}, {"Shim", true, {"P", "Q", "R"}}, // the stand-in's tabs in its place
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pane);
        const QModelIndex pane = w.row(QString::fromLatin1(c.pane));
        ASSERT_TRUE(pane.isValid());
        EXPECT_EQ(w.model->hasChildren(pane), c.expandable);
        EXPECT_EQ(w.rowTexts(pane), c.children);
    }
    EXPECT_EQ(w.rowTexts(w.row("X", w.row("Nested"))), (QStringList{"X1", "X2"}));
    EXPECT_FALSE(w.model->hasChildren(w.row("P", w.row("Shim"))));
    EXPECT_EQ(w.model->parent(w.row("X1", w.row("X", w.row("Nested")))), w.row("X", w.row("Nested")));
}

TEST_F(TabTreeTest, ExposedInnerTabViewsLoseTheirTabsAndKeptOnesKeepThem)
{
    w.outline->expandAll();
    for (QTabWidget *tabs : {w.split, w.nested, w.nestedX, w.shim, w.shimInner}) {
        EXPECT_TRUE(tabs->tabBar()->isHidden());
        EXPECT_TRUE(tabs->documentMode());
    }
    EXPECT_FALSE(w.kept->tabBar()->isHidden());
    EXPECT_FALSE(w.kept->documentMode());
}

TEST_F(TabTreeTest, AskingForRowsLeavesEverySelectionAsItWas)
{
    w.tabView->setCurrentIndex(0);
    w.split->setCurrentIndex(2);
    w.nested->setCurrentIndex(1);
    w.nestedX->setCurrentIndex(1);
    w.shim->setCurrentIndex(1);
    w.shimInner->setCurrentIndex(1);
    const QList<int> before = w.selections();

    w.outline->show();
    w.outline->expandAll();
    for (const char *pane : {"Split", "Nested", "Shim"})
        w.rowTexts(w.row(QString::fromLatin1(pane)));
    w.rowTexts(w.row("X", w.row("Nested")));
    EXPECT_EQ(w.selections(), before);

    // A fresh node computes its children afresh, and still puts everything back.
    auto node = TabViewItem::setTabViewItem(w.tabView, 4);
    ASSERT_NE(node->children(), nullptr);
    EXPECT_EQ(node->numberOfChildren(), 3);
    EXPECT_EQ(w.selections(), before);
}

TEST_F(TabTreeTest, SelectingARowSelectsItsTabAtEveryLevel)
{
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    w.outline->expandAll();

    struct Case
    {
        QStringList path;                          // row texts from the top
        QList<QPair<QTabWidget *, QString>> shown; // tab view -> the tab it shows
    };
    const QList<Case> cases{
        // The pane's row shows its main page, selected with it.
        {{"Split"}, {{w.tabView, "Split"}, {w.split, "parent_main"}}},
        {{"Split", "B"}, {{w.tabView, "Split"}, {w.split, "B"}}},
        {{"Nested", "X", "X2"}, {{w.tabView, "Nested"}, {w.nested, "X"}, {w.nestedX, "X2"}}},
        // A stand-in's row shows the stand-in's page and its own child's.
        {{"Shim", "Q"}, {{w.tabView, "Shim"}, {w.shim, "TabNotSupport"}, {w.shimInner, "Q"}}},
        {{"Shim", "R"}, {{w.tabView, "Shim"}, {w.shim, "R"}}},
        {{"Plain"}, {{w.tabView, "Plain"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.join('/').toStdString());
        QModelIndex index;
        for (const QString &text : c.path)
            index = w.row(text, index);
        ASSERT_TRUE(index.isValid());
        w.click(index);
        EXPECT_EQ(w.outline->selectionModel()->selectedIndexes(), QModelIndexList{index});
        for (const auto &[tabs, label] : c.shown)
            EXPECT_EQ(tabs->tabText(tabs->currentIndex()), label);
    }
}

TEST_F(TabTreeTest, AStandInRowCarriesItsChildsPlaceAndTitle)
{
    const QModelIndex q = w.row("Q", w.row("Shim"));
    TabViewItem *item = w.model->itemForIndex(q);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->titleName(), QStringLiteral("TabNotSupport"));
    EXPECT_EQ(item->subTitleName(), QStringLiteral("Q"));
    EXPECT_EQ(item->index(), 2);
    EXPECT_TRUE(item->isLeafNode());
    EXPECT_EQ(item->child_main(), nullptr);
    EXPECT_EQ(item->numberOfChildren(), TabViewItem::kNoChildren);
    EXPECT_EQ(w.model->indexForItem(item), q);
}

TEST_F(TabTreeTest, TheTreeBesideItsTabViewRendersItsRows)
{
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    w.outline->expandAll();
    w.click(w.row("X2", w.row("X", w.row("Nested"))));
    const QString renders = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/plugins/renders");
    QDir().mkpath(renders);
    EXPECT_TRUE(w.window.grab().save(renders + QStringLiteral("/TabTree.png")));
}

} // namespace
