/*
 * Runs the Save Applet panel from opening to the finished droplet. saveApplet() fills the state
 * and makes a view, the setters change the state and emit changed(), and savePanelOk() or
 * savePanelCancel() ends in _didEndSaveSheet(). On OK that method asks the stored source for the
 * option window's settings, turns them and the two boxes into a script and passes it to the
 * droplet maker. The maker's callback reaches checkDroplet(), which reports the outcome through
 * dropletChecked(). The name, folder and boxes stay in m_state after the panel is hidden, and the
 * last steps read them from there.
 */
#include "Lobpress/window/SaveAppletController.h"

#include "Common/Alerts.h"
#include "Common/AppPreference.h"
#include "Common/BundleSupport.h"
#include "Common/DropletEntryPath.h"
#include "Common/SystemHelpers.h"
#include "Lobpress/window/DropletScript.h"
#include "platform/Bundle.h"
#include "platform/Exception.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace lobpress::window {

namespace {

/// The droplet's name is one item in its folder: no separator, not "." or "..".
bool isUsableName(const QString &name)
{
    // Trimming serves only the emptiness test: "   " is refused, while " a" is accepted and keeps
    // its space.
    const QString trimmed = name.trimmed();
    return !trimmed.isEmpty() && !name.contains(u'/') && name != QLatin1String(".") && name != QLatin1String("..");
}

/// Where a first droplet goes: the desktop, else the home folder.
QString firstFolder()
{
    // The location can be empty or name a folder that does not exist, so both are tested before it
    // is offered.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return desktop;
    return QDir::homePath();
}

void alertFailToSaveApplet()
{
    ExceptionAlert(platform::Exception(BSLocalizedString("Error"), BSLocalizedString("msgFailToSaveApplet")));
}

} // namespace

SaveAppletController &SaveAppletController::sharedInstance()
{
    static auto *instance = new SaveAppletController(platform::UserDefaults::standard()); // kept until exit
    return *instance;
}

SaveAppletController::SaveAppletController(platform::UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults)
{
    m_state.title = BSLocalizedString("Save Applet");
    m_state.nameTitle = BSLocalizedString("Save As");
    m_state.folderTitle = BSLocalizedString("Where");
    m_state.browseTitle = BSLocalizedString("Browse...");
    m_state.saveTitle = BSLocalizedString("Save");
    m_state.cancelTitle = BSLocalizedString("Cancel");
    m_state.printWithoutSettingsWindowTitle = BSLocalizedString("Direct print without displaying settings window.");
    m_state.passPrintOrderDlgTitle = BSLocalizedString("Print without order settings window.");
}

SaveAppletController::~SaveAppletController()
{
    // A view that a window has taken as its child goes with that window.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

void SaveAppletController::saveApplet(QObject *caller, std::function<AppletSource()> source)
{
    // A second call while the panel is open must not replace the source and caller of the first.
    if (m_state.visible)
        return;
    // Only stored here; it is called when the user saves, so changes made in the option window
    // until then are included.
    m_source = std::move(source);
    m_caller = caller;

    m_state.isPrintWithoutSettingsWindow = m_defaults.boolForKey(kLastPrintWithoutDlgKey);
    m_state.isPassPrintOrderDlg = m_defaults.boolForKey(kLastPassPrintOrderDlgKey);
    // Goes through the click handler so that the skip-order box's enabled state is derived from
    // the restored value.
    clickedPrintWithoutSettingsWindow(m_state.isPrintWithoutSettingsWindow);

    m_state.requiredFileType = isDropletApplicationBundle() ? kDropletFileType : QString();
    m_state.name = BSLocalizedString("Untitled");
    m_state.folder = m_lastFolder.isEmpty() ? firstFolder() : m_lastFolder;
    // Needs the name and folder set just above, as the Save button's state is computed from them.
    updateSaveEnabled();
    m_state.visible = true;

    // A new panel for each showing, as it was left by nobody.
    closeWindow();
    // release() ends the unique_ptr's ownership. From here the view is removed by closeWindow(),
    // by the destructor, or by a parent window that has taken it.
    if (m_factory)
        m_view = m_factory().release();
    emit changed();
}

void SaveAppletController::clickedPrintWithoutSettingsWindow(bool on)
{
    m_state.isPrintWithoutSettingsWindow = on;
    _updateEnabledStatesOfSaveApplet();
    emit changed();
}

void SaveAppletController::_updateEnabledStatesOfSaveApplet()
{
    // The skip-order box keeps its state while disabled: the script still counts it.
    m_state.passPrintOrderDlgEnabled = m_state.isPrintWithoutSettingsWindow;
}

void SaveAppletController::clickedPassPrintOrderDlg(bool on)
{
    m_state.isPassPrintOrderDlg = on;
    emit changed();
}

void SaveAppletController::setNameText(const QString &name)
{
    // An unchanged text emits nothing, so a view that writes the state back on changed() does not
    // set off an endless round.
    if (m_state.name == name)
        return;
    m_state.name = name;
    updateSaveEnabled();
    emit changed();
}

void SaveAppletController::setFolderText(const QString &folder)
{
    if (m_state.folder == folder)
        return;
    m_state.folder = folder;
    updateSaveEnabled();
    emit changed();
}

void SaveAppletController::updateSaveEnabled()
{
    // An empty folder text is not a directory, so it disables Save as well.
    m_state.saveEnabled = isUsableName(m_state.name) && QFileInfo(m_state.folder).isDir();
}

QString SaveAppletController::filename() const
{
    QString name = m_state.name;
    // With type "app", "Untitled" becomes "Untitled.app" and "Job.APP" stays as typed. With no
    // type the suffix would be a bare ".", hence the emptiness test before it is used.
    const QString suffix = QLatin1Char('.') + m_state.requiredFileType;
    if (!m_state.requiredFileType.isEmpty() && !name.endsWith(suffix, Qt::CaseInsensitive))
        name += suffix;
    return QDir(m_state.folder).absoluteFilePath(name);
}

void SaveAppletController::savePanelOk()
{
    // The flag is tested here too, so a call that does not come from an enabled Save button has no
    // effect.
    if (!m_state.visible || !m_state.saveEnabled)
        return;
    const QString path = filename();
    // The droplet's desktop entry beside it is replaced with it: the question names
    // each item that is there, and only those.
    const auto present = [](const QString &item) { return QFileInfo::exists(item) || QFileInfo(item).isSymLink(); };
    // Collects the names in the way, none to two. exists() follows links, so a link whose target
    // is gone is found only through isSymLink().
    QStringList items;
    for (const QString &item : {path, dropletDesktopEntryPath(path)})
        if (present(item))
            items.append(QFileInfo(item).fileName());
    if (!items.isEmpty()) {
        platform::AlertRequest request;
        if (items.size() == 1) {
            request.messageText =
                BSLocalizedString("fmtAppletAlreadyExists").replace(QLatin1String("%@"), items.first());
        } else {
            request.messageText = BSLocalizedString("fmtAppletItemsAlreadyExist");
            for (const QString &item : items) // each "%@" in turn
                request.messageText.replace(request.messageText.indexOf(QLatin1String("%@")), 2, item);
        }
        // A droplet there is replaced with its settings; an entry alone may be a file
        // of the user's own that only shares the name.
        const bool dropletThere = present(path);
        request.informativeText = BSLocalizedString(dropletThere ? "msgAppletReplace" : "msgAppletEntryReplace");
        request.buttons = {BSLocalizedString("Replace"), BSLocalizedString("Cancel")};
        request.sheet = true;
        request.window = m_view;
        // Replace is the first button; any other answer leaves the panel open with its state
        // unchanged.
        if (platform::runAlert(request) != platform::AlertFirstButtonReturn)
            return; // the panel stays for another name
    }
    _didEndSaveSheet(OKReturn);
}

void SaveAppletController::savePanelCancel()
{
    if (m_state.visible)
        _didEndSaveSheet(CancelReturn);
}

void SaveAppletController::closeWindow()
{
    // Deletion waits for the event loop, because the call can come from a click handler of this
    // same view. m_view is cleared at once, so window() gives null and the destructor does not
    // delete the view a second time.
    if (m_view)
        m_view->deleteLater();
    m_view = nullptr;
}

void SaveAppletController::_didEndSaveSheet(int returnCode)
{
    // Taken before changed() is emitted, so that a slot altering the name or folder cannot move
    // the droplet.
    const QString path = filename();
    m_state.visible = false;
    emit changed();
    closeWindow();
    if (returnCode != OKReturn)
        return;
    // Reached only on OK: a cancelled panel does not change the folder offered next time.
    m_lastFolder = m_state.folder;
    // Asks for the settings as they are now; without a source the defaults of AppletSource are
    // used. Clearing m_source afterwards lets go of whatever the function captured.
    const AppletSource source = m_source ? m_source() : AppletSource();
    m_source = nullptr;

    // The boxes' states are kept before anything can fail.
    m_defaults.setObject(kLastPrintWithoutDlgKey, m_state.isPrintWithoutSettingsWindow);
    m_defaults.setObject(kLastPassPrintOrderDlgKey, m_state.isPassPrintOrderDlg);

    DropletScriptInput input;
    input.profileTitle = source.profileTitle;
    input.destinationText = source.destinationText;
    input.printOption = source.printOption;
    // The first three switches come from the option window, the last two from this panel's boxes.
    // sameSettingForNext is passed on under the name applyToAllFiles.
    input.switches.useServerSettings = source.useServerSetting;
    input.switches.writeToFile = source.writeToFile;
    input.switches.applyToAllFiles = source.sameSettingForNext;
    input.switches.direct = m_state.isPrintWithoutSettingsWindow;
    input.switches.passPrintOrderDlg = m_state.isPassPrintOrderDlg;
    input.applicationPath = BSPrincipalBundle().bundlePath();
    input.bundleDroplet = isDropletApplicationBundle();
    // No script means nothing is handed to the maker: the user gets the alert and dropletChecked()
    // is not emitted.
    const std::optional<QString> script = dropletScript(input);
    if (!script) {
        alertFailToSaveApplet();
        return;
    }

    // The callback may run after this controller is gone, as one built outside sharedInstance()
    // can be destroyed earlier. The guard is then null and the result is dropped.
    QPointer<SaveAppletController> guard(this);
    try {
        AppPreference::sharedInstance().makeDroplet(path, *script, [guard, path](bool written) {
            if (guard)
                guard->checkDroplet(path, written);
        });
    } catch (const platform::Exception &exception) {
        ExceptionAlert(exception);
    } catch (const std::exception &exception) {
        ExceptionAlert(exception);
    }
}

void SaveAppletController::checkDroplet(const QString &path, bool makerWrote)
{
    // Something at the path may be an older droplet or another user's item: only the
    // maker's word says that this droplet was written.
    const bool written = makerWrote && QFileInfo::exists(path);
    if (!written) {
        platform::log::writef(QStringLiteral("### ## the droplet maker did not write \"%@\""), {path});
        SimpleAlert(BSLocalizedString("Error"),
                    BSLocalizedString("fmtAppletNotWritten").replace(QLatin1String("%@"), QFileInfo(path).fileName()));
    }
    // Emitted for success and failure alike; on failure it follows the alert.
    emit dropletChecked(path, written);
}

} // namespace lobpress::window
