// The main window under Qt's offscreen platform: the menu bar the delegate's menu
// becomes, item states, and closing the window while a job is being sent.

#include "Lobpress/ui/ShellWindow.h"

#include "TestEnvironment.h"
#include "platform/Alert.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

using namespace lobpress;

namespace {

class StubOptionWindow : public OptionWindowEntry
{
public:
    void startToShowWindow(QStringList &) override {}
    void loadAppleScriptArguments(const QVariantMap &) override {}
    bool isShown() const override { return shown; }
    bool isRunActive() const override { return false; }
    bool shown = false;
};

class StubJobQueue : public JobQueueState
{
public:
    bool isSending() const override { return sending; }
    // Counts the question before running the callback, so a question nested inside whileAsking
    // would be counted as well. The answer is read last, after the callback has returned.
    int showAlertAndCancelIfNeed(const QString &) override
    {
        ++asked;
        if (whileAsking)
            whileAsking();
        return answer;
    }
    std::function<void()> whileAsking; ///< runs inside the question's (modal) loop
    bool sending = false;
    int answer = ContinueAnswer;
    int asked = 0;
};

class NoPanes : public PanePlugInHost
{
public:
    bool loadPlugIns() override { return true; }
    bool loadPanelView() override { return false; }
};

class NoFileTypes : public FileTypeLoader
{
public:
    void loadFileTypePlugIns() override {}
};

class NoFolders : public ShellPreferences
{
public:
    QStringList profileFolderPathArray(bool) override { return {}; }
    platform::TextEncoding stringEncodingForServer() override { return platform::TextEncoding::UTF8; }
};

class ShellWindowTest : public ::testing::Test
{
protected:
    // The delegate takes the window and the services by construction, so the service pointers are
    // filled in first. The window is given its delegate between the two launch notifications, so
    // it is already connected when applicationDidFinishLaunching runs.
    void SetUp() override
    {
        services.optionWindow = &optionWindow;
        services.jobQueue = &jobQueue;
        services.plugInHost = &panes;
        services.fileTypes = &fileTypes;
        services.preferences = &folders;
        delegate = std::make_unique<LobpressAppDelegate>(window, services);
        delegate->awakeFromNib();
        delegate->applicationWillFinishLaunching();
        window.setDelegate(delegate.get());
        delegate->applicationDidFinishLaunching();
    }

    StubOptionWindow optionWindow;
    StubJobQueue jobQueue;
    NoPanes panes;
    NoFileTypes fileTypes;
    NoFolders folders;
    ShellServices services;
    platform::ScriptedAlertPresenter alerts;
    ui::ShellWindow window;
    // Declared last and therefore destroyed first, while the window and the stubs it was built
    // with still exist.
    std::unique_ptr<LobpressAppDelegate> delegate;
};

TEST_F(ShellWindowTest, MenuBarCarriesTheFiveLocalizedMenusAndTheirItems)
{
    const QList<QAction *> menus = window.menuBar()->actions();
    // An assertion rather than an expectation, because the loop below indexes the list up to 4.
    ASSERT_EQ(menus.size(), 5);
    const QStringList titles = {QStringLiteral("Lobpress"), QStringLiteral("File"), QStringLiteral("Edit"),
                                QStringLiteral("Window"), QStringLiteral("Help")};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(menus[i]->text(), titles[i]);

    QAction *folder = window.actionFor(QStringLiteral("_showPrintServerSettingFolder:"));
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(menus[WindowMenuIndex]->menu()->actions().contains(folder));
    EXPECT_EQ(folder->text(), QStringLiteral("Open Profile Setting Folder"));

    QAction *quit = window.actionFor(QStringLiteral("terminate:"));
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->text(), QStringLiteral("Quit Lobpress"));
    EXPECT_EQ(quit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

    QAction *choose = window.actionFor(QStringLiteral("chooseFiles:"));
    QAction *preferences = window.actionFor(QStringLiteral("_showPreferencePanel:"));
    ASSERT_TRUE(choose && preferences);
    EXPECT_EQ(preferences->text(), QStringLiteral("Preferences..."));
    // Item states are read after an explicit update; the stub's shown flag is a plain field and
    // tells nobody that it changed.
    window.updateMenuStates();
    EXPECT_TRUE(choose->isEnabled());
    EXPECT_FALSE(preferences->isEnabled());
    optionWindow.shown = true;
    window.updateMenuStates();
    // The same action flips from enabled to disabled with shown as the sole change in between.
    EXPECT_FALSE(choose->isEnabled());

    // The window as a user sees it: the menu bar over the drop hint.
    window.show();
    EXPECT_TRUE(window.grab().save(QStringLiteral(LOBPRESS_BINARY_DIR "/ShellWindow.png")));
}

TEST_F(ShellWindowTest, ClosingWhileSendingAsksAndContinueKeepsTheProgramOpen)
{
    window.show();
    jobQueue.sending = true;
    jobQueue.answer = JobQueueState::ContinueAnswer;
    // QWidget::close() returns false when the close event is ignored, which is how a refused close
    // shows here.
    EXPECT_FALSE(window.close());
    EXPECT_EQ(jobQueue.asked, 1);
    EXPECT_FALSE(window.isTerminating());
    EXPECT_TRUE(window.isVisible());

    // Quitting again while the question is open does not ask a second time.
    int quitsWhileAsking = 0;
    // The guard lets just the first question trigger a nested quit. If the window did ask again,
    // that inner question would run this callback with the counter at 1 and stop, so the test
    // would fail on the count instead of recursing without end.
    jobQueue.whileAsking = [&] {
        if (quitsWhileAsking++ == 0)
            window.perform(QStringLiteral("terminate:"));
    };
    jobQueue.answer = JobQueueState::AbortAnswer;
    window.perform(QStringLiteral("terminate:"));
    // One question came from close() and one from the outer quit; a nested question would make it
    // 3.
    EXPECT_EQ(jobQueue.asked, 2);
    EXPECT_TRUE(window.isTerminating());
}

TEST_F(ShellWindowTest, DocumentsDroppedOnTheWindowArriveTogether)
{
    const QString dir = testenv::freshDirectory(QStringLiteral("drop"));
    const QString doc = dir + QStringLiteral("/dropped.pdf");
    QFile file(doc);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // Three URLs go in and one path is kept: the folder and the https address are left out, and
    // the whole drop raises a single alert.
    window.openDroppedUrls(
        {QUrl::fromLocalFile(doc), QUrl::fromLocalFile(dir), QUrl(QStringLiteral("https://127.0.0.1/x"))});
    EXPECT_EQ(delegate->filePathList(), QStringList{doc});
    ASSERT_EQ(alerts.requests().size(), 1u) << "the folder is refused";
    EXPECT_EQ(alerts.requests()[0].messageText, QStringLiteral("Error"));

    // Gone and unreadable documents of one drop are told in one alert.
    alerts.clear();
    const QString gone = dir + QStringLiteral("/gone.pdf");
    window.openDroppedUrls({QUrl::fromLocalFile(gone), QUrl::fromLocalFile(QStringLiteral("/dev/null"))});
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests()[0].messageText, QStringLiteral("File not found"));
    EXPECT_TRUE(alerts.requests()[0].informativeText.contains(gone));
    EXPECT_TRUE(alerts.requests()[0].informativeText.contains(QStringLiteral("/dev/null")));
    // The failed drop adds nothing and leaves the earlier document in the list.
    EXPECT_EQ(delegate->filePathList(), QStringList{doc});
}

} // namespace
