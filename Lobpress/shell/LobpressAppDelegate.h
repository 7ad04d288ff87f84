#pragma once
// The application delegate of Lobpress: start-up, the three roads by which documents
// arrive (open-document events, the "drop files" command, the File menu), the start
// of a run of the option window, the menus' titles and validation, auto-quit and the
// guard against quitting while a job is sent. Headless: the window system reaches it
// through ApplicationHost, and the classes it drives through the interfaces in
// ShellSeams.h. Main thread only.

#include "Lobpress/shell/MainMenu.h"
#include "Lobpress/shell/ShellSeams.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class QTimer;

namespace lobpress {

/// The name of the start notification; posted when idle and coalesced by name.
inline constexpr const char *ShouldStartNewOperationNotification = "ShouldStartNewOperationNotification";

/// What the delegate asks of the application and its windows.
class ApplicationHost
{
public:
    virtual ~ApplicationHost() = default;
    /// Brings the application's windows to the front.
    virtual void activateIgnoringOtherApps() = 0;
    /// Asks the application to terminate (it consults applicationShouldTerminate()).
    virtual void terminate() = 0;
    /// Runs an open panel (multiple selection, files only) modally. The chosen paths
    /// in the panel's order, or nothing when the panel did not end with OK.
    virtual std::optional<QStringList> runOpenPanel(const QString &directory, const QString &proposedFileName) = 0;
    /// The main menu's titles changed; the menu bar should show them again.
    virtual void menuNeedsUpdate() = 0;
    /// Shows a folder in the desktop's file manager; false when it cannot.
    virtual bool openFolder(const QString &path) = 0;
};

/// The classes the delegate drives. optionWindow, jobQueue, plugInHost, fileTypes and
/// preferences are required; aboutPanel and preferencesPanel may be null.
struct ShellServices
{
    OptionWindowEntry *optionWindow = nullptr;
    JobQueueState *jobQueue = nullptr;
    PanePlugInHost *plugInHost = nullptr;
    FileTypeLoader *fileTypes = nullptr;
    ShellPreferences *preferences = nullptr;
    AboutPanel *aboutPanel = nullptr;
    PreferencesPanel *preferencesPanel = nullptr;
};

class LobpressAppDelegate : public QObject
{
    Q_OBJECT
public:
    enum class TerminateReply { TerminateNow, TerminateCancel };

    /// How many paths one "not found" alert lists before it gives only their count.
    static constexpr int MaxListedDocuments = 10;

    /// The interval of the pane-building timer: one pane per tick keeps the
    /// interface responsive while panes are built.
    static constexpr int IdleTimerIntervalMs = 10;

    LobpressAppDelegate(ApplicationHost &host, const ShellServices &services, QObject *parent = nullptr);
    ~LobpressAppDelegate() override;

    /// Makes this the process-wide delegate that the class-level calls reach.
    void awakeFromNib();
    /// The process-wide delegate, or null.
    static LobpressAppDelegate *sharedDelegate();
    /// The option window's calls: terminate when the run was the launch's purpose
    /// (not while documents wait for their run, a run is in progress or jobs are
    /// being sent), empty the collected list, and hear that a run has ended (the
    /// documents that waited for it then start theirs). All do nothing while no
    /// delegate is set.
    static void quitAppIfNeed();
    static void removeAllPathObjects();
    static void runEnded();

    // Application life cycle, in the order the program drives it.
    void applicationWillFinishLaunching();
    /// One document (open-document event, drop command element). False when it is
    /// missing, a folder or not a regular file (a FIFO, device or socket is refused
    /// with the "not found" message, without being opened); an alert tells the user.
    bool applicationOpenFile(const QString &path);
    /// Several documents that came together (one Open over the bus, the launch's
    /// arguments, a drop on the window): each one as applicationOpenFile(), but the
    /// documents that are missing or not regular files are told in one alert.
    void applicationOpenFiles(const QStringList &paths);
    void applicationDidFinishLaunching();
    void applicationWillResignActive();
    TerminateReply applicationShouldTerminate();
    void applicationWillTerminate();

    /// The "drop files" command with its argument dictionary (keys: DropCommand.h).
    void doScriptCommand(const QVariantMap &arguments);
    /// Whether a drop command would be taken now, decided before it is handled (the
    /// bus answers its caller with this). A refusal is logged and beeped, and its
    /// reason (localized) is answered; empty when the drop is taken. Documents of an
    /// earlier request still being taken in (`earlierArrivalsPending`) refuse it as
    /// documents waiting for their run do: a drop's run holds only its own.
    QString admitDropCommand(bool earlierArrivalsPending = false);

    // Menu actions of the delegate.
    void chooseFiles();
    void about();
    void showPrintServerSettingFolder();
    void showPreferencePanel();

    /// The main menu, localized once applicationWillFinishLaunching() has run.
    const Menu &mainMenu() const { return m_mainMenu; }
    /// True when the delegate handles the action (and so validates it).
    static bool handlesAction(const QString &action);
    /// Runs one of the delegate's actions; false when it is not one of them.
    bool performAction(const QString &action);
    /// Whether an item with the action is enabled (only for handlesAction() actions).
    bool validateMenuItem(const QString &action) const;

    /// The collected document paths, in arrival order.
    const QStringList &filePathList() const { return m_filePathList; }
    bool isAutoQuit() const { return m_isAutoQuit; }
    bool isIdleTimerRunning() const { return m_idleTimer != nullptr; }

private:
    /// What the intake makes of a path: only regular files are documents.
    enum class DocumentCheck { Accepted, Missing, NotRegularFile, Folder };
    static DocumentCheck checkDocument(const QString &path);
    void showDocumentsNotFound(const QStringList &paths);
    void showFolderRefused();
    void idleTimerFireMethod();
    /// Runs one step of start-up, showing whatever it throws.
    static void showStartFailure(const std::function<void()> &step);
    void shouldStartNewOperation();
    void promptToProcess();
    void addFilePathToList(const QString &path);
    void removeAllPathObjectsImpl();
    bool isUifShown() const;
    /// Why a drop would not be taken now (for the log); empty when it would.
    QString busyReason(bool earlierArrivalsPending) const;
    void quitIfNeed();
    void setupMenuItemTitles();
    void replaceApplicationNamePlaceholders();

    ApplicationHost &m_host;
    ShellServices m_services;
    Menu m_mainMenu;
    QStringList m_filePathList;
    bool m_isAutoQuit = false;
    bool m_isResignedActiveAfterFinishLaunching = false;
    QTimer *m_idleTimer = nullptr;
    bool m_observing = false;
    /// A drop command's arguments are with the option window and its run has not
    /// started yet: a second drop now would take them over.
    bool m_dropPending = false;
    /// While a drop is pending: how many paths at the head of the collected list are
    /// its own. What arrives after it waits for a run of its own.
    qsizetype m_dropPathCount = 0;
};

} // namespace lobpress
