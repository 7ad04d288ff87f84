/*
 * Turns the command line into one of three outcomes: an error exit, a hand-over to another
 * process, or a full start of the program. A full start installs the windows, wraps the shared
 * services in small adapters and gives these to the delegate, which is then driven through its
 * launch steps in a fixed order. Requests from later processes reach that delegate through
 * handlers on the single-instance object. Adapters, window and delegate are locals of
 * runLobpress(), so they live until the event loop returns.
 */
#include "Lobpress/ui/ShellApplication.h"

#include "Lobpress/plugins/PanePlugInMgr.h"
#include "Lobpress/plugins/ui/PanePlugInControls.h"
#include "platform/sessionbus/DocumentSender.h"
#include "Lobpress/shell/LobpressAppDelegate.h"
#include "Lobpress/shell/ShellServiceAdapters.h"
#include "platform/sessionbus/SingleInstance.h"
#include "Lobpress/ui/OptionWindowSeam.h"
#include "Lobpress/ui/ProgressWindow.h"
#include "Lobpress/ui/ShellWindow.h"
#include "Lobpress/window/OptionWinController.h"
#include "Lobpress/window/ui/AboutPanel.h"
#include "Lobpress/window/ui/OptionWindow.h"
#include "Lobpress/window/ui/SmallWindows.h"
#include "Lobpress/window/ui/SaveAppletPanel.h"
#include "Lobpress/window/ui/FavoriteWindow.h"
#include "Lobwire/PreferenceWinController.h"
#include "Lobwire/ui/AddDestinationWindow.h"
#include "Lobwire/ui/ChooserWindow.h"
#include "Lobwire/ui/HttpAuthWindow.h"
#include "Lobwire/ui/PreferenceWindow.h"
#include "Lobwire/ui/SaveFavoriteWindow.h"
#include "platform/Bundle.h"
#include "platform/SystemLog.h"
#include "platform/widgets/MessageBoxPresenter.h"

#include <QApplication>
#include <QTextStream>

namespace lobpress::ui {

namespace {

const QString kOpenOption = QStringLiteral("--open");
const QString kEndOfOptions = QStringLiteral("--");
const QString kDefaultBundleIdentifier = QStringLiteral("com.orvanel.Lobpress");

// The same identifier goes to the document sender and to the single-instance check, so both speak
// of one program; the constant serves a bundle that reports none.
QString bundleIdentifier()
{
    const QString id = platform::Bundle::main().bundleIdentifier();
    return id.isEmpty() ? kDefaultBundleIdentifier : id;
}

/// The shell's idle timer builds the panes of the process-wide plug-in host.
class PlugInHostSeam : public PanePlugInHost
{
public:
    PlugInHostSeam() { plugins::PanePlugInControls::installInSharedHost(); }
    bool loadPlugIns() override { return plugins::PanePlugInMgr::sharedInstance().loadPlugIns(); }
    bool loadPanelView() override { return plugins::PanePlugInMgr::sharedInstance().loadPanelView(); }
};

/// The About menu item shows a fresh About panel each time.
class AboutPanelSeam : public AboutPanel
{
public:
    // The leading :: picks the global panel class; inside this namespace the plain name means the
    // shell's interface.
    void runModal() override { ::AboutPanel::showModal(); }
};

class PreferencesPanelSeam : public PreferencesPanel
{
public:
    void showPreferencePanel() override { PreferenceWinController::sharedInstance().showWindow(); }
};

int fail(const QString &message)
{
    QTextStream(stderr) << "Lobpress: " << message << '\n';
    return 1;
}

} // namespace

// Skips the program name, then sorts each argument into option or document. For "Lobpress --open
// a.pdf -- -b.pdf" it sets sendOnly and collects a.pdf and -b.pdf. A lone "-" counts as a
// document, and so does anything after the first "--", a second "--" included.
CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine line;
    bool optionsEnded = false;
    for (const QString &argument : arguments.mid(1)) {
        if (!optionsEnded && argument == kEndOfOptions) {
            optionsEnded = true;
        } else if (!optionsEnded && argument == kOpenOption) {
            line.sendOnly = true;
        } else if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            // Parsing goes on after this, so with several unknown options the last one is
            // reported.
            line.error =
                QStringLiteral("unknown option %1 (use -- before a document whose name begins with -)").arg(argument);
        } else {
            line.documents.append(argument);
        }
    }
    return line;
}

int runLobpress(QApplication &app)
{
    const CommandLine line = parseCommandLine(app.arguments());
    if (!line.error.isEmpty())
        return fail(line.error);

    SendOptions sendOptions;
    sendOptions.executable = QCoreApplication::applicationFilePath();
    sendOptions.bundleIdentifier = bundleIdentifier();
    // Made absolute in this process, because the one that receives them may have another current
    // directory.
    const QStringList documents = DocumentSender::absolutePaths(line.documents);

    // This road ends before SingleInstance is created, so a --open process does not register
    // itself.
    if (line.sendOnly) {
        if (documents.isEmpty())
            return fail(QStringLiteral("--open needs at least one document"));
        const SendResult sent = DocumentSender(sendOptions).sendOpen(documents);
        return sent.delivered ? 0 : fail(sent.error);
    }

    SingleInstance instance(sendOptions.bundleIdentifier);
    // Another instance already holds the primary role, so this process passes on its documents, or
    // just an activation when it has none, and exits. With no bus the start goes on alone.
    if (instance.registerInstance() == SingleInstance::Role::Secondary) {
        const DocumentSender sender(sendOptions);
        const SendResult sent = documents.isEmpty() ? sender.sendActivate() : sender.sendOpen(documents);
        return sent.delivered ? 0 : fail(sent.error);
    }
    if (instance.role() == SingleInstance::Role::NoBus)
        platform::log::write(QStringLiteral("### # no session bus: running without single-instance hand-over"));

    platform::MessageBoxPresenter::install();
    installJobQueueWindows(); // the job queue's progress window and job-file save panel
    // Otherwise Qt would leave the event loop when the last visible window closes, even while a
    // job is being sent.
    app.setQuitOnLastWindowClosed(false);

    installSmallWindows();            // print order, job name, loading progress, About panel
    installHttpAuthWindow();          // the HTTP destination dialog
    installChooserSheet();            // the option window's destination chooser
    installSaveFavoriteWindow();      // the save-favorite sheet of the option window
    window::installSaveAppletPanel(); // the Save Applet panel of the option window
    installFavoriteWindow();          // the favorites manager, a sheet on the option window
    installPreferenceWindow();        // Preferences: destinations and units
    installAddDestinationWindow();    // what the preferences window's Add opens
    // The delegate stores pointers to these adapters and a reference to the window; declared
    // before it, they are destroyed after it.
    OptionWindowSeam optionWindow(window::installOptionWindow());
    ProgressWinSeam jobQueue;
    PlugInHostSeam plugInHost;
    AppFileTypeSeam fileTypes;
    AppPreferenceSeam preferences;
    AboutPanelSeam aboutPanel;
    PreferencesPanelSeam preferencesPanel;
    ShellServices services;
    services.optionWindow = &optionWindow;
    services.jobQueue = &jobQueue;
    services.plugInHost = &plugInHost;
    services.fileTypes = &fileTypes;
    services.preferences = &preferences;
    services.aboutPanel = &aboutPanel;
    services.preferencesPanel = &preferencesPanel;

    ShellWindow window;
    LobpressAppDelegate delegate(window, services);
    // Must come before a run can end: the option window reports back through the class-level
    // calls, which do nothing until a delegate is set.
    delegate.awakeFromNib();
    delegate.applicationWillFinishLaunching();
    window.setDelegate(&delegate);

    // Resigning active: the application was active and another one took over.
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &delegate,
                     [&delegate, wasActive = false](Qt::ApplicationState state) mutable {
                         // Changes before the first activation are ignored: the sequence inactive,
                         // active, inactive calls the delegate once, at the last step. The flag
                         // then stays set.
                         if (state == Qt::ApplicationActive)
                             wasActive = true;
                         else if (wasActive)
                             delegate.applicationWillResignActive();
                     });

    window.show();
    // Taken in before applicationDidFinishLaunching(), so the delegate has already dealt with them
    // when that step runs.
    if (!documents.isEmpty())
        delegate.applicationOpenFiles(documents);

    InstanceHandlers handlers;
    handlers.openFiles = [&delegate](const QStringList &paths) { delegate.applicationOpenFiles(paths); };
    handlers.dropFiles = [&delegate](const QVariantMap &arguments) { delegate.doScriptCommand(arguments); };
    handlers.admitDrop = [&delegate](bool earlierArrivalsPending) {
        return delegate.admitDropCommand(earlierArrivalsPending);
    };
    handlers.activate = [&window] { window.activateIgnoringOtherApps(); };
    handlers.quit = [&window] { window.terminate(); };
    instance.setHandlers(std::move(handlers));

    delegate.applicationDidFinishLaunching();
    return app.exec();
}

} // namespace lobpress::ui
