/*
 * Holds the job name and the choice between automatic and typed names for a sheet. The controls
 * write straight into m_state, so showSheet() first backs up both values and sheetCancel() puts
 * them back. sheetOk() checks the name and, through _sheetDidEnd(), calls the caller's callback.
 * restoreValues() takes the mode and escaped name that specificJobName() and escapedJobName() give
 * out.
 */
#include "Lobpress/window/JobNameWinController.h"

#include "Common/BundleSupport.h"
#include "platform/Alert.h"

const QString JobNameWinController::kAuto = QStringLiteral("Auto");
const QString JobNameWinController::kInput = QStringLiteral("Input");

namespace {

const QString kCaptionSuffix = QStringLiteral(":");

} // namespace

JobNameWinController &JobNameWinController::sharedInstance()
{
    static JobNameWinController *instance = new JobNameWinController; // kept until exit
    return *instance;
}

JobNameWinController::JobNameWinController(QObject *parent) : QObject(parent) {}

JobNameWinController::~JobNameWinController() = default;

void JobNameWinController::loadWindow()
{
    // windowDidLoad() comes back here through restoreValues(), so load() must answer false for a
    // window that is already loaded, or the two would call each other without end.
    if (m_window.load())
        windowDidLoad();
}

void JobNameWinController::windowDidLoad()
{
    m_state.autoTitle = BSLocalizedString("Auto");
    m_state.inputTitle = BSLocalizedString("Input");
    m_state.caption = BSLocalizedString("Job name") + kCaptionSuffix;
    m_state.okTitle = BSLocalizedString("OK");
    m_state.cancelTitle = BSLocalizedString("Cancel");
    m_state.title = BSLocalizedString("Job name setting");
    m_state.placeholderFormat = BSLocalizedString("Placeholder Max chars");
    // The null string is still a given name, unlike nullopt, so the field is reset along with the
    // mode.
    restoreValues(kAuto, QString());
}

void JobNameWinController::showSheet(QObject *parent, DidEnd didEnd)
{
    loadWindow();
    Q_ASSERT(isWindowLoaded());
    jobNameBackup = m_state.jobName;
    tagBackup = m_state.selectedTag;
    _didEndSelector = std::move(didEnd);
    m_parent = parent;
    m_hadParent = parent != nullptr;
    m_state.sheetVisible = true;
    emit changed();
}

QString JobNameWinController::jobName() const
{
    return isWindowLoaded() ? m_state.jobName : QString();
}

QString JobNameWinController::escapedJobName() const
{
    return isWindowLoaded() ? m_escape.escape(m_state.jobName) : QString();
}

QString JobNameWinController::specificJobName() const
{
    // A window not yet loaded and a state with no mode chosen both count as Auto.
    if (isWindowLoaded() && m_state.selectedTag == InputTag)
        return kInput;
    return kAuto;
}

// nullopt leaves that part unchanged, and so does a mode that is neither of the two strings. The
// window is loaded only when there is something to restore.
void JobNameWinController::restoreValues(const std::optional<QString> &mode, const std::optional<QString> &name)
{
    if (mode) {
        loadWindow();
        if (*mode == kAuto)
            m_state.selectedTag = AutoTag;
        else if (*mode == kInput)
            m_state.selectedTag = InputTag;
    }
    if (name) {
        loadWindow();
        // The name arrives in the form escapedJobName() gives; the state holds it as the user sees
        // it.
        m_state.jobName = m_escape.unEscape(*name);
    }
    if (isWindowLoaded())
        updateFieldEnabling();
    emit changed();
}

void JobNameWinController::sheetOk()
{
    Q_ASSERT(m_state.sheetVisible);
    const qsizetype length = m_state.jobName.size();
    // The length matters only when the typed name is used: with Auto an empty or overlong text
    // does not hold up OK.
    if (m_state.selectedTag != AutoTag && (length == 0 || length > kMaxJobNameLength)) {
        platform::AlertRequest request;
        request.buttons = {BSLocalizedString("OK")};
        request.informativeText = BSLocalizedString("1 to 255 byte alart");
        request.sheet = true;
        request.window = window();
        platform::runAlert(request);
        return; // the sheet stays open for a name that fits
    }
    _sheetDidEnd(OKReturn);
}

void JobNameWinController::sheetCancel()
{
    Q_ASSERT(m_state.sheetVisible);
    if (jobNameBackup)
        m_state.jobName = *jobNameBackup;
    m_state.selectedTag = tagBackup;
    // The field follows the mode it went back to, as it does when the user picks one.
    updateFieldEnabling();
    _sheetDidEnd(CancelReturn);
}

void JobNameWinController::_sheetDidEnd(int returnCode)
{
    m_state.sheetVisible = false;
    emit changed();
    // The callback runs on OK only, and not when a parent was given and has since been destroyed.
    if (returnCode != OKReturn || !_didEndSelector || (m_hadParent && !m_parent))
        return;
    // A copy, since the callback may open the sheet again and so replace _didEndSelector during
    // the call.
    const DidEnd didEnd = _didEndSelector;
    didEnd(*this);
}

void JobNameWinController::selectRatio(int tag)
{
    // Other tags are ignored, which keeps the assertion in updateFieldEnabling() true.
    if (tag != AutoTag && tag != InputTag)
        return;
    m_state.selectedTag = tag;
    updateFieldEnabling();
    emit changed();
}

void JobNameWinController::setJobNameText(const QString &shown)
{
    // Unchanged text sends no signal, so a view that writes back what it was just shown does not
    // start a loop.
    if (m_state.jobName == shown)
        return;
    m_state.jobName = shown;
    emit changed();
}

void JobNameWinController::updateFieldEnabling()
{
    Q_ASSERT(m_state.selectedTag == NoTag || m_state.selectedTag == AutoTag || m_state.selectedTag == InputTag);
    // With no mode chosen the field stays open for typing; only Auto closes it.
    m_state.jobNameEnabled = m_state.selectedTag != AutoTag;
}
