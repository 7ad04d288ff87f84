// The option window as the program makes it (installOptionWindow) with the product's
// panes loaded: a favorite chosen in the popup reaches the panes' controls, the
// controls' own notifications mark it changed while the window's restores do not,
// and the tree style shows the tab tree of the real panes (rendered to
// tests/window/renders/OptionWindow-ProductPanesTree.png under the build folder).

#include "Common/AppPreference.h"
#include "Common/BundleSupport.h"
#include "Lobpress/plugins/PanePlugInMgr.h"
#include "Lobpress/plugins/ui/PanePlugInControls.h"
#include "Lobpress/window/OptionWinController.h"
#include "Lobpress/window/ui/OptionWindow.h"
#include "Lobpress/window/ui/SmallWindows.h"
#include "platform/Alert.h"
#include "platform/NotificationCenter.h"
#include "support/TestEnvironment.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLayout>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using lobpress::window::OptionWinController;
using lobpress::window::OptionWindow;

/// The rule engine's name for the value a control announces.
const QString kParamaterKey = QStringLiteral("Paramater");

class OptionWinProductPanes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // As the program starts: the panes' control builder, the small windows, the
        // option window, then the product's bundles.
        lobpress::plugins::PanePlugInControls::installInSharedHost();
        installSmallWindows();
        controller = &lobpress::window::installOptionWindow();
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<OptionWindow *>(widget))
                window = found;
        }
        ASSERT_TRUE(window);
        ASSERT_TRUE(host().loadPlugIns());
        ASSERT_FALSE(host().paneNames().isEmpty());
    }

    void TearDown() override
    {
        if (controller && controller->isShown())
            controller->cancelButton();
    }

    static lobpress::plugins::PanePlugInMgr &host() { return lobpress::plugins::PanePlugInMgr::sharedInstance(); }

    void show()
    {
        const QString document = testenv::freshDirectory(QStringLiteral("productpanes")) + QStringLiteral("/a.pdf");
        ASSERT_TRUE(testenv::writeFile(document, "%PDF-1.4\n%%EOF\n"));
        QStringList collected{document};
        controller->startToShowWindow(collected);
        ASSERT_TRUE(window->isVisible());
    }

    platform::ScriptedAlertPresenter alerts;
    OptionWinController *controller = nullptr;
    OptionWindow *window = nullptr;
};

TEST_F(OptionWinProductPanes, FavoriteReachesTheControlsAndTheirEditsMarkIt)
{
    // A favorite as the server tag form has it: five copies.
    AppPreference::sharedInstance().saveFavoriteOnFavoriteDirectory(QStringLiteral("Five copies"), QString(),
                                                                    {{QStringLiteral("PR_COPIES"), 5}});
    show();
    QComboBox *popup = window->favoritePopup();
    const int index = popup->findText(QStringLiteral("Five copies"));
    ASSERT_GE(index, 0);
    popup->setCurrentIndex(index);
    emit popup->activated(index);
    EXPECT_EQ(host().getStringValueFromKey(QStringLiteral("Copies")), QStringLiteral("5"));
    EXPECT_FALSE(controller->windowState().favoriteEdited) << "the restore's notifications are not edits";

    // A notification that names no option is no edit either.
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("ShouldStartNewOperationNotification"));
    EXPECT_FALSE(controller->windowState().favoriteEdited);

    // The Copies control tells the rule engine of a value the user typed.
    host().setStringValue(QStringLiteral("7"), QStringLiteral("Copies"));
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("Copies"), nullptr,
                                                       {{kParamaterKey, QStringLiteral("7")}});
    EXPECT_TRUE(controller->windowState().favoriteEdited);
    EXPECT_EQ(popup->currentText(), BSLocalizedString(OptionWinController::kFavoriteEditedFormatKey)
                                        .replace(QStringLiteral("%@"), QStringLiteral("Five copies")));

    emit popup->activated(popup->currentIndex());
    EXPECT_EQ(host().getStringValueFromKey(QStringLiteral("Copies")), QStringLiteral("5")) << "chosen again: back";
    EXPECT_EQ(popup->currentText(), QStringLiteral("Five copies"));
}

TEST_F(OptionWinProductPanes, TreeStyleListsTheProductsPanesAndRenders)
{
    show();
    window->setViewStyle(OptionWindow::TreeStyle);
    QAbstractItemModel *outline = window->outlineView()->model();
    ASSERT_TRUE(outline);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outline->rowCount() >= window->tabView()->count(); }));
    EXPECT_EQ(outline->index(0, 0).data().toString(), window->tabView()->tabText(0));
    const int last = window->tabView()->count() - 1;
    window->outlineView()->setCurrentIndex(outline->index(last, 0));
    EXPECT_EQ(window->tabView()->currentIndex(), last) << "the outline drives the tab view";

    window->resize(window->sizeHint().expandedTo(QSize(980, 760)));
    QApplication::processEvents();
    window->layout()->activate();
    const QString renders = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/window/renders");
    QDir().mkpath(renders);
    EXPECT_TRUE(window->grab().save(renders + QStringLiteral("/OptionWindow-ProductPanesTree.png")));
    window->setViewStyle(OptionWindow::TabsStyle);
}

} // namespace
