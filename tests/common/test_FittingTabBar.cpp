// The tab bar that shows every tab in the width it has: how the width is shared out
// (a table of cases), and a real tab widget narrower than its tabs' full texts, its
// wide tabs elided with their full text as tooltip, widened again to show them all.

#include "Common/ui/FittingTabBar.h"

#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <numeric>

namespace {

struct WidthCase
{
    const char *name;
    QList<int> natural;
    int room;
    QList<int> fitted;
};

const WidthCase kWidthCases[] = {
    {"RoomToSpare", {50, 80, 40}, 400, {50, 80, 40}},
    {"ExactlyTheRoom", {50, 80, 40}, 170, {50, 80, 40}},
    {"OnlyTheWidestGivesWay", {50, 120, 40}, 170, {50, 80, 40}},
    {"TheTwoWidestShareOneWidth", {50, 120, 100, 40}, 250, {50, 80, 80, 40}},
    {"LeftOverPixelsToTheFirstCutTabs", {50, 120, 100, 40}, 251, {50, 81, 80, 40}},
    {"LessRoomThanTheNarrowestGivesEvenShares", {50, 120, 40}, 60, {20, 20, 20}},
    {"NoRoomAtAll", {50, 120}, 0, {0, 0}},
    {"NoTabs", {}, 100, {}},
};

class FittedWidths : public ::testing::TestWithParam<WidthCase>
{};

TEST_P(FittedWidths, TheWidestGiveWayFirstAndTheWholeFills)
{
    const WidthCase &c = GetParam();
    const QList<int> fitted = fittedTabWidths(c.natural, c.room);
    EXPECT_EQ(fitted, c.fitted);
    const int total = std::accumulate(c.natural.begin(), c.natural.end(), 0);
    if (total > c.room) {
        EXPECT_EQ(std::accumulate(fitted.begin(), fitted.end(), 0), c.room);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FittedWidths, ::testing::ValuesIn(kWidthCases),
                         [](const ::testing::TestParamInfo<WidthCase> &param) {
                             return std::string(param.param.name);
                         });

const char *const kTitles[] = {"Page",          "Sheets",  "Layout", "Finishing",       "Front position",
                               "Back position", "Quality", "Color",  "Forms and memos", "Job"};

QString toolTipAt(QTabBar *bar, int index)
{
    const QPoint at = bar->tabRect(index).center();
    QHelpEvent help(QEvent::ToolTip, at, bar->mapToGlobal(at));
    QCoreApplication::sendEvent(bar, &help);
    const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return text;
}

TEST(FittingTabBar, ANarrowWidgetShowsEveryTabAndTheWidestCutShort)
{
    FittingTabWidget tabs;
    for (const char *title : kTitles)
        tabs.addTab(new QLabel(QString::fromLatin1(title)), QString::fromLatin1(title));
    FittingTabBar *bar = tabs.fittingTabBar();
    const int natural = bar->sizeHint().width();
    ASSERT_GT(natural, 0);
    EXPECT_LT(tabs.minimumSizeHint().width(), natural) << "the widget can be narrower than its tabs";

    tabs.resize(natural * 3 / 4, 200);
    tabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    EXPECT_EQ(bar->sizeHint().width(), natural) << "the hint stays what the full texts need";
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << kTitles[i];
    for (const QToolButton *arrow : bar->findChildren<QToolButton *>())
        EXPECT_FALSE(arrow->isVisible()) << "no scroll arrows";
    const int page = 0;
    const int forms = 8;
    EXPECT_FALSE(bar->isTabTextElided(page));
    EXPECT_TRUE(toolTipAt(bar, page).isEmpty()) << "a whole tab needs no tooltip";
    ASSERT_TRUE(bar->isTabTextElided(forms));
    EXPECT_EQ(toolTipAt(bar, forms), QStringLiteral("Forms and memos"));
    // A tooltip of the tab's own is left to show as it is.
    bar->setTabToolTip(forms, QStringLiteral("Forms, memos and stamps"));
    EXPECT_EQ(toolTipAt(bar, forms), QStringLiteral("Forms, memos and stamps"));

    // Wide enough again, every tab has its full text.
    tabs.resize(natural + 40, 200);
    QCoreApplication::sendPostedEvents();
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_FALSE(bar->isTabTextElided(i)) << kTitles[i];
}

} // namespace
