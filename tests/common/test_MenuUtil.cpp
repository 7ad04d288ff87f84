#include "Common/ui/LayoutUtil.h"
#include "Common/ui/MenuUtil.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QAction *addItem(QMenu *menu, const QString &title, const QString &action)
{
    QAction *item = menu->addAction(title);
    item->setProperty(MenuUtil::kActionProperty, action);
    return item;
}

// File [Open, Recent > [Clear, Print]], Edit [Print...]: "Print" appears twice, the
// first in depth-first order being inside File's submenu.
class MenuUtilTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = bar.addMenu(QStringLiteral("File"));
        addItem(file, QStringLiteral("Open"), QStringLiteral("openDocument:"));
        file->addSeparator();
        recent = file->addMenu(QStringLiteral("Recent"));
        addItem(recent, QStringLiteral("Clear"), QStringLiteral("clearRecent:"));
        deepPrint = addItem(recent, QStringLiteral("Print"), QStringLiteral("printRecent:"));
        QMenu *edit = bar.addMenu(QStringLiteral("Edit"));
        laterPrint = addItem(edit, QStringLiteral("Print"), QStringLiteral("print:"));
        named = edit->addAction(QStringLiteral("Undo"));
        named->setObjectName(QStringLiteral("undo:"));
    }

    QMenuBar bar;
    QMenu *file = nullptr;
    QMenu *recent = nullptr;
    QAction *deepPrint = nullptr;
    QAction *laterPrint = nullptr;
    QAction *named = nullptr;
};

TEST_F(MenuUtilTest, FindsDepthFirstByTitleAndAction)
{
    EXPECT_EQ(MenuUtil::findMenuItem_withTitle(&bar, QStringLiteral("Print")), deepPrint);
    EXPECT_EQ(MenuUtil::findMenuItem_withTitle(&bar, QStringLiteral("Clear"))->text(), QStringLiteral("Clear"));
    EXPECT_EQ(MenuUtil::findMenuItem_withTitle(&bar, QStringLiteral("Nothing")), nullptr);
    EXPECT_EQ(MenuUtil::findMenuItem_withAction(&bar, QStringLiteral("print:")), laterPrint);
    EXPECT_EQ(MenuUtil::findMenuItem_withAction(&bar, QStringLiteral("undo:")), named);
    EXPECT_EQ(MenuUtil::findMenuItem_withAction(&bar, QStringLiteral("quit:")), nullptr);
    EXPECT_EQ(MenuUtil::findMenuItem_withAction(nullptr, QStringLiteral("print:")), nullptr);
}

TEST_F(MenuUtilTest, RetitlesItemsAndSubmenus)
{
    EXPECT_TRUE(MenuUtil::setMenuItemTitle_withAction(&bar, QStringLiteral("print:"), QStringLiteral("Drucken")));
    EXPECT_EQ(laterPrint->text(), QStringLiteral("Drucken"));
    EXPECT_TRUE(MenuUtil::setMenuItemTitle_withTitle(&bar, QStringLiteral("Print"), QStringLiteral("Imprimer")));
    EXPECT_EQ(deepPrint->text(), QStringLiteral("Imprimer"));
    EXPECT_FALSE(MenuUtil::setMenuItemTitle_withTitle(&bar, QStringLiteral("Nothing"), QStringLiteral("x")));

    // File: Open, separator, Recent.
    EXPECT_TRUE(MenuUtil::setMenuItemTitle_atIndex(file, 2, QStringLiteral("Zuletzt")));
    EXPECT_EQ(recent->title(), QStringLiteral("Zuletzt"));
    EXPECT_EQ(recent->menuAction()->text(), QStringLiteral("Zuletzt"));
    EXPECT_FALSE(MenuUtil::setMenuItemTitle_atIndex(file, 9, QStringLiteral("x")));
}

TEST(LayoutUtil, FloatRanges)
{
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
    hidden.hide();

    EXPECT_EQ(LayoutUtil::bottomOf(&low), 50);
    EXPECT_LT(LayoutUtil::compareViewsBottom(&low, &top), 0);
    EXPECT_EQ(LayoutUtil::visibleSubViews(&parent).size(), 3);
    EXPECT_EQ(LayoutUtil::visibleNearNorthView(&parent, &middle), &top);
    EXPECT_EQ(LayoutUtil::visibleNearNorthView(&parent, &top), nullptr);
    EXPECT_EQ(LayoutUtil::visibleSouthViews(&parent, &middle), QList<QWidget *>{&low});
    EXPECT_EQ(LayoutUtil::visibleRangeViews(&parent, &top, &low), QList<QWidget *>{&middle});

    // Close `low` up to 10 pixels below `top`: its top edge lands at top's bottom - 10.
    LayoutUtil::closeViewsToView({&low}, &top, 10);
    EXPECT_EQ(LayoutUtil::bottomOf(&low) + low.height(), LayoutUtil::bottomOf(&top) - 10);
    LayoutUtil::moveViews({&low}, 5, 0);
    EXPECT_EQ(low.x(), 5);
    EXPECT_EQ(LayoutUtil::viewReversePosi(&middle, &top), QPoint(0, 50));
}

} // namespace
