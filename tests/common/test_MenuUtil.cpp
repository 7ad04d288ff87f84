/*
 * Exercises menu helpers and layout helpers. Menus are plain trees of values: the search,
 * retitling and localizing functions walk such a tree, changing titles in place, and a separate
 * step turns it into real Qt menus whose triggers report an action string to a callback. The
 * layout tests do not depend on the menus; they check range arithmetic and the finding and moving
 * of sibling widgets, with positions measured upward from the parent's bottom edge while Qt
 * measures downward from the top.
 */
#include "Common/ui/LayoutUtil.h"
#include "Common/MenuUtil.h"
#include "Common/ui/MenuBarView.h"

#include <QAction>
#include <QMenu>
#include <QMap>
#include <QMenuBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// File [Open, -, Recent > [Clear, Print]], Edit [Print, Undo]: "Print" appears twice,
// the first in depth-first order being inside File's submenu.
Menu sampleMenu()
{
    Menu menu;
    // The separator takes a position of its own, so Recent is at index 2 of File. The tests below
    // depend on these positions.
    menu.items = {
        MenuItem::submenuItem(
            QStringLiteral("File"),
            {MenuItem::actionItem(QStringLiteral("Open"), QStringLiteral("openDocument:")), MenuItem::separatorItem(),
             MenuItem::submenuItem(QStringLiteral("Recent"),
                                   {MenuItem::actionItem(QStringLiteral("Clear"), QStringLiteral("clearRecent:")),
                                    MenuItem::actionItem(QStringLiteral("Print"), QStringLiteral("printRecent:"))})}),
        MenuItem::submenuItem(QStringLiteral("Edit"),
                              {MenuItem::actionItem(QStringLiteral("Print"), QStringLiteral("print:")),
                               MenuItem::actionItem(QStringLiteral("Undo"), QStringLiteral("undo:"), "Ctrl+Z")}),
    };
    return menu;
}

} // namespace

TEST(MenuUtilTest, FindsDepthFirstByTitleAndAction)
{
    Menu menu = sampleMenu();
    // The finders return pointers into this tree, so comparing addresses tells the two Print items
    // apart. Adding or removing items while such a pointer is held could leave it dangling.
    MenuItem *deepPrint = &menu.items[0].submenu[2].submenu[1];
    MenuItem *laterPrint = &menu.items[1].submenu[0];
    EXPECT_EQ(MenuUtil::findMenuItem_withTitle(menu.items, QStringLiteral("Print")), deepPrint);
    EXPECT_EQ(MenuUtil::findMenuItem_withTitle(menu.items, QStringLiteral("Clear"))->title, QStringLiteral("Clear"));
    EXPECT_EQ(MenuUtil::findMenuItem_withTitle(menu.items, QStringLiteral("Nothing")), nullptr);
    EXPECT_EQ(MenuUtil::findMenuItem_withTitle(menu.items, QString()), nullptr) << "separators have no title";
    // Actions are compared whole: printRecent: comes earlier in the walk and must not match.
    EXPECT_EQ(MenuUtil::findMenuItem_withAction(menu.items, QStringLiteral("print:")), laterPrint);
    EXPECT_EQ(MenuUtil::findMenuItem_withAction(menu.items, QStringLiteral("undo:")), &menu.items[1].submenu[1]);
    EXPECT_EQ(MenuUtil::findMenuItem_withAction(menu.items, QStringLiteral("quit:")), nullptr);
    EXPECT_EQ(MenuUtil::findMenuItem_withAction(std::vector<MenuItem>(), QStringLiteral("print:")), nullptr);
}

TEST(MenuUtilTest, RetitlesItemsAndSubmenus)
{
    Menu menu = sampleMenu();
    // The action reaches the item in Edit; a search by title would stop at the Print under Recent.
    EXPECT_TRUE(MenuUtil::setMenuItemTitle_withAction(menu.items, QStringLiteral("print:"), QStringLiteral("Drucken")));
    EXPECT_EQ(menu.items[1].submenu[0].title, QStringLiteral("Drucken"));
    EXPECT_TRUE(MenuUtil::setMenuItemTitle_withTitle(menu.items, QStringLiteral("Print"), QStringLiteral("Imprimer")));
    EXPECT_EQ(menu.items[0].submenu[2].submenu[1].title, QStringLiteral("Imprimer"));
    EXPECT_FALSE(MenuUtil::setMenuItemTitle_withTitle(menu.items, QStringLiteral("Nothing"), QStringLiteral("x")));

    // File: Open, separator, Recent: by position, the submenu takes the title too.
    std::vector<MenuItem> &file = menu.items[0].submenu;
    EXPECT_TRUE(MenuUtil::setMenuItemTitle_atIndex(file, 2, QStringLiteral("Zuletzt")));
    EXPECT_EQ(file[2].title, QStringLiteral("Zuletzt"));
    EXPECT_EQ(file[2].submenuTitle, QStringLiteral("Zuletzt"));
    // File has three items, so 9 and -1 lie beyond either end, and both calls report failure.
    EXPECT_FALSE(MenuUtil::setMenuItemTitle_atIndex(file, 9, QStringLiteral("x")));
    EXPECT_FALSE(MenuUtil::setMenuItemTitle_atIndex(file, -1, QStringLiteral("x")));
}

TEST(MenuUtilTest, LocalizesByPositionActionAndPlaceholderThenPutsInTheName)
{
    Menu menu;
    // The title x gives no hint, so its text has to come from the action: chooseFiles: leads to
    // the key MenuItem:chooseFiles. The services item has no action and is known by its
    // placeholder title.
    menu.items = {
        MenuItem::submenuItem(
            QStringLiteral("%@"),
            {MenuItem::actionItem(QStringLiteral("About %@"), QStringLiteral("about:")),
             MenuItem::actionItem(QStringLiteral("(preferences)"), QStringLiteral("_showPreferencePanel:")),
             MenuItem::submenuItem(QStringLiteral("(services)"), {})}),
        MenuItem::submenuItem(QStringLiteral("File"),
                              {MenuItem::actionItem(QStringLiteral("x"), QStringLiteral("chooseFiles:"))}),
    };
    const QMap<QString, QString> table = {
        {QStringLiteral("MenuItem:application"), QStringLiteral("%@")},
        {QStringLiteral("MenuItem:about"), QStringLiteral("About %@")},
        {QStringLiteral("MenuItem:preferences"), QStringLiteral("Preferences...")},
        {QStringLiteral("MenuItem:file"), QStringLiteral("Datei")},
        {QStringLiteral("MenuItem:chooseFiles"), QStringLiteral("Dateien w\u00e4hlen...")},
    };
    // Keys the table lacks stand for themselves.
    MenuUtil::setupMenuItemTitles(menu, [&table](const QString &key) { return table.value(key, key); });
    // The name goes in last because the localized titles bring in %@ themselves. Its own %d and &
    // must come out unchanged, so it is inserted as plain text and not read as a format.
    MenuUtil::replaceApplicationName(menu, QStringLiteral("Lob %d & Co"));
    EXPECT_EQ(menu.items[0].title, QStringLiteral("Lob %d & Co"));
    EXPECT_EQ(menu.items[0].submenuTitle, QStringLiteral("Lob %d & Co"));
    EXPECT_EQ(menu.items[0].submenu[0].title, QStringLiteral("About Lob %d & Co"));
    EXPECT_EQ(menu.items[0].submenu[1].title, QStringLiteral("Preferences..."));
    EXPECT_EQ(menu.items[0].submenu[2].title, QStringLiteral("MenuItem:services"));
    EXPECT_EQ(menu.items[1].title, QStringLiteral("Datei"));
    EXPECT_EQ(menu.items[1].submenu[0].title, QStringLiteral("Dateien w\u00e4hlen..."));
}

TEST(MenuBarView, ShowsTheMenuAndHandsOnTheChosenAction)
{
    Menu menu = sampleMenu();
    menu.items[1].submenu[0].title = QStringLiteral("Print & Save");
    QMenuBar bar;
    QStringList performed;
    int shown = 0;
    // The first callback receives the action of a triggered item; the second runs when a top-level
    // menu is about to open. Both capture locals by reference, so those must still exist when the
    // menus are used.
    menubarview::showMenu(
        &bar, menu, [&performed](const QString &action) { performed.append(action); }, [&shown] { ++shown; });
    ASSERT_EQ(bar.actions().size(), 2);
    EXPECT_EQ(menubarview::topLevelMenu(&bar, 0)->title(), QStringLiteral("File"));
    EXPECT_EQ(menubarview::topLevelMenu(&bar, 2), nullptr);
    QAction *print = menubarview::actionFor(&bar, QStringLiteral("print:"));
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->text(), QStringLiteral("Print && Save")) << "an '&' is shown, not a mnemonic";
    EXPECT_EQ(menubarview::actionFor(&bar, QStringLiteral("undo:"))->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+Z")));
    ASSERT_NE(menubarview::actionFor(&bar, QStringLiteral("printRecent:")), nullptr) << "submenus' items too";
    print->trigger();
    menubarview::actionFor(&bar, QStringLiteral("printRecent:"))->trigger();
    EXPECT_EQ(performed, (QStringList{QStringLiteral("print:"), QStringLiteral("printRecent:")}));
    // Emitting the signal directly runs the callback without opening a popup.
    emit menubarview::topLevelMenu(&bar, 1)->aboutToShow();
    EXPECT_EQ(shown, 1);

    // Shown again: the bar holds the new menu only.
    menu.items.pop_back();
    // Edit is gone from the tree, so print: must no longer be found. An empty callback is
    // accepted.
    menubarview::showMenu(&bar, menu, {});
    EXPECT_EQ(bar.actions().size(), 1);
    EXPECT_EQ(menubarview::actionFor(&bar, QStringLiteral("print:")), nullptr);
}

TEST(LayoutUtil, FloatRanges)
{
    // A range is a start and a length: {0, 10} and {5, 10} cover 0 to 10 and 5 to 15, so they
    // share {5, 5} and span {0, 15}. The union also covers a gap between its two ranges. Ranges
    // that lie apart or only touch share {0, 0}, not an empty range at the meeting point.
    const struct
    {
        FloatRange a, b, intersection, unionRange;
    } cases[] = {
        {{0, 10}, {5, 10}, {5, 5}, {0, 15}}, {{5, 10}, {0, 10}, {5, 5}, {0, 15}}, {{0, 5}, {10, 5}, {0, 0}, {0, 15}},
        {{0, 10}, {2, 3}, {2, 3}, {0, 10}},  {{0, 5}, {5, 5}, {0, 0}, {0, 10}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(_IntersectionRange(c.a, c.b), c.intersection);
        EXPECT_EQ(_UnionRange(c.a, c.b), c.unionRange);
    }
}

TEST(LayoutUtil, FindsAndMovesVisibleViewsByTheirBottoms)
{
    QWidget parent;
    parent.resize(200, 300);
    // Qt y grows downward; bottoms (upward from the parent's bottom) are 250, 150 and 50.
    QWidget top(&parent), middle(&parent), low(&parent), hidden(&parent);
    top.setGeometry(0, 30, 100, 20);
    middle.setGeometry(0, 130, 100, 20);
    low.setGeometry(0, 230, 100, 20);
    hidden.setGeometry(0, 60, 100, 20);
    // Its bottom would be 220, between middle and top, so counting it would make it the nearest
    // view north of middle. The parent is never shown, so QWidget::isVisible() is false for all of
    // these views; what counts here is the explicit hide.
    hidden.hide();

    // The parent's height less the lower edge in Qt's terms: 300 - (230 + 20) = 50.
    EXPECT_EQ(LayoutUtil::bottomOf(&low), 50);
    EXPECT_LT(LayoutUtil::compareViewsBottom(&low, &top), 0);
    EXPECT_EQ(LayoutUtil::visibleSubViews(&parent).size(), 3);
    EXPECT_EQ(LayoutUtil::visibleNearNorthView(&parent, &middle), &top);
    EXPECT_EQ(LayoutUtil::visibleNearNorthView(&parent, &top), nullptr);
    EXPECT_EQ(LayoutUtil::visibleSouthViews(&parent, &middle), QList<QWidget *>{&low});
    // The two views that bound the range are left out of the result.
    EXPECT_EQ(LayoutUtil::visibleRangeViews(&parent, &top, &low), QList<QWidget *>{&middle});

    // Close `low` up to 10 pixels below `top`: its top edge lands at top's bottom - 10.
    LayoutUtil::closeViewsToView({&low}, &top, 10);
    // The bottom of top is 250, so the top edge of low lands at 240, which puts its bottom at 220
    // and its y at 60.
    EXPECT_EQ(LayoutUtil::bottomOf(&low) + low.height(), LayoutUtil::bottomOf(&top) - 10);
    LayoutUtil::moveViews({&low}, 5, 0);
    EXPECT_EQ(low.x(), 5);
    EXPECT_EQ(LayoutUtil::viewReversePosi(&middle, &top), QPoint(0, 50));
}
