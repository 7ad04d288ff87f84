// The add-destination window as a user meets it (offscreen widgets driven with
// QTest): a service published on a real avahi-daemon shows in the browser tab and is
// added with a click; through the toolbar's HTTP item a printer of the local print
// server (lighttpd and its CGI) is found and added, several printers are offered on
// the select-printer tab; without a daemon the browser tab says why it stays empty.
// Every tab is rendered to tests/lobwire/renders/.

#include "AvahiFixture.h"
#include "HttpAuthTestSupport.h"

#include "Lobwire/ui/AddDestinationWindow.h"
#include "platform/Alert.h"
#include "support/KeyboardTesting.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace httpauthtest;

namespace {

// Grabs the widget's current look into a PNG named after `name`. The folder is made first because
// `save` does not create missing directories. A failed save is an EXPECT, so it fails the test but
// lets the remaining steps run.
void render(QWidget *window, const QString &name)
{
    const QString folder = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/lobwire/renders");
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/") + name + QStringLiteral(".png")));
}

// A controller with its window already open, built the same way for each test. The window comes
// from the controller's factory and is only borrowed here through a raw pointer. What the
// controller reports as added collects in `added`, which the tests read. The callbacks capture
// `this`, so an instance has to stay where it was constructed.
struct WindowUnderTest
{
    WindowUnderTest()
    {
        // With AppleTalk off, the browser table's rows come from the daemon alone, which lets a
        // test expect an exact row count.
        controller.setAppleTalkEnabled(false);
        // Only printer names starting with `kOwnCode` count as supported. The HTTP tests rely on
        // this: a name such as 99999Other is passed over.
        controller.setSupportedPrefixes({kOwnCode});
        // The factory has to be in place before `showWindow`, which needs it to obtain the window
        // fetched below.
        controller.setWindowFactory([this] { return std::make_unique<AddDestinationWindow>(controller); });
        controller.showWindow({[this](const DestinationInfoPtr &record) { added.append(record); },
                               [](const QString &) { return false; }});
        // The cast yields null if the controller holds no window or one of another class.
        window = qobject_cast<AddDestinationWindow *>(controller.window());
    }

    // Clicks the button the toolbar shows for the action instead of triggering the action, so the
    // path through the widget is tested too. A failed ASSERT leaves only this helper; the calling
    // test carries on.
    void clickToolbarItem(const QString &identifier)
    {
        QAction *item = window->toolbarItem(identifier);
        ASSERT_TRUE(item);
        QWidget *button = window->toolbar()->widgetForAction(item);
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    /// Types into the field as a user does (after emptying it).
    static void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        // Selecting everything first lets one Backspace empty the field, so prefilled text does
        // not end up in front of the typed text.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    // Finds a service by the name in column 1 and returns its first matching row, or -1 if it is
    // not listed. Cells without an item are skipped, since `item` returns null for them.
    int rowOf(const QString &serviceName) const
    {
        QTableWidget *table = window->browserTable();
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 1) && table->item(row, 1)->text() == serviceName)
                return row;
        }
        return -1;
    }

    AddDestinationController controller;
    AddDestinationWindow *window = nullptr;
    QList<DestinationInfoPtr> added;
};

} // namespace

TEST(AddDestinationWindowTest, PublishedServiceIsListedAndAddedWithAClick)
{
    AvahiDaemon daemon;
    ASSERT_AVAHI_RUNNING(daemon);
    AvahiDaemon::Publication press = daemon.publish(QStringLiteral("Press Room"), 8080);
    AvahiDaemon::Publication sales = daemon.publish(QStringLiteral("営業部のプリンタ"), 80);
    ASSERT_TRUE(press && sales) << daemon.lastError().toStdString();

    WindowUnderTest ui;
    ASSERT_TRUE(ui.window);
    EXPECT_TRUE(ui.window->isVisible());
    EXPECT_EQ(ui.window->tabView()->currentWidget()->objectName(), AddDestinationController::kBrowserTabIdentifier);
    EXPECT_TRUE(ui.window->toolbarItem(AddDestinationController::kBrowserTabIdentifier)->isChecked());
    QTableWidget *table = ui.window->browserTable();
    // Services turn up asynchronously and column 0 may be filled later than the name, so the wait
    // covers both names and that text. `row >= 0` is tested first because `item(-1, 0)` would be
    // null.
    ASSERT_TRUE(waitFor([&] {
        const int row = ui.rowOf(QStringLiteral("営業部のプリンタ"));
        return row >= 0 && ui.rowOf(QStringLiteral("Press Room")) >= 0 && !table->item(row, 0)->text().isEmpty();
    }));
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_FALSE(ui.window->searchNote()->isVisible());
    render(ui.window, QStringLiteral("AddDestination-browser"));

    // Looked up afresh, as the row depends on how the table is ordered and not on the order of
    // publishing.
    const int row = ui.rowOf(QStringLiteral("営業部のプリンタ"));
    const QRect cell = table->visualItemRect(table->item(row, 0));
    // `visualItemRect` gives viewport coordinates, so the click goes to the viewport and not to
    // the table itself.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(ui.controller.windowState().selectedBrowserRow, row);
    QTest::mouseClick(ui.window->addButton(), Qt::LeftButton);
    // No wait is needed: a browser entry is added within the click, unlike the HTTP path, which
    // must first ask the server.
    ASSERT_EQ(ui.added.size(), 1);
    EXPECT_EQ(ui.added.front()->httpDestinationName(), QStringLiteral("営業部のプリンタ"));
    EXPECT_EQ(ui.added.front()->nbpZone(), AvahiDaemon::kHostName + QStringLiteral(".local"));

    // The other service goes away: its row goes, the selected one stays selected.
    AvahiDaemon::withdraw(press);
    ASSERT_TRUE(waitFor([&] { return table->rowCount() == 1; }));
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("営業部のプリンタ"));
    // The selection follows the service, not the row number: if it was at row 1 before the
    // withdrawal, it is now at row 0.
    EXPECT_TRUE(table->item(0, 0)->isSelected());
}

TEST(AddDestinationWindowTest, HttpTabFindsAPrinterOnTheLocalPrintServerAndAddsIt)
{
    const NoSystemProxy noProxy;
    PrintServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    // One of the two names carries the supported prefix, so that printer is added directly without
    // the select-printer tab.
    server.setPrinters({kOwnCode + "PrinterA", "99999Other"});

    WindowUnderTest ui;
    ui.clickToolbarItem(AddDestinationController::kHttpTabIdentifier);
    EXPECT_EQ(ui.window->tabView()->currentWidget()->objectName(), AddDestinationController::kHttpTabIdentifier);
    // Proxy and login stay off until their boxes are ticked.
    EXPECT_FALSE(ui.window->formWidgets().proxyHost->isEnabled());
    EXPECT_FALSE(ui.window->formWidgets().userName->isEnabled());
    WindowUnderTest::type(ui.window->formWidgets().destinationName, QStringLiteral("Office"));
    WindowUnderTest::type(ui.window->formWidgets().serverAddress, server.address());
    render(ui.window, QStringLiteral("AddDestination-http"));

    // The box's indicator, at its left end (the box spans the whole row).
    const QPoint indicator(ui.window->formWidgets().useProxy->height() / 2,
                           ui.window->formWidgets().useProxy->height() / 2);
    // For a box 20 pixels high this clicks at (10, 10). Without a position QTest clicks the
    // centre, which in a wide row can lie beyond both indicator and label.
    QTest::mouseClick(ui.window->formWidgets().useProxy, Qt::LeftButton, {}, indicator);
    EXPECT_TRUE(ui.window->formWidgets().proxyHost->isEnabled());
    // Unticked again so that the request below goes out without a proxy.
    QTest::mouseClick(ui.window->formWidgets().useProxy, Qt::LeftButton, {}, indicator);
    EXPECT_FALSE(ui.window->formWidgets().proxyHost->isEnabled());

    QTest::mouseClick(ui.window->addButton(), Qt::LeftButton);
    // The record arrives only after the server has answered, hence the wait.
    ASSERT_TRUE(waitFor([&] { return !ui.added.isEmpty(); }));
    EXPECT_EQ(ui.added.front()->nbpObject(), kOwnCode + "PrinterA");
    EXPECT_EQ(ui.added.front()->nbpZone(), server.address());
    EXPECT_EQ(ui.added.front()->httpDestinationName(), QStringLiteral("Office"));
    EXPECT_TRUE(ui.window->formWidgets().serverAddress->isEnabled());
    EXPECT_EQ(ui.window->tabView()->currentWidget()->objectName(), AddDestinationController::kHttpTabIdentifier);
}

TEST(AddDestinationWindowTest, ReturnAddsTheLocalServerAndEscapeOrCtrlWCloses)
{
    const NoSystemProxy noProxy;
    PrintServer server; // its printers as a user starts it
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    // Each closing key gets a fresh window, while the print server is shared by all rounds.
    for (const testenv::KeyPress &closing : testenv::kCloseKeys) {
        SCOPED_TRACE(closing.name);
        WindowUnderTest ui;
        // Focus and key handling depend on an active window, so this comes before any keyboard
        // step.
        ASSERT_TRUE(QTest::qWaitForWindowActive(ui.window));
        EXPECT_TRUE(ui.window->screen()->availableGeometry().contains(ui.window->frameGeometry()));
        ui.clickToolbarItem(AddDestinationController::kHttpTabIdentifier);
        ui.window->formWidgets().destinationName->setFocus();
        EXPECT_EQ(testenv::controlsTabMisses(ui.window), QStringList{});
        WindowUnderTest::type(ui.window->formWidgets().destinationName, QStringLiteral("Local"));
        WindowUnderTest::type(ui.window->formWidgets().serverAddress, server.address());
        // Return in the address field stands in for the click on the add button.
        QTest::keyClick(ui.window->formWidgets().serverAddress, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return !ui.added.isEmpty(); }));
        EXPECT_EQ(ui.added.front()->nbpObject(), QStringLiteral("00001LobpressPrinter"));

        // The key goes to the focused field, not the window, so it must still close the window
        // when a line edit receives it first.
        QTest::keyClick(ui.window->formWidgets().serverAddress, closing.key, closing.modifiers);
        EXPECT_FALSE(ui.window->isVisible());
        EXPECT_FALSE(ui.controller.windowState().visible);
    }
}

TEST(AddDestinationWindowTest, SeveralPrintersAreOfferedOnTheSelectPrinterTab)
{
    const NoSystemProxy noProxy;
    PrintServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    // All three names are supported, so none can be chosen automatically and the user has to pick.
    server.setPrinters({kOwnCode + "PrinterA", kOwnCode + "PrinterB", kOwnCode + "PrinterC"});

    WindowUnderTest ui;
    ui.clickToolbarItem(AddDestinationController::kHttpTabIdentifier);
    WindowUnderTest::type(ui.window->formWidgets().destinationName, QStringLiteral("Office"));
    WindowUnderTest::type(ui.window->formWidgets().serverAddress, server.address());
    QTest::mouseClick(ui.window->addButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] {
        return ui.window->tabView()->currentWidget()->objectName()
               == AddDestinationController::kSelectPrinterTabIdentifier;
    }));
    QTableWidget *printers = ui.window->printerTable();
    ASSERT_EQ(printers->rowCount(), 3);
    EXPECT_TRUE(printers->item(0, 0)->isSelected());
    render(ui.window, QStringLiteral("AddDestination-selectprinter"));

    // Row 2 differs from the preselected row 0, so getting PrinterC proves that the click decided
    // the choice.
    QTest::mouseClick(printers->viewport(), Qt::LeftButton, {},
                      printers->visualItemRect(printers->item(2, 0)).center());
    QTest::mouseClick(ui.window->addButton(), Qt::LeftButton);
    ASSERT_EQ(ui.added.size(), 1);
    EXPECT_EQ(ui.added.front()->nbpObject(), kOwnCode + "PrinterC");
    // After the choice the window returns to the HTTP tab.
    EXPECT_EQ(ui.window->tabView()->currentWidget()->objectName(), AddDestinationController::kHttpTabIdentifier);
}

TEST(AddDestinationWindowTest, WithoutADaemonTheBrowserTabSaysWhy)
{
    const QString folder = testenv::root() + QStringLiteral("/avahi");
    // `execute` blocks until the script has ended, so the stop is over before the window starts
    // browsing.
    QProcess::execute(AvahiDaemon::scriptPath(QStringLiteral("stop.sh")), {folder});
    // Must be set before the window is built, and as a named local it lasts until the end of the
    // test.
    const testenv::ScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + folder + "/bus.sock").toUtf8());

    WindowUnderTest ui;
    ASSERT_TRUE(waitFor([&] { return ui.window->searchNote()->isVisible(); }));
    EXPECT_FALSE(ui.window->searchNote()->text().isEmpty());
    EXPECT_EQ(ui.window->browserTable()->rowCount(), 0);
    EXPECT_TRUE(ui.window->addButton()->isEnabled());
    render(ui.window, QStringLiteral("AddDestination-nodaemon"));

    // Closing hides the window; showing it again brings the same window back.
    ui.window->close();
    EXPECT_FALSE(ui.controller.windowState().visible);
    // `ui.window` is still valid here because closing only hides the window; the check below uses
    // that same pointer.
    ui.controller.showWindow({});
    EXPECT_TRUE(ui.window->isVisible());
}
