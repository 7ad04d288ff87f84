// The current-settings pane on its real view: the view loaded once with its tree
// bound, what showing the pane asks of the host, the busy indicator around it, and
// a profile change refreshing the tree. Renders
// tests/plugins/renders/CurrentSettingPane.png under the build folder.

#include "TreeHostFake.h"

#include "Lobpress/plugins/ui/CurrentSettingPaneController.h"
#include "TestEnvironment.h"
#include "platform/Exception.h"
#include "platform/SystemLog.h"

#include <QDir>
#include <QProgressBar>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using lobpress::plugins::CurrentSettingPaneController;
using namespace treeitems;

namespace {

class CurrentSettingPaneTest : public ::testing::Test
{
protected:
    CurrentSettingPaneTest()
    {
        host.loadedPanes = {{"Page", "Paper"}, {"Finish", "Finishing"}};
        host.tree = root({named("CurrentSetting", {pane("Page", {differing(aliased("Paper size"))}),
                                                   pane("Finish", {aliased("Staple")})}),
                          pane("Quality")});
        host.values = QVariantMap{{"PageSize", "A4"}};
    }

    TreeHostFake host;
    CurrentSettingPaneController controller{host};
};

TEST_F(CurrentSettingPaneTest, TheViewIsLoadedOnceWithItsTreeBound)
{
    EXPECT_EQ(controller.outlineView(), nullptr);
    QWidget *view = controller.panelView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(controller.panelView(), view);
    ASSERT_NE(controller.outlineView(), nullptr);
    EXPECT_EQ(controller.outlineView()->model(), &controller.dataSource());
    EXPECT_TRUE(view->isAncestorOf(controller.outlineView()));
    // The current-settings item comes first in the tree: only its panes are rows.
    EXPECT_EQ(controller.dataSource().rowCount(), 2);
    EXPECT_TRUE(controller.progress()->isHidden());
    EXPECT_TRUE(controller.shouldHide());
}

TEST_F(CurrentSettingPaneTest, ShowingReadsTheValuesBehindTheBusyIndicator)
{
    controller.panelView()->show();
    bool busyMeanwhile = false;
    host.whileGathering = [&] {
        busyMeanwhile = !controller.progress()->isHidden() && controller.progress()->maximum() == 0;
    };
    controller.outlineView()->expandAll();

    controller.willShow();
    EXPECT_EQ(host.enabledStatesCalls, (QList<QVariantList>{{0, false, false, false}}));
    EXPECT_EQ(host.gatherCalls, (QList<QVariantList>{{1, 0, false, false, false}}));
    EXPECT_TRUE(busyMeanwhile);
    EXPECT_TRUE(controller.progress()->isHidden());
    EXPECT_EQ(controller.dataSource().currentPrintOption(), host.values);
    // The values are kept, not shown: the tree stays as the user left it.
    EXPECT_TRUE(controller.outlineView()->isExpanded(controller.dataSource().index(1, 0)));
}

TEST_F(CurrentSettingPaneTest, ShowingWithoutLoadedPanesStillReadsAndStopsTheIndicator)
{
    controller.panelView();
    host.enabledStatesThrow = true;
    platform::log::Capture log;
    EXPECT_NO_THROW(controller.willShow());
    EXPECT_EQ(host.gatherCalls.size(), 1);
    EXPECT_TRUE(controller.progress()->isHidden());
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("### ## updateEnabledStates: ## plug-in table is nil")});
}

TEST_F(CurrentSettingPaneTest, AProfileChangeReadsTheProfileAndRefreshesTheTree)
{
    controller.panelView()->show();
    QTreeView *outline = controller.outlineView();
    outline->expandAll();
    const QString cps = testenv::freshDirectory("pane-profile") + "/Matte.cps";
    ASSERT_TRUE(testenv::writeFile(cps, "NAME=Matte\n"));

    controller.profileSelectionDidChange(cps);
    ASSERT_TRUE(controller.dataSource().profileDictionary().has_value());
    EXPECT_EQ(controller.dataSource().profileDictionary()->value("NAME").toString(), QStringLiteral("Matte"));
    EXPECT_TRUE(outline->isExpanded(controller.dataSource().index(0, 0)));  // leads to a differing item
    EXPECT_FALSE(outline->isExpanded(controller.dataSource().index(1, 0))); // does not
    EXPECT_TRUE(controller.progress()->isHidden());

    controller.profileSelectionDidChange(QString(""));
    EXPECT_FALSE(controller.dataSource().profileDictionary().has_value());

    // A profile file that is gone is the caller's to show; the indicator stops.
    EXPECT_THROW(controller.profileSelectionDidChange(cps + ".gone"), platform::Exception);
    EXPECT_TRUE(controller.progress()->isHidden());
}

TEST_F(CurrentSettingPaneTest, ThePaneRenders)
{
    QWidget *view = controller.panelView();
    view->resize(320, 240);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    controller.willShow();
    controller.profileSelectionDidChange(QString(""));
    const QString renders = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/plugins/renders");
    QDir().mkpath(renders);
    EXPECT_TRUE(view->grab().save(renders + QStringLiteral("/CurrentSettingPane.png")));
}

} // namespace
