// The launcher window as a user meets it, under the offscreen platform: the real
// window and print-order window, documents dropped as drop events, the order
// changed with Up, and Next handing the hand-off file first and the documents
// after it to the selected product's application.

#include "support/KeyboardTesting.h"
#include "support/LayoutChecks.h"
#include "support/ScreenTesting.h"
#include "Common/AppPreference.h"
#include "Lobgate/core/LauncherDefaults.h"
#include "Lobgate/core/LobgateController.h"
#include "Lobgate/ui/DragAndDropView.h"
#include "Lobgate/ui/LobgateWindow.h"
#include "LobgateTestSupport.h"
#include "PrivateProduct.h"
#include "Lobpress/printorder/PrintOrderWinController.h"
#include "Lobpress/printorder/ui/PrintOrderWindow.h"
#include "Lobpress/printorder/ui/PrintOrderWindowFactory.h"
#include "Lobwire/ChooserSheetConroller.h"
#include "Lobwire/HttpAuthWinController.h"
#include "Lobwire/ui/ChooserWindow.h"
#include "Lobwire/ui/HttpAuthWindow.h"
#include "lobpress/PrintServerFixture.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace lobgatetest;
using lobgate::LobgateController;

namespace {

// Upper limit for each wait on a window to show or hide. qWaitFor polls and returns as soon as its
// condition holds, so the 20 seconds are spent only when the window fails to change.
constexpr int kBoundMs = 20000;

// Creates the folder with its parents if needed, because saving a grab into a missing folder
// fails. The callers ignore the result of save, so a picture that can't be written fails no test.
QString renderPath(const QString &name)
{
    const QString folder = QStringLiteral(LOBPRESS_BINARY_DIR) + QStringLiteral("/tests/lobgate/renders");
    QDir().mkpath(folder);
    return folder + u'/' + name + QStringLiteral(".png");
}

// The cast gives null when the controller has no window or one of another type, so a caller has to
// check the result before using it.
PrintOrderWindow *printOrderWindow()
{
    return qobject_cast<PrintOrderWindow *>(PrintOrderWinController::sharedInstance().window());
}

} // namespace

// One session in which each stage needs the state left by the one before: the destination turns
// Next on, the drop opens the print-order window, OK there fixes the path list, and Next turns
// destination and list into one script. Moving a stage means checking what the later ones rely on.
TEST(LobgateWindowTest, ChooseProductDropReorderAndNext)
{
    testenv::ScopedEnv http("http_proxy", QByteArray());
    testenv::ScopedEnv noProxy("no_proxy", QByteArray());
    PrintServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    // The server's list puts the five-digit product code in front of the logical printer name. The
    // chooser has to split the two again, which is checked once the destination has been added.
    server.setPrinters({QStringLiteral("00002LobpressPrinter")});

    installPrintOrderWindow();
    installHttpAuthWindow();
    installChooserSheet();
    // Declared before the controller because the callbacks stored in it hold references to scripts
    // and terminated. Locals are destroyed in reverse order, so both outlive the controller.
    QStringList scripts;
    int terminated = 0;
    LobgateController controller;
    // Passes a function instead of a code, so the scope asks the controller at the moment it needs
    // the code and follows a later change of product.
    LauncherScope scope(QStringLiteral(LOBGATE_BUNDLE_DIR), [&controller] { return controller.selectedProductCode(); });
    BuildVariant variant = buildVariant();
    // Starts from the variant in force and replaces just its Next callback, which then reaches
    // this controller. The variant is put in place after the controller exists, since the callback
    // refers to it.
    variant.nextButtonControl = [&controller](bool enable) { controller.nextButtonControl(enable); };
    ScopedBuildVariant withNext(variant);
    const QString handOffFolder = testenv::freshDirectory(QStringLiteral("window-handoff"));
    controller.setPrintOrder(&PrintOrderWinController::sharedInstance());
    controller.setHandOff(lobgate::PrinterListHandOff(handOffFolder));
    // Records the script text and reports success with no error, so no application is started and
    // the controller carries on as after a real hand-over.
    controller.setScriptRunner([&scripts](const QString &text) {
        scripts.append(text);
        return lobgate::ScriptOutcome{true, QString()};
    });
    // Counts the request to quit; really quitting would end the test process before the checks
    // that follow Next.
    controller.setTerminate([&terminated] { ++terminated; });

    LobgateWindow window(controller);
    // Set after the window is built, because the sheet needs it as its parent, and before the
    // first click on the destination button. The end callback is taken by value and moved on to
    // the chooser.
    controller.printerPopup().setChooserOpener([&window](std::function<void()> didEnd) {
        ChooserSheetConroller::sharedInstance().showSheet(&window, std::move(didEnd));
    });
    controller.awakeFromNib();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.grab().save(renderPath(QStringLiteral("LobgateWindow-start")));

    // Both shipped products are offered; the first is selected, Next is off.
    ASSERT_EQ(window.productPopup()->count(), 2);
    EXPECT_EQ(window.productPopup()->itemText(1), QStringLiteral("Tessaro 60/160 Press"));
    EXPECT_FALSE(window.nextButton()->isEnabled());
    EXPECT_EQ(window.versionField()->text(), QStringLiteral("Version 1.0.0"));

    // Choose the second product, then its destination through the chooser.
    window.productPopup()->setCurrentIndex(1);
    // A combo box emits activated for a user's choice but not for setCurrentIndex, so the test
    // emits it by hand. Without this line the popup would show the second product while handlers
    // of that signal heard nothing.
    emit window.productPopup()->activated(1);
    EXPECT_EQ(controller.selectedProductCode(), QStringLiteral("00002"));
    QTest::mouseClick(window.settingButton(), Qt::LeftButton);
    auto *chooser = qobject_cast<QDialog *>(ChooserSheetConroller::sharedInstance().window());
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([chooser] { return chooser->isVisible(); }, kBoundMs));
    // The sheet is wider than the launcher at the screen's left edge: it stays whole
    // on the screen, frame included.
    EXPECT_TRUE(chooser->screen()->availableGeometry().contains(chooser->frameGeometry()))
        << chooser->frameGeometry().x() << ", " << chooser->frameGeometry().y();
    // The chooser's controls are found by object name, so renaming one in the dialog breaks this
    // step even if the dialog still works.
    QTest::mouseClick(chooser->findChild<QPushButton *>(QStringLiteral("_addHttpSettingButton")), Qt::LeftButton);
    auto *httpDialog = qobject_cast<QDialog *>(HttpAuthWinController::sharedInstance().window());
    ASSERT_NE(httpDialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([httpDialog] { return httpDialog->isVisible(); }, kBoundMs));
    // Types the text as single key events, so the field's own input handling runs as it does for a
    // user; setText would go round it.
    QTest::keyClicks(httpDialog->findChild<QLineEdit *>(QStringLiteral("mSettingName")), QStringLiteral("Press room"));
    QTest::keyClicks(httpDialog->findChild<QLineEdit *>(QStringLiteral("mServerAddress")), server.address());
    httpDialog->grab().save(renderPath(QStringLiteral("LobgateHttpDialog")));
    QTest::mouseClick(httpDialog->findChild<QPushButton *>(QStringLiteral("_okButton")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([httpDialog] { return !httpDialog->isVisible(); }, kBoundMs));
    // Read after the dialog has closed. Exactly one entry is required because the code below takes
    // the front one and later selects row 0.
    ASSERT_EQ(ChooserSheetConroller::sharedInstance().destinationsByHttp().size(), 1);
    // Kept until the end of the test, where its text is compared with the bytes of the hand-off
    // file.
    const DestinationInfoPtr added = ChooserSheetConroller::sharedInstance().destinationsByHttp().front();
    // The listed name "00002LobpressPrinter" has been split here: the first five characters became
    // the product "00002", and the rest became the object "LobpressPrinter".
    EXPECT_EQ(added->nbpProduct(), QStringLiteral("00002"));
    EXPECT_EQ(added->nbpObject(), QStringLiteral("LobpressPrinter"));
    ChooserSheetConroller::sharedInstance().setSelectedRows(ChooserSheetConroller::Table::DstList, {0});
    // The chosen row's product by name and its logical printer.
    auto *productCaption = chooser->findChild<QLabel *>(QStringLiteral("_printerProductCaption"));
    auto *logicalCaption = chooser->findChild<QLabel *>(QStringLiteral("_logicalPrinterCaption"));
    ASSERT_NE(productCaption, nullptr);
    ASSERT_NE(logicalCaption, nullptr);
    EXPECT_TRUE(productCaption->isVisible());
    EXPECT_EQ(productCaption->text(), QStringLiteral("Tessaro 60/160 Press"));
    EXPECT_EQ(logicalCaption->text(), QStringLiteral("LobpressPrinter"));
    chooser->grab().save(renderPath(QStringLiteral("LobgateChooser")));
    QTest::mouseClick(chooser->findChild<QPushButton *>(QStringLiteral("_okButton")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([chooser] { return !chooser->isVisible(); }, kBoundMs));
    // The popup shows the product's new list with the chosen row, and Next is on.
    EXPECT_EQ(window.printerPopup()->count(), 1);
    EXPECT_EQ(window.printerPopup()->currentText(), QStringLiteral("Press room"));
    // No document has been dropped yet, so a chosen destination is enough to turn Next on.
    EXPECT_TRUE(window.nextButton()->isEnabled());
    // The first product's list is another one: still empty, Next off there.
    window.productPopup()->setCurrentIndex(0);
    emit window.productPopup()->activated(0);
    EXPECT_EQ(window.printerPopup()->count(), 0);
    EXPECT_FALSE(window.nextButton()->isEnabled());
    // Going back restores the second product's destination without the chooser, so the launcher
    // keeps the choice per product. The rest of the test needs this product selected again.
    window.productPopup()->setCurrentIndex(1);
    emit window.productPopup()->activated(1);
    EXPECT_TRUE(window.nextButton()->isEnabled());

    // Drop two documents: the print-order window lists them last first.
    const QString folder = testenv::freshDirectory(QStringLiteral("window-docs"));
    const QString first = folder + QStringLiteral("/first.pdf");
    const QString second = folder + QStringLiteral("/second.pdf");
    ASSERT_TRUE(testenv::writeFile(first, "%PDF-1.4\n1"));
    ASSERT_TRUE(testenv::writeFile(second, "%PDF-1.4\n2"));
    // Starts as false, so a true value afterwards must have come from the drag itself. The view's
    // own flag has to be down again once the drop is over.
    bool highlighted = false;
    dropFiles(window.dropView(), {first, second}, &highlighted);
    EXPECT_TRUE(highlighted);
    EXPECT_FALSE(window.dropView()->isDragging());
    PrintOrderWindow *order = printOrderWindow();
    ASSERT_NE(order, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([order] { return order->isVisible(); }, kBoundMs));
    // The drop was {first, second} and the list reads {second, first}, so the selection below must
    // use row 1 to reach "first".
    EXPECT_EQ(PrintOrderWinController::sharedInstance().editedFilePathArray(), (QStringList{second, first}));

    // Move "first" up, then OK.
    order->orderTable()->selectRow(1);
    ASSERT_TRUE(order->upButton()->isEnabled());
    QTest::mouseClick(order->upButton(), Qt::LeftButton);
    order->grab().save(renderPath(QStringLiteral("LobgatePrintOrder")));
    QTest::mouseClick(order->okButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([order] { return !order->isVisible(); }, kBoundMs));
    // Checked after OK has closed the window: the controller now holds the edited order, not the
    // order in which the window first listed the drop.
    EXPECT_EQ(controller.filePathList(), (QStringList{first, second}));
    EXPECT_EQ(window.dropView()->text(), QStringLiteral("2 documents"));
    window.grab().save(renderPath(QStringLiteral("LobgateWindow-ready")));

    // Return presses Next, drawn as the default, even with the focus left on the
    // destination button clicked before: the product's application gets the
    // hand-off file, then the documents.
    EXPECT_TRUE(window.nextButton()->isDefault());
    window.activateWindow();
    // A widget reports focus only while its window is active, so without this wait the hasFocus
    // check below could fail on timing alone.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.settingButton()->setFocus();
    ASSERT_TRUE(window.settingButton()->hasFocus());
    // The key is sent to the focused destination button, the one most likely to take Return for
    // itself. A closed chooser together with one recorded script shows that Next was pressed
    // instead.
    QTest::keyClick(window.settingButton(), Qt::Key_Return);
    EXPECT_FALSE(chooser->isVisible()) << "Return does not reopen the chooser";
    // Nothing waits between the key press and this check, so the script has to be run while the
    // key event is handled. A hand-over made asynchronous would need a wait here.
    ASSERT_EQ(scripts.size(), 1);
    EXPECT_EQ(terminated, 1);
    const auto script = readOpenScript(scripts.first());
    ASSERT_TRUE(script);
    EXPECT_EQ(script->application, QStringLiteral(LOBGATE_BUNDLE_DIR)
                                       + QStringLiteral("/Contents/Resources/OV Lobsuite for Tessaro 60.app"));
    // Three paths are the hand-off file and the two documents. The size is asserted first because
    // the lines below index into the list.
    ASSERT_EQ(script->paths.size(), 3);
    // Only the start of the name is compared: this hand-off uses the real clock, so the time stamp
    // that follows differs from run to run.
    EXPECT_TRUE(script->paths.at(0).startsWith(handOffFolder + QStringLiteral("/__VKTL_PRINTER_LIST__")));
    EXPECT_EQ(script->paths.mid(1), (QStringList{first, second}));
    QFile handOff(script->paths.at(0));
    ASSERT_TRUE(handOff.open(QIODevice::ReadOnly));
    // Compares the whole content, so an added line end or byte order mark would fail as well.
    EXPECT_EQ(handOff.readAll(), added->toString().toUtf8());
    EXPECT_TRUE(handOff.fileName().size() > 0);
    // The server's list carried the product code in front of the printer name, but the text handed
    // to the product must not contain it.
    EXPECT_FALSE(added->toString().contains(QStringLiteral("00002")));
}

// Each pass builds a new controller and window, while the chooser and the HTTP dialog are shared
// instances that live through both passes. The second pass therefore also shows that dialogs used
// on one screen open properly on another.
TEST(LobgateWindowTest, UsableWithItsChooserSheetOnTheSmallAndTheLargeScreen)
{
    installPrintOrderWindow();
    installHttpAuthWindow();
    installChooserSheet();
    const QString document = testenv::freshDirectory(QStringLiteral("window-screens")) + QStringLiteral("/a.pdf");
    ASSERT_TRUE(testenv::writeFile(document, "%PDF-1.4\n1"));
    for (const QSize size : {testenv::kSmallScreen, testenv::kLargeScreen}) {
        const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(name.toStdString());
        LobgateController controller;
        LauncherScope scope(QStringLiteral(LOBGATE_BUNDLE_DIR),
                            [&controller] { return controller.selectedProductCode(); });
        LobgateWindow window(controller);
        controller.printerPopup().setChooserOpener([&window](std::function<void()> didEnd) {
            ChooserSheetConroller::sharedInstance().showSheet(&window, std::move(didEnd));
        });
        controller.awakeFromNib();
        // Places the window on its screen before it is shown, so its first layout is already made
        // for that size.
        testenv::openOn(&window, testenv::screenSized(size));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        // The drop area counts what it holds.
        controller.chooseFiles({document});
        EXPECT_EQ(window.dropView()->text(), QStringLiteral("1 document"));
        // The same path given again is counted again, 1 then 2, so the launcher does not drop
        // duplicates. This controller was given no print order, and the count follows at once with
        // no window to confirm.
        controller.chooseFiles({document});
        EXPECT_EQ(window.dropView()->text(), QStringLiteral("2 documents"));
        layoutcheck::expectReachableOnItsScreen(&window);
        window.grab().save(renderPath(QStringLiteral("LobgateWindow-") + name));

        // The chooser opens on the launcher at the screen's left edge, wider than it:
        // whole on the screen, every control in it.
        QTest::mouseClick(window.settingButton(), Qt::LeftButton);
        auto *chooser = qobject_cast<QDialog *>(ChooserSheetConroller::sharedInstance().window());
        ASSERT_NE(chooser, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([chooser] { return chooser->isVisible(); }, kBoundMs));
        // In the second pass the shared chooser was last shown on the other screen, so it has to
        // follow its new parent window.
        EXPECT_EQ(chooser->screen(), window.screen());
        EXPECT_TRUE(chooser->screen()->availableGeometry().contains(chooser->frameGeometry()))
            << chooser->frameGeometry().x() << ", " << chooser->frameGeometry().y();
        layoutcheck::expectReachableOnItsScreen(chooser);
        chooser->grab().save(renderPath(QStringLiteral("LobgateChooser-") + name));

        // So does the HTTP destination dialog the chooser opens.
        QTest::mouseClick(chooser->findChild<QPushButton *>(QStringLiteral("_addHttpSettingButton")), Qt::LeftButton);
        auto *httpDialog = qobject_cast<QDialog *>(HttpAuthWinController::sharedInstance().window());
        ASSERT_NE(httpDialog, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([httpDialog] { return httpDialog->isVisible(); }, kBoundMs));
        EXPECT_EQ(httpDialog->screen(), window.screen());
        EXPECT_TRUE(httpDialog->screen()->availableGeometry().contains(httpDialog->frameGeometry()));
        layoutcheck::expectReachableOnItsScreen(httpDialog);
        httpDialog->grab().save(renderPath(QStringLiteral("LobgateHttpDialog-") + name));
        // Escape and then Cancel leave both dialogs hidden. The next pass waits for them to become
        // visible, and a dialog still open would satisfy that wait without having been opened.
        QTest::keyClick(httpDialog, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([httpDialog] { return !httpDialog->isVisible(); }, kBoundMs));
        QTest::mouseClick(chooser->findChild<QPushButton *>(QStringLiteral("_cancelButton")), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([chooser] { return !chooser->isVisible(); }, kBoundMs));
        // The sheet outlives the window it was on, for the next to show it.
        chooser->setParent(nullptr);
    }
}

TEST(LobgateWindowTest, EscapePressesClose)
{
    LobgateController controller;
    LauncherScope scope(QStringLiteral(LOBGATE_BUNDLE_DIR), [&controller] { return controller.selectedProductCode(); });
    LobgateWindow window(controller);
    controller.awakeFromNib();
    window.show();
    // Waits for the window to be active, not merely exposed, because the focus checks below depend
    // on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.productPopup()->setFocus();
    EXPECT_EQ(testenv::controlsTabMisses(&window), QStringList{});
    // The tab check moves the focus, so it is put back on the popup before the key is sent.
    window.productPopup()->setFocus();
    // The key goes to a combo box whose list is closed, so it has to pass from there to the window
    // to close it.
    QTest::keyClick(window.productPopup(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST(LobgateWindowTest, DropWithoutDelegateChangesNothing)
{
    DragAndDropView view;
    view.resize(200, 120);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    bool highlighted = false;
    // With no delegate set there is nobody to take the paths, yet the highlight must still come on
    // and go off. The temporary folder serves as a path that is sure to exist.
    dropFiles(&view, {QDir::tempPath()}, &highlighted);
    EXPECT_TRUE(highlighted);
    EXPECT_FALSE(view.isDragging());

    // A folder is handed on like a file: the controller skips it.
    QStringList received;
    view.setDelegate([&received](const QStringList &paths) { received = paths; });
    dropFiles(&view, {QDir::tempPath()});
    EXPECT_EQ(received, QStringList{QDir::tempPath()});
}

// Besides the four known codes, the cases cover "00005" just past the last one, "0000" with a
// digit missing, and a null code; these three have no name.
TEST(LobgateChooserTest, ProductNamesOfTheKnownCodesOnly)
{
    const struct
    {
        QString code, name;
    } cases[] = {
        {QStringLiteral("00001"), QStringLiteral("Tessaro 1200/2200 Press")},
        {QStringLiteral("00002"), QStringLiteral("Tessaro 60/160 Press")},
        {QStringLiteral("00003"), QStringLiteral("Opalune Production Press")},
        {QStringLiteral("00004"), QStringLiteral("R4 Series")},
        {QStringLiteral("00005"), QString()},
        {QStringLiteral("0000"), QString()},
        {QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(ChooserSheetConroller::_selectedNum2productname(c.code), c.name);
        // QString treats a null and an empty string as equal, so the comparison above can't tell
        // them apart. This line requires an unknown code to give a null string.
        EXPECT_EQ(ChooserSheetConroller::_selectedNum2productname(c.code).isNull(), c.name.isNull());
    }
}
