// The option window's view styles on real widgets: the tab view placed by hand and
// placed by a layout, the tab bar, the panes' fake tabs and their controls, and the
// tab tree read again after each switch. The tree style renders to
// tests/window/renders/OptionViewStyleTree.png under the build folder.

#include "Lobpress/plugins/ui/DataSource.h"
#include "Lobpress/window/ui/OptionViewStyle.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using lobpress::plugins::DataSource;
using lobpress::window::applyOptionViewStyle;
using lobpress::window::kFakeTabButtonProperty;
using lobpress::window::kTabsViewStyleTag;
using lobpress::window::kTreeViewStyleTag;

namespace {

/// A pane that places its controls itself: two fake tabs at the left, a label, a
/// check box (a button, not a fake tab) and a field.
struct FakeTabPane
{
    QWidget *page = new QWidget;
    QPushButton *fakeFirst = new QPushButton(QStringLiteral("First"), page);
    QPushButton *fakeSecond = new QPushButton(QStringLiteral("Second"), page);
    QLabel *label = new QLabel(QStringLiteral("Paper:"), page);
    QCheckBox *check = new QCheckBox(QStringLiteral("Duplex"), page);
    QWidget *field = new QWidget(page);

    FakeTabPane()
    {
        for (QPushButton *fake : {fakeFirst, fakeSecond})
            fake->setProperty(kFakeTabButtonProperty, true);
        fakeFirst->setGeometry(0, 0, 180, 24);
        fakeSecond->setGeometry(0, 30, 180, 24);
        label->move(187, 10);
        check->move(300, 10);
        field->setGeometry(187, 40, 100, 20);
    }
};

/// The tree area at the left and the tab view at x = 200, both placed by hand.
struct PlacedWindow
{
    QWidget window;
    QWidget *treeArea = new QWidget(&window);
    QTreeView *outline = new QTreeView(treeArea);
    QTabWidget *tabView = new QTabWidget(&window);
    FakeTabPane fakeTabs;
    QLabel *plainControl = nullptr;

    PlacedWindow()
    {
        window.resize(700, 300);
        treeArea->setGeometry(0, 0, 200, 300);
        outline->setGeometry(0, 0, 200, 300);
        outline->setHeaderHidden(true);
        tabView->setGeometry(200, 0, 500, 300);
        tabView->addTab(fakeTabs.page, QStringLiteral("Finishing"));
        auto *plain = new QWidget;
        plainControl = new QLabel(QStringLiteral("Copies:"), plain);
        plainControl->move(40, 12);
        tabView->addTab(plain, QStringLiteral("Basic"));
    }
};

TEST(OptionViewStyle, APlacedTabViewMovesByTheTreeWidthOnceEachWay)
{
    struct Case
    {
        const char *name;
        int startX;
        QList<int> tags;
        int expectedX;
    };
    const Case cases[] = {
        {"tabs from the tree position", 220, {kTabsViewStyleTag}, 20},
        {"tabs twice", 220, {kTabsViewStyleTag, kTabsViewStyleTag}, 20},
        {"tree twice from tabs", 20, {kTreeViewStyleTag, kTreeViewStyleTag}, 220},
        {"tree when already beside the tree", 220, {kTreeViewStyleTag}, 220},
        {"there and back", 220, {kTabsViewStyleTag, kTreeViewStyleTag}, 220},
        {"tabs at the tree width itself stays", 200, {kTabsViewStyleTag}, 200},
        {"tree just short of the tree width", 199, {kTreeViewStyleTag}, 399},
        {"an unknown tag moves nothing", 220, {0, 3}, 220},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlacedWindow w;
        w.tabView->move(c.startX, 0);
        for (int tag : c.tags)
            applyOptionViewStyle(tag, w.treeArea, w.tabView, w.outline);
        EXPECT_EQ(w.tabView->x(), c.expectedX);
        EXPECT_EQ(w.tabView->y(), 0);
    }
}

TEST(OptionViewStyle, EachStyleShowsItsTreeAreaAndTabs)
{
    PlacedWindow w;
    w.window.show();
    applyOptionViewStyle(kTreeViewStyleTag, w.treeArea, w.tabView, w.outline);
    EXPECT_TRUE(w.treeArea->isVisible());
    EXPECT_FALSE(w.tabView->tabBar()->isVisible());
    EXPECT_TRUE(w.tabView->documentMode());

    applyOptionViewStyle(kTabsViewStyleTag, w.treeArea, w.tabView, w.outline);
    EXPECT_FALSE(w.treeArea->isVisible());
    EXPECT_TRUE(w.tabView->tabBar()->isVisible());
    EXPECT_FALSE(w.tabView->documentMode());
}

TEST(OptionViewStyle, FakeTabsShowOnlyWithTabsAndTheirPaneMovesBesideThem)
{
    PlacedWindow w;
    w.window.show();
    FakeTabPane &pane = w.fakeTabs;
    const int checkX = pane.check->x();

    applyOptionViewStyle(kTreeViewStyleTag, w.treeArea, w.tabView, w.outline);
    EXPECT_TRUE(pane.fakeFirst->isHidden());
    EXPECT_TRUE(pane.fakeSecond->isHidden());
    EXPECT_EQ(pane.label->pos(), QPoint(0, 10));
    EXPECT_EQ(pane.field->pos(), QPoint(0, 40));
    EXPECT_EQ(pane.check->x(), checkX);               // a button that is no fake tab stays
    EXPECT_EQ(w.plainControl->pos(), QPoint(40, 12)); // a pane without fake tabs stays

    applyOptionViewStyle(kTabsViewStyleTag, w.treeArea, w.tabView, w.outline);
    EXPECT_FALSE(pane.fakeFirst->isHidden());
    EXPECT_FALSE(pane.fakeSecond->isHidden());
    EXPECT_EQ(pane.label->pos(), QPoint(187, 10));
    EXPECT_EQ(pane.field->pos(), QPoint(187, 40));
    EXPECT_EQ(pane.check->x(), checkX);
    EXPECT_EQ(w.plainControl->pos(), QPoint(40, 12));
}

TEST(OptionViewStyle, InALayoutTheTreeAreaMakesTheRoomAndNothingIsMoved)
{
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *treeArea = new QWidget;
    auto *treeLayout = new QVBoxLayout(treeArea);
    auto *outline = new QTreeView;
    treeLayout->addWidget(outline);
    treeArea->setFixedWidth(200);
    auto *tabView = new QTabWidget;
    row->addWidget(treeArea);
    row->addWidget(tabView, 1);
    // A pane laid out by a layout keeps its controls where its layout puts them.
    auto *pane = new QWidget;
    auto *paneLayout = new QVBoxLayout(pane);
    auto *fake = new QPushButton(QStringLiteral("Inner"));
    fake->setProperty(kFakeTabButtonProperty, true);
    auto *label = new QLabel(QStringLiteral("Tray:"));
    paneLayout->addWidget(fake);
    paneLayout->addWidget(label);
    tabView->addTab(pane, QStringLiteral("Tray"));
    window.resize(700, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int labelX = label->x();

    applyOptionViewStyle(kTreeViewStyleTag, treeArea, tabView, outline);
    QApplication::processEvents();
    const int treeX = tabView->x();
    EXPECT_GE(treeX, 200);
    EXPECT_TRUE(fake->isHidden());
    EXPECT_EQ(label->x(), labelX);

    applyOptionViewStyle(kTabsViewStyleTag, treeArea, tabView, outline);
    EXPECT_EQ(tabView->x(), treeX); // the layout moves it, not the style switch
    EXPECT_FALSE(fake->isHidden());
    QApplication::processEvents();
    EXPECT_LT(tabView->x(), 200);
    EXPECT_EQ(label->x(), labelX);
}

TEST(OptionViewStyle, TheTabTreeIsReadAgainAtEverySwitch)
{
    PlacedWindow w;
    auto *model = new DataSource(w.outline);
    // Straight after the switch, without waiting for the event loop.
    applyOptionViewStyle(kTreeViewStyleTag, w.treeArea, w.tabView, w.outline);
    EXPECT_EQ(model->rowCount(), 2);
    w.tabView->addTab(new QLabel(QStringLiteral("Quality")), QStringLiteral("Quality"));
    applyOptionViewStyle(kTabsViewStyleTag, w.treeArea, w.tabView, w.outline);
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->index(2, 0).data().toString(), QStringLiteral("Quality"));

    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    applyOptionViewStyle(kTreeViewStyleTag, w.treeArea, w.tabView, w.outline);
    w.outline->setCurrentIndex(model->index(1, 0));
    EXPECT_EQ(w.tabView->currentIndex(), 1);
    const QString renders = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/window/renders");
    QDir().mkpath(renders);
    EXPECT_TRUE(w.window.grab().save(renders + QStringLiteral("/OptionViewStyleTree.png")));
}

} // namespace
