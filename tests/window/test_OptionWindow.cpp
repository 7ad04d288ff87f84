// The option window's view over a controller whose plug-in host, job queue and
// small windows are fakes: what it shows, what the user's clicks do, the close box,
// the view styles, the favorite popup and the save button's menu, and its pictures
// (tests/window/renders/OptionWindow*.png under the build folder).

#include "OptionWinFakes.h"

#include "Common/AppFileType.h"
#include "Common/BundleSupport.h"
#include "Common/ui/FittingTabBar.h"
#include "Lobpress/window/OptionWinController.h"
#include "Lobpress/window/ui/OptionWinAdapters.h"
#include "Lobpress/window/ui/OptionWindow.h"
#include "platform/Alert.h"
#include "platform/SettingsFolders.h"
#include "platform/UserDefaults.h"
#include "support/KeyboardTesting.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLayout>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace optionwin;
using lobpress::window::OptionWindow;
using Controller = lobpress::window::OptionWinController;

namespace {

/// A host with two panes, each a page with a label.
struct PanesHost : FakeHost
{
    // A test may put its own page in here before the start; panelView() then hands out that page
    // and builds no label for the pane.
    QMap<QString, QWidget *> pages;
    // Set before the start by the tests that want the panes in a tree.
    bool tree = false;
    QStringList names{QStringLiteral("Basic"), QStringLiteral("Finishing")};
    QStringList tabPaneNames() override { return names; }
    // Makes the shown title differ from the pane's name, so a check can tell which of the two the
    // view uses: "Basic" is the key, "Basic settings" the tab text.
    QString suffix = QStringLiteral(" settings");
    QString panelName(const QString &paneName) override { return paneName + suffix; }
    // Builds the page at the first request and returns the same pointer afterwards, so tests can
    // compare it with the widget in the tab view. The page is made without a parent; the tab
    // widget it is added to becomes its parent.
    QWidget *panelView(const QString &paneName) override
    {
        if (!pages.contains(paneName))
            pages.insert(paneName, new QLabel(QStringLiteral("Options of ") + paneName));
        return pages.value(paneName);
    }
    bool isTabTreeView() override { return tree; }
};

// The view acts on the controller and the controller on the fakes, so a test can click in the view
// and read the result from the queue, the owner or the host.
class OptionWindowTest : public ::testing::Test, protected RoadParts
{
protected:
    void SetUp() override
    {
        controller = std::make_unique<Controller>(servicesWith(host));
        // The view is built before any run starts, so it is already there when the controller
        // shows the window.
        view = std::make_unique<OptionWindow>(*controller);
    }

    void start(QStringList paths) { controller->startToShowWindow(paths); }

    // The order of these three matters: the view refers to the controller and the controller to
    // the host. Destruction runs backwards, so each goes before what it uses.
    PanesHost host;
    std::unique_ptr<Controller> controller;
    std::unique_ptr<OptionWindow> view;
};

TEST_F(OptionWindowTest, ShowsTheRunAndRendersItself)
{
    const QString a = document(QStringLiteral("Quarterly report.pdf"));
    // The second document is what brings up the box for using the same settings for the next one.
    start({handOff(), a, document(QStringLiteral("b.pdf"))});
    ASSERT_TRUE(view->isVisible());

    EXPECT_EQ(view->destinationPopup()->count(), 1);
    EXPECT_EQ(view->destinationPopup()->currentText(), QStringLiteral("Local print server"));
    EXPECT_EQ(view->printerInfoField()->text(), QStringLiteral("Local print server 127.0.0.1:8631 LobpressPrinter"));
    EXPECT_EQ(view->fileNameField()->text(), QStringLiteral("Quarterly report.pdf"));
    EXPECT_TRUE(view->fileInfoField()->text().startsWith(QStringLiteral("Size: ")));
    EXPECT_EQ(view->jobNameField()->text(), BSLocalizedString(QStringLiteral("Auto")));
    EXPECT_TRUE(view->printButton()->isEnabled());
    EXPECT_EQ(view->printButton()->text(), QStringLiteral("Print"));
    EXPECT_TRUE(view->sameSettingForNextBox()->isVisible()) << "two documents";
    // Fatal on purpose: the checks below reach for tabs 0 and 1.
    ASSERT_EQ(view->tabView()->count(), 2);
    EXPECT_EQ(view->tabView()->tabText(0), QStringLiteral("Basic settings"));
    // Compares pointers: the tab must hold the host's own page, in the order in which the host
    // names its panes.
    EXPECT_EQ(view->tabView()->widget(1), host.pages.value(QStringLiteral("Finishing")));
    EXPECT_FALSE(view->outlineView()->isVisible()) << "tabs style first";

    // Looks each widget up by its object name. The spelling has to match the view's letter for
    // letter, "_distinationPopup" included, so renaming a widget there means changing this list.
    for (const char *name : {"_cancelButton",
                             "_distinationPopup",
                             "_tabView",
                             "_printButton",
                             "_profilePopup",
                             "_favoritePopup",
                             "_fileIcon",
                             "_fileName",
                             "_fileInfo",
                             "_isSameSettingForNext",
                             "_isSaveToFile",
                             "_isUseServerSetting",
                             "_jobName",
                             "_JobNameButton",
                             "_paneBox",
                             "_saveSettingsButton",
                             "_setDestinationButton",
                             "_printOrderButton",
                             "_versionInfoButton",
                             "_outlineView",
                             "_viewStyle",
                             "_logicalPrinterInfoField",
                             "_captionFile",
                             "_captionPrinter",
                             "_captionProfileSettings",
                             "_downloadButton",
                             "_downloadSpotColorButton",
                             "_savePanelAccessoryView",
                             "_isPrintWithoutSettingsWindow",
                             "_isPassPrintOrderDlg"})
        EXPECT_TRUE(view->findChild<QWidget *>(QString::fromLatin1(name))) << name;

    // Takes the larger value in each direction: a hint of 900 by 400 would give 900 by 560. The
    // picture is thus never smaller than 760 by 560 nor smaller than the contents ask for.
    view->resize(view->sizeHint().expandedTo(QSize(760, 560)));
    QCoreApplication::sendPostedEvents(); // the layout requests of the texts just set
    view->layout()->activate();
    const QString renders = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/window/renders");
    // save() does not create folders and returns false when the target folder is absent, so the
    // folder is made first.
    QDir().mkpath(renders);
    EXPECT_TRUE(view->grab().save(renders + QStringLiteral("/OptionWindow.png")));
}

TEST_F(OptionWindowTest, ClicksReachTheRoad)
{
    const QString a = document(QStringLiteral("a.pdf"));
    const QString b = document(QStringLiteral("b.pdf"));
    start({handOff(), a, b});

    QTest::mouseClick(view->saveToFileBox(), Qt::LeftButton);
    EXPECT_EQ(view->printButton()->text(), QStringLiteral("Save"));
    // The second click switches saving to a file off again, so that the print button below queues
    // a job.
    QTest::mouseClick(view->saveToFileBox(), Qt::LeftButton);
    EXPECT_EQ(view->printButton()->text(), QStringLiteral("Print"));

    QTest::mouseClick(view->printButton(), Qt::LeftButton);
    // Only the first document is queued. The box for the same settings is off, so the second one
    // waits for its own turn in the window.
    EXPECT_EQ(queue.paths(), QStringList{a});
    EXPECT_TRUE(view->isVisible()) << "the window comes back for the second document";
    EXPECT_EQ(view->fileNameField()->text(), QStringLiteral("b.pdf"));

    QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(view->isVisible());
    // Cancel at the second document also drops the job already queued for the first.
    EXPECT_TRUE(queue.jobs.isEmpty());
    EXPECT_EQ(owner.quits, 1);
}

TEST_F(OptionWindowTest, ReturnPrintsEscapeCancelsAndCtrlTabTurnsThePanesFromAnyControl)
{
    const QString a = document(QStringLiteral("a.pdf"));
    start({handOff(), a, document(QStringLiteral("b.pdf"))});
    // Focus and shortcuts depend on the window being active; without this wait the key checks
    // would hang on timing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    view->sameSettingForNextBox()->setFocus();
    EXPECT_EQ(testenv::controlsTabMisses(view.get()), QStringList{});
    // The Tab check above moves the focus around the window, so it is put back before the keys are
    // sent.
    view->sameSettingForNextBox()->setFocus();
    // Return is sent to a check box further down, so it has to reach the print button from there
    // and not through the button's own focus.
    EXPECT_TRUE(view->printButton()->isDefault());

    // Ctrl+Tab goes from pane 0 to pane 1. Ctrl+PageDown then moves on from the last pane and
    // comes round to pane 0.
    QTest::keyClick(view->sameSettingForNextBox(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(view->tabView()->currentIndex(), 1);
    QTest::keyClick(view->sameSettingForNextBox(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(view->tabView()->currentIndex(), 0);

    QTest::keyClick(view->sameSettingForNextBox(), Qt::Key_Return);
    EXPECT_EQ(queue.paths(), QStringList{a});
    ASSERT_TRUE(view->isVisible()) << "the window comes back for the second document";
    // Sent to the window itself, while it shows the second document.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(owner.quits, 1);
}

TEST_F(OptionWindowTest, CtrlShiftTabTurnsBackAndCtrlWCancelsFromAnyControl)
{
    start({handOff(), document(QStringLiteral("a.pdf"))});
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QWidget *focused = view->saveToFileBox();
    focused->setFocus();
    ASSERT_EQ(view->tabView()->currentIndex(), 0);
    // Shift+Tab as X11 delivers it (Backtab) and as other platforms do (Tab).
    for (const Qt::Key key : {Qt::Key_Backtab, Qt::Key_Tab}) {
        // The start is read afresh in each pass because the first key has already turned the pane:
        // Backtab goes from 0 to 1, Tab with Shift from 1 back to 0.
        const int before = view->tabView()->currentIndex();
        QTest::keyClick(focused, key, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(view->tabView()->currentIndex(), (before + 1) % 2) << "two panes: back is round";
    }

    // Ctrl+W is Cancel: the values as the window first showed them come back, and
    // the run ends.
    host.userEdits(QStringLiteral("Copies"), QStringLiteral("5"));
    // Starting a run restores values too, so the check compares with the count taken here instead
    // of expecting a fixed number.
    const qsizetype restoresBefore = host.restored.size();
    QTest::keyClick(focused, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(view->isVisible());
    EXPECT_GT(host.restored.size(), restoresBefore) << "Cancel restores the values";
    EXPECT_TRUE(queue.jobs.isEmpty());
    EXPECT_EQ(owner.quits, 1);
}

TEST_F(OptionWindowTest, EveryTabIsWhollyInViewWithoutScrollArrowsOnItsScreen)
{
    // Set before the start, which is when the view builds its tabs from these names. Short and
    // long names are mixed so that some can stay whole while others have to give way.
    host.names = {QStringLiteral("Page"),      QStringLiteral("Sheets"),         QStringLiteral("Layout"),
                  QStringLiteral("Finishing"), QStringLiteral("Front position"), QStringLiteral("Back position"),
                  QStringLiteral("Quality"),   QStringLiteral("Color"),          QStringLiteral("Forms and memos"),
                  QStringLiteral("Job")};
    // Without the suffix each tab shows just the pane's name, which is also what the tooltip check
    // expects.
    host.suffix.clear();
    start({handOff(), document(QStringLiteral("a.pdf"))});
    ASSERT_TRUE(view->isVisible());
    // The frame takes part in the geometry checks below, so the window has to be on the screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // The check for shortened texts needs this class; a plain QTabBar gives null here and stops
    // the test before the pointer is used.
    auto *bar = qobject_cast<FittingTabBar *>(view->tabView()->tabBar());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->count(), 10);
    // The window opens as wide as its tabs need where the screen lets it; the
    // offscreen screen (800 px) does not, and the tabs share the width there is.
    const QRect room = view->screen()->availableGeometry();
    // The width the window would need for full tab texts: the bar's wish plus whatever the window
    // has beside the tab view. With a bar asking for 900, a window of 780 and a tab view of 760
    // that makes 920.
    const int needed = bar->sizeHint().width() + view->width() - view->tabView()->width();
    // A precondition and not a result: if the texts fitted the screen, no tab would have to shrink
    // and the checks below would prove nothing.
    ASSERT_GT(needed, room.width()) << "the ten full tab texts are wider than the screen";
    EXPECT_TRUE(room.contains(view->frameGeometry())) << "the window stays on its screen, frame included";
    // The bar's rectangle is translated into the window's coordinates first, since its own
    // position is relative to its parent.
    EXPECT_TRUE(view->rect().contains(QRect(bar->mapTo(view.get(), QPoint(0, 0)), bar->size())));
    // Tab rectangles are in the bar's coordinates, so they compare directly with its own
    // rectangle. A tab scrolled out on either side would fail.
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << bar->tabText(i).toStdString();
    // QTabBar keeps its scroll arrows as tool button children even when they are not needed, so
    // they are checked for being hidden and not for being absent.
    for (const QToolButton *arrow : bar->findChildren<QToolButton *>())
        EXPECT_FALSE(arrow->isVisible()) << "no scroll arrows";

    // The short names stay whole; a long one cut short names itself in full.
    for (const int whole : {0, 7, 9})
        EXPECT_FALSE(bar->isTabTextElided(whole)) << bar->tabText(whole).toStdString();
    // The position of "Forms and memos" in the names above, counted from 0.
    const int forms = 8;
    ASSERT_TRUE(bar->isTabTextElided(forms));
    // Built by hand instead of hovering: the first point, in the bar's coordinates, picks the tab,
    // and the global one places the tip.
    QHelpEvent help(QEvent::ToolTip, bar->tabRect(forms).center(), bar->mapToGlobal(bar->tabRect(forms).center()));
    // sendEvent() returns only after the bar has handled the event, so the tip's text can be read
    // at once.
    QCoreApplication::sendEvent(bar, &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Forms and memos"));
    // Takes the tip down so that it does not linger into the picture or a later test.
    QToolTip::hideText();

    const QString renders = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/window/renders");
    QDir().mkpath(renders);
    EXPECT_TRUE(view->grab().save(renders + QStringLiteral("/OptionWindow-ten-tabs.png")));
}

TEST_F(OptionWindowTest, PrintStaysDisabledWithoutDocumentAndTheCloseBoxEndsTheRun)
{
    // A destination alone: the window opens but has nothing to print.
    start({handOff()});
    ASSERT_TRUE(view->isVisible());
    EXPECT_FALSE(view->printButton()->isEnabled());
    EXPECT_TRUE(view->fileNameField()->text().isEmpty());
    EXPECT_FALSE(view->sameSettingForNextBox()->isVisible());
    // The close box has to end the run through the controller and not merely hide the view, hence
    // the checks on the controller, the queue and the owner.
    view->close();
    EXPECT_FALSE(controller->isShown());
    EXPECT_EQ(queue.frees, 1);
    EXPECT_EQ(owner.quits, 1);
}

TEST_F(OptionWindowTest, TreeStyleShowsThePanesBesideThePagesWithoutTabs)
{
    // Set before the start, so the window opens in the tree style without the user choosing it.
    host.tree = true;
    start({handOff(), document(QStringLiteral("a.pdf"))});
    EXPECT_TRUE(view->outlineView()->isVisible());
    // Only the bar goes away; the tab view stays and still holds the pages.
    EXPECT_FALSE(view->tabView()->tabBar()->isVisible());
    // The tab tree reads its rows once the event loop runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->outlineView()->model()->rowCount() == 2; }));
    // The rows carry the host's panel names, suffix included, and not the bare pane names.
    EXPECT_EQ(view->outlineView()->model()->index(1, 0).data().toString(), QStringLiteral("Finishing settings"));
    // Selecting a row turns the page with the same number: row 1 brings up tab 1.
    view->outlineView()->setCurrentIndex(view->outlineView()->model()->index(1, 0));
    EXPECT_EQ(view->tabView()->currentIndex(), 1);
    // Changing back in the same run must undo both halves of the tree style, the list and the
    // missing tab bar.
    view->setViewStyle(OptionWindow::TabsStyle);
    EXPECT_FALSE(view->outlineView()->isVisible());
    EXPECT_TRUE(view->tabView()->tabBar()->isVisible());
}

/// Lays the window out at a size that shows everything and saves its picture.
void render(QWidget *view, const char *name)
{
    // The size hint can be below what makes a useful picture, so 760 by 560 is the least in each
    // direction.
    view->resize(view->sizeHint().expandedTo(QSize(760, 560)));
    QCoreApplication::sendPostedEvents();
    view->layout()->activate();
    const QString renders = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/window/renders");
    QDir().mkpath(renders);
    EXPECT_TRUE(view->grab().save(renders + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")));
}

/// The tab view's left edge in the window, once the layout has placed it.
int tabViewX(OptionWindow *view)
{
    // After a change of style the old position stays until the layout runs. Delivering the posted
    // requests and activating the layout makes the value below current.
    QCoreApplication::sendPostedEvents();
    view->layout()->activate();
    // mapTo() sums up the offsets of the containers in between; x() alone would be relative to the
    // direct parent.
    return view->tabView()->mapTo(view, QPoint(0, 0)).x();
}

TEST_F(OptionWindowTest, TreeStyleTwiceMovesTheTabViewByTheTreeAreaOnceAndRenders)
{
    start({handOff(), document(QStringLiteral("a.pdf"))});
    // The position in tabs style is the zero point, so the expected shifts do not depend on
    // margins or style.
    const int tabsX = tabViewX(view.get());
    struct Step
    {
        // 0 chooses the tabs and 1 the tree.
        int popupIndex;
        // In pixels from the position in tabs style, not from the step before.
        int expectedShift;
    };
    // The user's choices in the popup: tree, tree again, tabs, tree.
    for (const Step step : {Step{1, 200}, Step{1, 200}, Step{0, 0}, Step{1, 200}}) {
        view->viewStylePopup()->setCurrentIndex(step.popupIndex);
        // QComboBox sends activated() only for a choice by the user. Setting the index in code
        // does not, so the signal is sent by hand.
        emit view->viewStylePopup()->activated(step.popupIndex);
        // The second step chooses the tree again and must still give 200; a shift applied on each
        // choice would give 400. The third step has to come back to exactly 0.
        EXPECT_EQ(tabViewX(view.get()) - tabsX, step.expectedShift) << "popup index " << step.popupIndex;
        EXPECT_EQ(view->treeArea()->isVisible(), step.expectedShift != 0);
    }
    EXPECT_EQ(view->viewStylePopup()->currentData().toInt(), int(OptionWindow::TreeStyle));
    render(view.get(), "OptionWindowTree");
}

TEST_F(OptionWindowTest, FakeTabButtonsShowWithTabsAndTheirPaneMovesBesideThem)
{
    // Where a pane's controls stand beside its own tab-like buttons.
    constexpr int kBesideFakeTabsX = 187;
    // A pane that places its controls itself and has its own tab-like buttons.
    auto *page = new QWidget;
    auto *fakeTab = new QPushButton(QStringLiteral("Inner page"), page);
    // The view recognizes such a button by this property, not by its class or text.
    fakeTab->setProperty(lobpress::window::kFakeTabButtonProperty, true);
    auto *control = new QLabel(QStringLiteral("A control"), page);
    // Starts at x 5, a value neither style produces, so both moves show: 5 becomes 0 in the tree
    // style and 187 in the tabs style, while y stays 40.
    control->move(5, 40);
    // Put in before the start so that the host hands out this page for "Basic"; "Finishing" keeps
    // its plain label for comparison.
    host.pages.insert(QStringLiteral("Basic"), page);
    start({handOff(), document(QStringLiteral("a.pdf"))});
    // Brings the prepared page to the front, because isVisible() is false for the children of a
    // page that is not shown.
    view->tabView()->setCurrentIndex(0);

    view->setViewStyle(OptionWindow::TreeStyle);
    EXPECT_FALSE(fakeTab->isVisible());
    EXPECT_EQ(control->pos(), QPoint(0, 40));
    view->setViewStyle(OptionWindow::TabsStyle);
    EXPECT_TRUE(fakeTab->isVisible());
    EXPECT_EQ(control->pos(), QPoint(kBesideFakeTabsX, 40));
    // The page is itself the label here and has no tab-like buttons inside.
    const auto *other = qobject_cast<QLabel *>(host.pages.value(QStringLiteral("Finishing")));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->x(), 0) << "a pane without fake tabs keeps its controls where they are";
}

/// A host whose panes tree has items, none with a bundle name.
struct NoBundleHost : PanesHost
{
    // The tree flag can be on while there is not a single pane to show, which is the case the test
    // below sets up.
    QStringList tabPaneNames() override { return {}; }
};

// Stands outside the fixture because it needs another host. The four locals are declared in the
// order in which they depend on each other, so they are destroyed from the view back to the parts.
TEST(OptionWindowNoPanes, ItemsWithoutBundleNameLeaveTheTabViewEmptyAndTheStyleAlone)
{
    RoadParts parts;
    NoBundleHost host;
    // The host asks for the tree style, and still the popup must stay at 0 and the tree area
    // hidden.
    host.tree = true;
    Controller controller(parts.servicesWith(host));
    OptionWindow view(controller);
    QStringList paths{RoadParts::handOff(), parts.document(QStringLiteral("a.pdf"))};
    controller.startToShowWindow(paths);
    ASSERT_TRUE(view.isVisible());
    EXPECT_EQ(view.tabView()->count(), 0) << "not even the interface file's own tab";
    EXPECT_EQ(view.viewStylePopup()->currentIndex(), 0) << "the view-style setup is skipped";
    EXPECT_FALSE(view.treeArea()->isVisible());
    EXPECT_EQ(view.outlineView()->model()->rowCount(), 0);
}

TEST_F(OptionWindowTest, OptionClickShowsTheFavoritePopupAndRunsTheSaveFavoriteSheet)
{
    start({handOff(), document(QStringLiteral("a.pdf"))});
    EXPECT_FALSE(view->favoritePopup()->isVisible());
    ASSERT_TRUE(view->setDestinationButton()->isEnabled());
    // Geometry read after a change is stale until the layout has run, so this is called before
    // each comparison of widths.
    const auto laidOut = [this] {
        QCoreApplication::sendPostedEvents();
        view->layout()->activate();
    };
    laidOut();
    // Measured before the favorite popup appears, as the value the button must still have at the
    // end.
    const int settingWidth = view->setDestinationButton()->width();

    QTest::mouseClick(view->setDestinationButton(), Qt::LeftButton);
    EXPECT_EQ(chooser.shows, 1) << "a plain click opens the destination chooser";
    EXPECT_FALSE(view->favoritePopup()->isVisible());
    EXPECT_TRUE(favorites.sheets.isEmpty());

    // Alt and Ctrl both count as the option key. Each click opens the sheet again, so two sheets
    // are expected afterwards while the chooser stays at the one plain click.
    for (const Qt::KeyboardModifier optionKey : {Qt::AltModifier, Qt::ControlModifier}) {
        QTest::mouseClick(view->setDestinationButton(), Qt::LeftButton, optionKey);
        EXPECT_TRUE(view->favoritePopup()->isVisible()) << optionKey;
    }
    EXPECT_EQ(chooser.shows, 1);
    ASSERT_EQ(favorites.sheets.size(), 2);
    // The sheet is offered the name that the popup shows at that moment.
    EXPECT_EQ(favorites.sheets[0].name, view->favoritePopup()->currentText());

    // Stands in for the user confirming the sheet; the popup has to move to the new favorite by
    // itself.
    favorites.save(QStringLiteral("Weekly"), QStringLiteral("for the proofs"));
    EXPECT_EQ(view->favoritePopup()->currentText(), QStringLiteral("Weekly"));

    // An edit in a pane marks the favorite; choosing it again takes the mark away.
    host.userEdits(QStringLiteral("Copies"), QStringLiteral("5"));
    // The expected text comes from the localized format with the favorite's name put in place of
    // %@, so the check holds in any language.
    EXPECT_EQ(view->favoritePopup()->currentText(), BSLocalizedString(Controller::kFavoriteEditedFormatKey)
                                                        .replace(QStringLiteral("%@"), QStringLiteral("Weekly")));
    // A format consisting of nothing but %@ would satisfy the check above without any visible
    // mark; this one rules that out.
    EXPECT_NE(view->favoritePopup()->currentText(), QStringLiteral("Weekly"));
    // The popup shows its whole title, and the button above it keeps its width.
    laidOut();
    EXPECT_GE(view->favoritePopup()->width(), view->favoritePopup()->sizeHint().width());
    // The marked title is longer and makes the popup wider, but that must not stretch the button.
    EXPECT_EQ(view->setDestinationButton()->width(), settingWidth);
    render(view.get(), "OptionWindowFavorites");
    const int index = view->favoritePopup()->currentIndex();
    // Choosing the entry that is already current changes no index, yet QComboBox still reports it
    // as activated(). That repeated choice is what loads the favorite again.
    emit view->favoritePopup()->activated(index);
    EXPECT_EQ(view->favoritePopup()->currentText(), QStringLiteral("Weekly"));
}

TEST_F(OptionWindowTest, SaveMenuItemsAreValidatedAndSaveSettingsWritesTheDefaults)
{
    struct Case
    {
        const char *name;
        bool withDestination;
    };
    // The same window serves both passes, so the second also shows that an item disabled earlier
    // comes back once a destination is there.
    for (const Case &c : {Case{"NoDestination", false}, Case{"Destination", true}}) {
        SCOPED_TRACE(c.name);
        QStringList paths{document(QStringLiteral("a.pdf"))};
        if (c.withDestination)
            paths.prepend(handOff());
        start(paths);
        QMenu *menu = view->saveSettingsButton()->menu();
        ASSERT_TRUE(menu);
        // Fatal because the lines below take the actions by position.
        ASSERT_EQ(menu->actions().size(), 2);
        EXPECT_EQ(menu->actions().at(0)->text(), BSLocalizedString(QStringLiteral("Save Settings")));
        EXPECT_EQ(menu->actions().at(1)->text(), BSLocalizedString(QStringLiteral("Save Applet")));
        // The items are validated when the menu is about to open. The test never opens it, so the
        // signal is sent by hand.
        emit menu->aboutToShow();
        EXPECT_TRUE(view->saveSettingsAction()->isEnabled());
        EXPECT_EQ(view->saveAppletAction()->isEnabled(), c.withDestination);
        // trigger() does nothing on a disabled action, so without a destination the saver must
        // stay at 0.
        view->saveAppletAction()->trigger();
        EXPECT_EQ(appletSaver.opens, c.withDestination ? 1 : 0);
        // Back to 0, so that the next pass can expect exactly one opening.
        appletSaver.opens = 0;
        controller->cancelButton();
    }

    // The loop cancelled its last run, so a new one is needed before the window can be used again.
    start({handOff(), document(QStringLiteral("a.pdf"))});
    QTest::mouseClick(view->saveToFileBox(), Qt::LeftButton);
    view->saveSettingsAction()->trigger();
    // Reads through a new object over the same domain, so the value must have left the
    // controller's own defaults object.
    EXPECT_TRUE(platform::UserDefaults(domain).boolForKey(QStringLiteral("isWriteToFile")));
}

} // namespace
