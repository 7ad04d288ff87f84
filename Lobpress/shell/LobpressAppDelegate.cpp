#include "Lobpress/shell/LobpressAppDelegate.h"

#include "platform/sessionbus/DropCommand.h"
#include "Lobpress/shell/MenuActions.h"

#include "Common/Alerts.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/Exception.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationQueue.h"
#include "platform/SettingsFolders.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

namespace lobpress {

namespace {

LobpressAppDelegate *g_sharedDelegate = nullptr;

const QString kStartNotification = QString::fromLatin1(ShouldStartNewOperationNotification);
const QString kAbortJobAndQuitKey = QStringLiteral("msgAbortJobAndQuit");
const QString kDropRefusedKey = QStringLiteral("msgDropRefusedBusy");
const QString kPlaceholder = QStringLiteral("%@");
// Shown when start-up code throws something that is not an exception class.
const QString kUnknownStartFailureName = QStringLiteral("NSGenericException");
const QString kUnknownStartFailureReason = QStringLiteral("unknown exception at start");
// The open panel starts here with this proposed name, as users of the program know it.
const QString kOpenPanelProposedName = QStringLiteral("Pictures");

namespace action = menuaction;

QString localized(const QString &key)
{
    return platform::Bundle::main().localizedString(key);
}

/// Puts `argument` in place of the first "%@" of a localized format. The argument is
/// inserted as text, so a path holding "%@" or "%d" stays as it is.
QString formatWithArgument(const QString &format, const QString &argument)
{
    const qsizetype at = format.indexOf(kPlaceholder);
    if (at < 0)
        return format;
    return format.left(at) + argument + format.mid(at + kPlaceholder.size());
}

} // namespace

LobpressAppDelegate::LobpressAppDelegate(ApplicationHost &host, const ShellServices &services, QObject *parent)
    : QObject(parent), m_host(host), m_services(services), m_mainMenu(makeMainMenu())
{
    Q_ASSERT(services.optionWindow && services.jobQueue && services.plugInHost && services.fileTypes
             && services.preferences);
}

LobpressAppDelegate::~LobpressAppDelegate()
{
    if (m_observing)
        platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (g_sharedDelegate == this)
        g_sharedDelegate = nullptr;
}

void LobpressAppDelegate::awakeFromNib()
{
    g_sharedDelegate = this;
}

LobpressAppDelegate *LobpressAppDelegate::sharedDelegate()
{
    return g_sharedDelegate;
}

void LobpressAppDelegate::quitAppIfNeed()
{
    if (g_sharedDelegate)
        g_sharedDelegate->quitIfNeed();
}

void LobpressAppDelegate::removeAllPathObjects()
{
    if (g_sharedDelegate)
        g_sharedDelegate->removeAllPathObjectsImpl();
}

void LobpressAppDelegate::runEnded()
{
    // Documents that arrived while the run could not take them start the next one.
    if (g_sharedDelegate && !g_sharedDelegate->m_filePathList.isEmpty())
        g_sharedDelegate->promptToProcess();
}

// --- start-up ---------------------------------------------------------------

void LobpressAppDelegate::applicationWillFinishLaunching()
{
    if (!m_observing) {
        platform::NotificationCenter::defaultCenter().addObserver(
            this, kStartNotification, this, [this](const platform::Notification &) { shouldStartNewOperation(); });
        m_observing = true;
    }

    if (m_mainMenu.items.size() > WindowMenuIndex) {
        MenuItem folderItem;
        folderItem.title = localized(QStringLiteral("Open profile setting folder"));
        folderItem.action = action::ShowPrintServerSettingFolder;
        m_mainMenu.items[WindowMenuIndex].submenu.push_back(folderItem);
    }

    setupMenuItemTitles();
    replaceApplicationNamePlaceholders();
    m_host.menuNeedsUpdate();
}

void LobpressAppDelegate::setupMenuItemTitles()
{
    MenuUtil::setupMenuItemTitles(m_mainMenu, localized);
}

void LobpressAppDelegate::replaceApplicationNamePlaceholders()
{
    QString bundleName = platform::Bundle::main().objectForInfoDictionaryKey(QStringLiteral("CFBundleName")).toString();
    if (bundleName.isEmpty())
        bundleName = QCoreApplication::applicationName();
    MenuUtil::replaceApplicationName(m_mainMenu, bundleName);
}

void LobpressAppDelegate::applicationDidFinishLaunching()
{
    if (!m_filePathList.isEmpty())
        m_isAutoQuit = true;

    // The panes are loaded on their own: whatever goes wrong there must not keep
    // the file types or the pane-building timer from starting.
    showStartFailure([this] { m_services.plugInHost->loadPlugIns(); });
    showStartFailure([this] {
        m_services.fileTypes->loadFileTypePlugIns();
        if (!m_idleTimer) {
            m_idleTimer = new QTimer(this);
            m_idleTimer->setInterval(IdleTimerIntervalMs);
            connect(m_idleTimer, &QTimer::timeout, this, &LobpressAppDelegate::idleTimerFireMethod);
            m_idleTimer->start();
        }
        m_isResignedActiveAfterFinishLaunching = false;
        m_services.preferences->stringEncodingForServer();
    });
}

void LobpressAppDelegate::showStartFailure(const std::function<void()> &step)
{
    try {
        step();
    } catch (const platform::Exception &e) {
        ExceptionAlert(e);
    } catch (const std::exception &e) {
        ExceptionAlert(e);
    } catch (...) {
        ExceptionAlert(platform::Exception(kUnknownStartFailureName, kUnknownStartFailureReason));
    }
}

void LobpressAppDelegate::idleTimerFireMethod()
{
    // Panes are built from the idle main loop only. Qt fires timers inside modal
    // loops too, so building waits while an alert or panel runs.
    if (platform::ModalSession::isActive())
        return;
    bool more = false;
    try {
        more = m_services.plugInHost->loadPanelView();
    } catch (const std::exception &e) {
        // A pane that cannot be built now is built (or reported) when the option
        // window needs it; a repeating failure must not raise an alert every tick.
        platform::log::write(QStringLiteral("### ## pane building stopped: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        platform::log::write(QStringLiteral("### ## pane building stopped by an unknown exception"));
    }
    if (!more && m_idleTimer) {
        m_idleTimer->stop();
        m_idleTimer->deleteLater();
        m_idleTimer = nullptr;
    }
}

void LobpressAppDelegate::applicationWillResignActive()
{
    m_isResignedActiveAfterFinishLaunching = true;
}

LobpressAppDelegate::TerminateReply LobpressAppDelegate::applicationShouldTerminate()
{
    if (!m_services.jobQueue->isSending())
        return TerminateReply::TerminateNow;
    const int answer = m_services.jobQueue->showAlertAndCancelIfNeed(kAbortJobAndQuitKey);
    if (answer == JobQueueState::AbortAnswer || answer == JobQueueState::PanelFailed)
        return TerminateReply::TerminateNow;
    return TerminateReply::TerminateCancel;
}

void LobpressAppDelegate::applicationWillTerminate()
{
    platform::UserDefaults::standard().synchronize();
}

// --- document intake --------------------------------------------------------

LobpressAppDelegate::DocumentCheck LobpressAppDelegate::checkDocument(const QString &path)
{
    // Only the file's status is read: a FIFO or a device is never opened here, as
    // opening one can block until another program writes to it.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return DocumentCheck::Missing;
    if (info.isDir())
        return DocumentCheck::Folder;
    if (!info.isFile())
        return DocumentCheck::NotRegularFile;
    return DocumentCheck::Accepted;
}

bool LobpressAppDelegate::applicationOpenFile(const QString &path)
{
    const DocumentCheck check = checkDocument(path);
    switch (check) {
    case DocumentCheck::Missing:
    case DocumentCheck::NotRegularFile: showDocumentsNotFound({path}); break;
    case DocumentCheck::Folder: showFolderRefused(); break;
    case DocumentCheck::Accepted:
        addFilePathToList(path);
        promptToProcess();
        break;
    }
    m_host.activateIgnoringOtherApps();
    return check == DocumentCheck::Accepted;
}

void LobpressAppDelegate::applicationOpenFiles(const QStringList &paths)
{
    QStringList notFound;
    bool folderRefused = false;
    for (const QString &path : paths) {
        switch (checkDocument(path)) {
        case DocumentCheck::Missing:
        case DocumentCheck::NotRegularFile: notFound.append(path); break;
        case DocumentCheck::Folder: folderRefused = true; break;
        case DocumentCheck::Accepted:
            addFilePathToList(path);
            promptToProcess();
            break;
        }
    }
    if (!notFound.isEmpty())
        showDocumentsNotFound(notFound);
    if (folderRefused)
        showFolderRefused();
    m_host.activateIgnoringOtherApps();
}

void LobpressAppDelegate::showDocumentsNotFound(const QStringList &paths)
{
    const QString title = localized(QStringLiteral("File not found"));
    if (paths.size() == 1) {
        SimpleAlert(title, formatWithArgument(localized(QStringLiteral("msgFileNotFound")), paths.first()));
        return;
    }
    // One alert for the whole batch, however long: the first paths and a count.
    QStringList lines{localized(QStringLiteral("msgFilesNotFound"))};
    lines += paths.mid(0, MaxListedDocuments);
    if (paths.size() > MaxListedDocuments) {
        lines.append(formatWithArgument(localized(QStringLiteral("fmtMoreFilesNotFound")),
                                        QString::number(paths.size() - MaxListedDocuments)));
    }
    SimpleAlert(title, lines.join(QLatin1Char('\n')));
}

void LobpressAppDelegate::showFolderRefused()
{
    SimpleAlert(localized(QStringLiteral("Error")), localized(QStringLiteral("msgCannotSendFolder")));
}

QString LobpressAppDelegate::admitDropCommand(bool earlierArrivalsPending)
{
    if (!m_isResignedActiveAfterFinishLaunching)
        m_isAutoQuit = true;
    const QString why = busyReason(earlierArrivalsPending);
    if (why.isEmpty())
        return QString();
    platform::log::write(QStringLiteral("### ## drop command refused: ") + why);
    platform::beep();
    return localized(kDropRefusedKey);
}

void LobpressAppDelegate::doScriptCommand(const QVariantMap &arguments)
{
    if (!admitDropCommand().isEmpty())
        return;
    const auto found = arguments.constFind(drop::FilePathListKey);
    if (found == arguments.constEnd())
        return;
    if (found->typeId() != QMetaType::QStringList && found->typeId() != QMetaType::QVariantList) {
        platform::log::write(QStringLiteral("### ## drop command ignored: filePathList is not a list"));
        return;
    }
    const QStringList paths = found->toStringList();

    m_host.activateIgnoringOtherApps();
    for (const QString &path : paths) {
        if (!applicationOpenFile(path))
            return;
    }
    m_services.optionWindow->loadAppleScriptArguments(arguments);
    m_dropPending = true;
    m_dropPathCount = m_filePathList.size();
    promptToProcess();
}

void LobpressAppDelegate::chooseFiles()
{
    const std::optional<QStringList> chosen = m_host.runOpenPanel(platform::folders::homeDirectory(),
                                                                  kOpenPanelProposedName);
    if (!chosen)
        return;
    for (const QString &path : *chosen)
        addFilePathToList(path);
    promptToProcess();
}

void LobpressAppDelegate::addFilePathToList(const QString &path)
{
    if (!path.isNull())
        m_filePathList.append(path);
}

void LobpressAppDelegate::removeAllPathObjectsImpl()
{
    m_filePathList.clear();
}

void LobpressAppDelegate::promptToProcess()
{
    platform::NotificationQueue::defaultQueue().enqueueWhenIdle(platform::Notification{kStartNotification, this, {}},
                                                                platform::NotificationQueue::Coalesce::OnName);
}

void LobpressAppDelegate::shouldStartNewOperation()
{
    if (m_idleTimer) {
        m_idleTimer->stop();
        m_idleTimer->deleteLater();
        m_idleTimer = nullptr;
    }
    if (!m_dropPending) {
        m_services.optionWindow->startToShowWindow(m_filePathList);
        return;
    }
    // A drop's run owns the documents of the drop; those that arrived after it
    // wait in the list for a run of their own, which the run's end prompts.
    m_dropPending = false;
    QStringList run = m_filePathList.mid(0, m_dropPathCount);
    m_filePathList.remove(0, run.size());
    m_dropPathCount = 0;
    m_services.optionWindow->startToShowWindow(run);
    m_filePathList = run + m_filePathList;
}

QString LobpressAppDelegate::busyReason(bool earlierArrivalsPending) const
{
    // A run counts from its start, its print-order window included, and so does a
    // drop whose run is about to start (its arguments are not to be taken over) and
    // documents waiting for their run (a drop's run would take them along).
    if (m_services.optionWindow->isShown())
        return QStringLiteral("the option window is open");
    if (m_services.optionWindow->isRunActive())
        return QStringLiteral("a run is in progress");
    if (m_dropPending)
        return QStringLiteral("another drop is about to start its run");
    if (m_services.jobQueue->isSending())
        return QStringLiteral("jobs are being sent");
    if (earlierArrivalsPending || !m_filePathList.isEmpty())
        return QStringLiteral("other documents are waiting for their run");
    return QString();
}

bool LobpressAppDelegate::isUifShown() const
{
    return !busyReason(false).isEmpty();
}

void LobpressAppDelegate::quitIfNeed()
{
    // Quitting now would drop documents the user has asked for since.
    if (!m_isAutoQuit || !m_filePathList.isEmpty() || m_services.optionWindow->isRunActive()
        || m_services.jobQueue->isSending())
        return;
    m_host.terminate();
}

// --- menu actions -----------------------------------------------------------

void LobpressAppDelegate::about()
{
    if (m_services.aboutPanel)
        m_services.aboutPanel->runModal();
}

void LobpressAppDelegate::showPrintServerSettingFolder()
{
    const QStringList folders = m_services.preferences->profileFolderPathArray(true);
    for (const QString &folder : folders) {
        if (!m_host.openFolder(folder))
            platform::log::write(QStringLiteral("### ## cannot open the folder ") + folder);
    }
}

void LobpressAppDelegate::showPreferencePanel()
{
    if (m_services.preferencesPanel)
        m_services.preferencesPanel->showPreferencePanel();
}

bool LobpressAppDelegate::handlesAction(const QString &name)
{
    return name == action::About || name == action::ChooseFiles || name == action::ShowPrintServerSettingFolder
           || name == action::ShowPreferencePanel;
}

bool LobpressAppDelegate::performAction(const QString &name)
{
    if (name == action::About)
        about();
    else if (name == action::ChooseFiles)
        chooseFiles();
    else if (name == action::ShowPrintServerSettingFolder)
        showPrintServerSettingFolder();
    else if (name == action::ShowPreferencePanel)
        showPreferencePanel();
    else
        return false;
    return true;
}

bool LobpressAppDelegate::validateMenuItem(const QString &name) const
{
    if (name == action::About || name == action::ShowPrintServerSettingFolder)
        return true;
    if (name == action::ChooseFiles)
        return !isUifShown();
    if (name == action::ShowPreferencePanel)
        return m_services.preferencesPanel != nullptr; // disabled until a preferences window exists
    return false;
}

} // namespace lobpress
