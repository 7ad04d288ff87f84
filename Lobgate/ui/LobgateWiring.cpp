/*
 * Builds the launcher's objects in a fixed order and runs them. The build variant is set first,
 * then the shared windows are installed, the controller gets its callbacks, the window is made on
 * top of it, and only then is the controller started. The callbacks that reach back to the
 * controller or the window hold QPointers, since they are stored outside this code and may be
 * called after the object is gone.
 */
#include "Lobgate/ui/LobgateWiring.h"

#include "Common/BuildVariant.h"
#include "Common/BundleSupport.h"
#include "Lobgate/core/LauncherHttpLimits.h"
#include "Lobgate/core/LauncherPolicy.h"
#include "Lobgate/core/LobgateController.h"
#include "Lobgate/core/ProductHandOver.h"
#include "Lobgate/ui/LobgateWindow.h"
#include "Lobpress/printorder/PrintOrderWinController.h"
#include "Lobpress/printorder/ui/PrintOrderWindowFactory.h"
#include "Lobwire/ChooserSheetConroller.h"
#include "Lobwire/PreferenceWinController.h"
#include "Lobwire/ui/AddDestinationWindow.h"
#include "Lobwire/ui/ChooserWindow.h"
#include "Lobwire/ui/HttpAuthWindow.h"
#include "Lobwire/ui/PreferenceWindow.h"
#include "platform/widgets/MessageBoxPresenter.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>

namespace lobgate {

void useLauncherVariant(LobgateController *controller)
{
    BuildVariant variant;
    variant.policy = launcherPolicy();
    // Once the controller is destroyed, the product code reads as empty and the Next button call
    // does nothing.
    QPointer<LobgateController> guarded(controller);
    variant.selectedProductCode = [guarded] { return guarded ? guarded->selectedProductCode() : QString(); };
    variant.nextButtonControl = [guarded](bool enable) {
        if (guarded)
            guarded->nextButtonControl(enable);
    };
    setBuildVariant(std::move(variant));
    useLauncherReadLimits();
}

LobgateApplication makeLobgate(const QDBusConnection &connection)
{
    LobgateApplication app;
    // Held by pointer so that its address stays the same when the struct is moved: the window
    // keeps a reference to it. The struct declares the window second, so it is destroyed first,
    // while that reference is still valid.
    app.controller = std::make_unique<LobgateController>();
    LobgateController &controller = *app.controller;
    useLauncherVariant(&controller);

    installPrintOrderWindow();
    installHttpAuthWindow();
    installChooserSheet();
    installPreferenceWindow();     // the selected product's destinations
    installAddDestinationWindow(); // what the preferences window's Add opens

    controller.setPrintOrder(&PrintOrderWinController::sharedInstance());
    ProductHandOver handOver(connection);
    // The runner holds its own copy of the hand-over, because the local one ends with this
    // function.
    controller.setScriptRunner([handOver](const QString &text) { return handOver.run(text); });
    controller.setTerminate([] { QCoreApplication::quit(); });

    app.window = std::make_unique<LobgateWindow>(controller);
    // The application menu's Preferences item shows the preferences window, whose
    // Add opens the add-destination window.
    app.window->setPreferencesPanel([] { PreferenceWinController::sharedInstance().showWindow(); });
    // The chooser runs as a sheet on the launcher window; its OK refills the popup.
    QPointer<LobgateWindow> window(app.window.get());
    controller.printerPopup().setChooserOpener([window](std::function<void()> didEnd) {
        ChooserSheetConroller::sharedInstance().showSheet(window.data(), std::move(didEnd));
    });
    // Must stay last: starting the controller may already use the callbacks and the window set up
    // above.
    controller.awakeFromNib();
    return app;
}

int runLobgate(QApplication &app)
{
    platform::MessageBoxPresenter::install();
    // Lives until the event loop returns, so its widgets are gone before the application object
    // that main() owns.
    LobgateApplication launcher = makeLobgate();
    launcher.window->show();
    // Documents given at start are opened on the application.
    QStringList documents;
    // The first argument is the program itself. A relative name is resolved against the current
    // folder: "a.pdf" given in /tmp becomes "/tmp/a.pdf".
    for (const QString &argument : QApplication::arguments().mid(1))
        documents.append(QFileInfo(argument).absoluteFilePath());
    if (!documents.isEmpty())
        launcher.controller->openFiles(documents);
    return app.exec();
}

} // namespace lobgate
