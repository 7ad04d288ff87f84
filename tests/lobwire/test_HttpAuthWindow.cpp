// The HTTP destination dialog and its select-printer window as a user meets them:
// the real widgets under the offscreen platform, driven with QTest, against the
// local print server. Each window leaves its picture in the build folder.

#include "HttpAuthTestSupport.h"
#include "WindowTestSupport.h"

#include "Lobwire/ui/HttpAuthSelectPrinterWindow.h"
#include "Lobwire/ui/HttpAuthWindow.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace httpauthtest;
using windowtest::render;
using windowtest::typeInto;

namespace {

// Plays a user at the HTTP destination dialog and its printer picker, then checks what the widgets
// show and what reaches the destination record. The controller builds its window through a
// factory; openWindow() starts one dialog run, and the test clicks and types from there. Results
// are read from the widgets, from the controller's windowState(), and from the DialogRun, whose
// ended and filled flags tell a closed dialog from an accepted one. Alerts land in a scripted
// presenter, so a refused OK can be read instead of blocking the test.
class HttpAuthWindowTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test goes on without a server
    // to ask.
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
        // The factory holds this and passes the fixture's controller to the window, so it may be
        // called only while the fixture lives.
        controller.setWindowFactory([this] { return std::make_unique<HttpAuthWindow>(controller); });
    }
    // Lets go of a reply a test held back under the name "go". TearDown runs before the members
    // are destroyed, so the server is still there to release it.
    void TearDown() override { server.release(QStringLiteral("go")); }

    HttpAuthWindow *openWindow(const DestinationInfoPtr &record, bool forAdd)
    {
        run = open(controller, record, {destinationOn(QStringLiteral("Office"), QStringLiteral("10.0.0.5"))}, forAdd);
        auto *window = qobject_cast<HttpAuthWindow *>(controller.window());
        // ASSERT macros need a void function, so this records a non-fatal failure and the caller
        // still gets the window.
        if (window && !QTest::qWaitForWindowActive(window))
            ADD_FAILURE() << "the dialog did not become active";
        return window;
    }

    // Members are destroyed from the last to the first, so the controller goes before the alerts
    // and the server declared above it.
    NoSystemProxy noProxy;
    PrintServer server;
    platform::ScriptedAlertPresenter alerts;
    HttpAuthWinController controller;
    // Null until openWindow() has run; ended and filled can be read only after that.
    std::shared_ptr<DialogRun> run;
};

} // namespace

// The steps build on one another: the authentication box can be clicked only once the proxy box is
// on, and the login fields take text only once both are on. Cancel at the end then has typed
// values to throw away.
TEST_F(HttpAuthWindowTest, TheDialogShowsItsTextsLimitsAndEnabling)
{
    DestinationInfoPtr record = destinationOn(QStringLiteral("Office 2F"), server.address());
    record->setPassword(QStringLiteral("pw-shown-masked"));
    HttpAuthWindow *window = openWindow(record, true);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isModal());
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(window->windowTitle(), localized("strAddHttpSetting"));

    struct Caption
    {
        QLineEdit *field;
        const char *title;
        quint32 limit; // 0: the port
    };
    const Caption captions[] = {
        {window->formWidgets().destinationName, "Destination name", HttpDestinationForm::kMaxNameBytes},
        {window->formWidgets().serverAddress, "Server address", HttpDestinationForm::kMaxAddressBytes},
        {window->formWidgets().proxyHost, "Proxy", HttpDestinationForm::kMaxAddressBytes},
        {window->formWidgets().proxyPort, "Port", 0},
        {window->formWidgets().userName, "Login name", HttpDestinationForm::kMaxUserNameBytes},
        {window->formWidgets().password, "Password", HttpDestinationForm::kMaxPasswordBytes},
    };
    for (const Caption &c : captions) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(window->captionOf(c.field));
        EXPECT_EQ(window->captionOf(c.field)->text(), localized(c.title) + u':');
        // The port has no length to announce; its range is given by the tooltip checked after the
        // loop.
        if (c.limit > 0) {
            EXPECT_EQ(c.field->placeholderText(),
                      localized("Placeholder Max chars").replace("%d", QString::number(c.limit)));
        }
    }
    EXPECT_EQ(window->formWidgets().proxyPort->toolTip(), QStringLiteral("Specify 0 - 65535 for Port."));
    EXPECT_EQ(window->formWidgets().password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window->formWidgets().password->text(), QStringLiteral("pw-shown-masked"));
    EXPECT_EQ(window->formWidgets().destinationName->text(), QStringLiteral("Office 2F"));

    // Proxy and login follow their boxes.
    EXPECT_FALSE(window->formWidgets().proxyHost->isEnabled());
    EXPECT_FALSE(window->formWidgets().useAuthentication->isEnabled());
    // The click goes 8 pixels in from the left, onto the box itself. A check box reacts only over
    // its indicator and label, and the middle of a wide widget may lie past both.
    QTest::mouseClick(window->formWidgets().useProxy, Qt::LeftButton, {},
                      QPoint(8, window->formWidgets().useProxy->height() / 2));
    EXPECT_TRUE(window->formWidgets().proxyHost->isEnabled() && window->formWidgets().proxyPort->isEnabled());
    EXPECT_TRUE(window->formWidgets().useAuthentication->isEnabled());
    EXPECT_FALSE(window->formWidgets().userName->isEnabled());
    QTest::mouseClick(window->formWidgets().useAuthentication, Qt::LeftButton, {},
                      QPoint(8, window->formWidgets().useAuthentication->height() / 2));
    EXPECT_TRUE(window->formWidgets().userName->isEnabled() && window->formWidgets().password->isEnabled());

    // The fields' rules while typing: digits only in the port, printable ASCII in addresses.
    typeInto(window->formWidgets().proxyPort, QStringLiteral("31-2.8a"));
    // Each character is judged alone: the hyphen, the dot and the letter drop out, and 31, 2 and 8
    // join to 3128.
    EXPECT_EQ(window->formWidgets().proxyPort->text(), QStringLiteral("3128"));
    typeInto(window->formWidgets().proxyHost, QStringLiteral("proxy.exämple.com"));
    // Only the accented letter is lost; the text on both sides of it still goes in.
    EXPECT_EQ(window->formWidgets().proxyHost->text(), QStringLiteral("proxy.exmple.com"));
    typeInto(window->formWidgets().proxyHost, QStringLiteral("proxy.example.com"));
    typeInto(window->formWidgets().userName, QStringLiteral("alice"));
    // Typed text is in the controller's state before OK is clicked, while the record waits for an
    // accepted dialog.
    EXPECT_EQ(controller.windowState().proxyPort, QStringLiteral("3128"));
    EXPECT_EQ(controller.windowState().userName, QStringLiteral("alice"));
    render(window, QStringLiteral("HttpAuthentication"));

    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(run->ended);
    EXPECT_FALSE(run->filled);
    EXPECT_FALSE(window->isVisible());
    // The proxy host typed above never reached the record. QString() also equals an empty text, so
    // this does not tell null from empty.
    EXPECT_EQ(record->proxyHost(), QString());
}

TEST_F(HttpAuthWindowTest, APrinterIsPickedInTheSelectPrinterWindow)
{
    // Only entries that begin with kOwnCode are listed, and the code is cut off: three entries
    // here become the two rows PrinterA and PrinterB.
    server.setPrinters({kOwnCode + "PrinterA", "99999Other", kOwnCode + "PrinterB"});
    DestinationInfoPtr record = DestinationInfo::create();
    HttpAuthWindow *window = openWindow(record, true);
    ASSERT_TRUE(window);
    typeInto(window->formWidgets().destinationName, QStringLiteral("Lab"));
    typeInto(window->formWidgets().serverAddress, server.address());
    // OK does not end the dialog yet. It asks the server for its printers, and the picker appears
    // once the answer is in, hence the wait below.
    QTest::mouseClick(window->okButton(), Qt::LeftButton);

    HttpAuthSelectPrinterWindow *picker = window->selectPrinterWindow();
    ASSERT_TRUE(waitFor([&] { return picker->isVisible(); }));
    EXPECT_EQ(picker->windowTitle(), localized("Select printer"));
    QTableWidget *table = picker->printerListView();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("PrinterA"));
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("PrinterB"));
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), localized("Printer"));
    // The first row comes selected, so the case without a printer has to be made by hand below.
    EXPECT_TRUE(table->item(0, 0)->isSelected());
    EXPECT_FALSE(run->ended);
    render(picker, QStringLiteral("SelectPrinter"));

    // Ctrl-click takes the selection away: OK then says that a printer is needed,
    // and the window stays until one is chosen.
    const QPoint firstRow = table->visualItemRect(table->item(0, 0)).center();
    // A table gets its mouse events on the viewport, and visualItemRect() gives viewport
    // coordinates, so both clicks are sent there.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, firstRow);
    ASSERT_TRUE(table->selectedItems().isEmpty());
    EXPECT_EQ(controller.windowState().selectedPrinterRow, -1);
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests().front().informativeText, localized("msgHttpNoPrinterSelected"));
    EXPECT_FALSE(run->ended);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_TRUE(record->nbpObject().isEmpty());

    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(1, 0)).center());
    // The row counts shown printers: PrinterB is third in the server's list but row 1 in the
    // table.
    EXPECT_EQ(controller.windowState().selectedPrinterRow, 1);
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    ASSERT_TRUE(run->ended);
    EXPECT_TRUE(run->filled);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_FALSE(window->isVisible());
    // The accepted choice is stored without its code, and the server address goes into the zone.
    EXPECT_EQ(record->nbpObject(), QStringLiteral("PrinterB"));
    EXPECT_EQ(record->httpDestinationName(), QStringLiteral("Lab"));
    EXPECT_EQ(record->nbpZone(), server.address());
}

TEST_F(HttpAuthWindowTest, AnEmptyNameAlertsAndTakesTheFocus)
{
    HttpAuthWindow *window = openWindow(destinationOn(QString(), server.address()), true);
    ASSERT_TRUE(window);
    // Focus starts on another field, so the name field can have it later only if it was moved
    // there.
    window->formWidgets().serverAddress->setFocus();
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests().front().informativeText, localized("msgHttpEmptyHttpSettingName"));
    EXPECT_TRUE(waitFor([&] { return window->formWidgets().destinationName->hasFocus(); }));
    // The name is checked before the server is asked, so no command was sent.
    EXPECT_TRUE(server.commands().isEmpty());
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(window, Qt::Key_Escape); // Escape is Cancel
    EXPECT_TRUE(run->ended);
    EXPECT_FALSE(run->filled);
}

TEST_F(HttpAuthWindowTest, CancelWhileTheListIsAwaitedEndsTheDialog)
{
    // The reply to the list request is held until "go" is released, which happens only in
    // TearDown, so the whole test runs with the request open.
    server.setRule(QStringLiteral("LP_GETPRINTERLIST"), {{"action", "ok"}, {"hold", "go"}});
    DestinationInfoPtr record = destinationOn(QStringLiteral("Edited"), server.address());
    HttpAuthWindow *window = openWindow(record, false);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), localized("strEditHttpSetting"));
    EXPECT_FALSE(window->formWidgets().destinationName->isEnabled());
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    // Once the command has arrived the dialog is surely in mid-request, and the checks below look
    // at that state.
    ASSERT_TRUE(waitFor([&] { return !server.commands().isEmpty(); }));
    // The window answers meanwhile: OK and the server's controls are off, Cancel is on.
    EXPECT_FALSE(window->okButton()->isEnabled());
    EXPECT_FALSE(window->formWidgets().serverAddress->isEnabled());
    EXPECT_FALSE(window->formWidgets().useProxy->isEnabled());
    EXPECT_TRUE(window->cancelButton()->isEnabled());
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(run->ended);
    EXPECT_FALSE(run->filled);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(record->nbpObject(), QString());
}
