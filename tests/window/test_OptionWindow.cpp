// The option window's view over a controller whose plug-in host, job queue and
// small windows are fakes: what it shows, what the user's clicks do, the close box,
// and its picture (tests/window/renders/OptionWindow.png under the build folder).

#include "OptionWinFakes.h"

#include "Common/AppFileType.h"
#include "Common/BundleSupport.h"
#include "Lobpress/window/OptionWinController.h"
#include "Lobpress/window/ui/OptionWinAdapters.h"
#include "Lobpress/window/ui/OptionWindow.h"
#include "platform/Alert.h"
#include "platform/SettingsFolders.h"
#include "platform/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLayout>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace optionwin;
using lobpress::window::OptionWindow;
using Controller = lobpress::window::OptionWinController;

namespace {

/// A host with two panes, each a page with a label.
struct PanesHost : FakeHost
{
    QMap<QString, QWidget *> pages;
    bool tree = false;
    QStringList tabPaneNames() override { return {QStringLiteral("Basic"), QStringLiteral("Finishing")}; }
    QString panelName(const QString &paneName) override { return paneName + QStringLiteral(" settings"); }
    QWidget *panelView(const QString &paneName) override
    {
        if (!pages.contains(paneName))
            pages.insert(paneName, new QLabel(QStringLiteral("Options of ") + paneName));
        return pages.value(paneName);
    }
    bool isTabTreeView() override { return tree; }
};

class OptionWindowTest : public ::testing::Test, protected RoadParts
{
protected:
    void SetUp() override
    {
        controller = std::make_unique<Controller>(servicesWith(host));
        view = std::make_unique<OptionWindow>(*controller);
    }

    void start(QStringList paths) { controller->startToShowWindow(paths); }

    PanesHost host;
    std::unique_ptr<Controller> controller;
    std::unique_ptr<OptionWindow> view;
};

TEST_F(OptionWindowTest, ShowsTheRunAndRendersItself)
{
    const QString a = document(QStringLiteral("Quarterly report.pdf"));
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
    ASSERT_EQ(view->tabView()->count(), 2);
    EXPECT_EQ(view->tabView()->tabText(0), QStringLiteral("Basic settings"));
    EXPECT_EQ(view->tabView()->widget(1), host.pages.value(QStringLiteral("Finishing")));
    EXPECT_FALSE(view->outlineView()->isVisible()) << "tabs style first";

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

    view->resize(view->sizeHint().expandedTo(QSize(760, 560)));
    QCoreApplication::sendPostedEvents(); // the layout requests of the texts just set
    view->layout()->activate();
    const QString renders = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/window/renders");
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
    QTest::mouseClick(view->saveToFileBox(), Qt::LeftButton);
    EXPECT_EQ(view->printButton()->text(), QStringLiteral("Print"));

    QTest::mouseClick(view->printButton(), Qt::LeftButton);
    EXPECT_EQ(queue.paths(), QStringList{a});
    EXPECT_TRUE(view->isVisible()) << "the window comes back for the second document";
    EXPECT_EQ(view->fileNameField()->text(), QStringLiteral("b.pdf"));

    QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(queue.jobs.isEmpty());
    EXPECT_EQ(owner.quits, 1);
}

TEST_F(OptionWindowTest, PrintStaysDisabledWithoutDocumentAndTheCloseBoxEndsTheRun)
{
    start({handOff()});
    ASSERT_TRUE(view->isVisible());
    EXPECT_FALSE(view->printButton()->isEnabled());
    EXPECT_TRUE(view->fileNameField()->text().isEmpty());
    EXPECT_FALSE(view->sameSettingForNextBox()->isVisible());
    view->close();
    EXPECT_FALSE(controller->isShown());
    EXPECT_EQ(queue.frees, 1);
    EXPECT_EQ(owner.quits, 1);
}

TEST_F(OptionWindowTest, TreeStyleShowsThePanesBesideThePagesWithoutTabs)
{
    host.tree = true;
    start({handOff(), document(QStringLiteral("a.pdf"))});
    EXPECT_TRUE(view->outlineView()->isVisible());
    EXPECT_FALSE(view->tabView()->tabBar()->isVisible());
    ASSERT_EQ(view->outlineView()->topLevelItemCount(), 2);
    view->outlineView()->setCurrentItem(view->outlineView()->topLevelItem(1));
    EXPECT_EQ(view->tabView()->currentIndex(), 1);
    view->setViewStyle(OptionWindow::TabsStyle);
    EXPECT_FALSE(view->outlineView()->isVisible());
    EXPECT_TRUE(view->tabView()->tabBar()->isVisible());
}

} // namespace
