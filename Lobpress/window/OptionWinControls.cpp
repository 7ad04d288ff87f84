// The option window's controls as the road sets them: loading the window, the
// destination popup, the document captions, the check boxes from the drop command's
// arguments or the user defaults, the profile popup and the panes' enable states.

#include "Lobpress/window/OptionWinController.h"

#include "Common/Alerts.h"
#include "Common/BundleSupport.h"
#include "Common/TextUtilities.h"
#include "platform/Bundle.h"
#include "platform/Exception.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"

#include <QFileInfo>
#include <QScopedValueRollback>

namespace lobpress::window {

namespace {

const QString kFileInfoFormatKey = QStringLiteral("Size: %@  Type: %@");
const QString kPlaceholder = QStringLiteral("%@");

/// Replaces each "%@" of the format in order by the next text.
QString formatObjects(QString format, const QStringList &texts)
{
    // Walks the format once, left to right. With "Size: %@  Type: %@" and the texts "12 KB" and
    // "PDF", the first placeholder is found at 6, the search resumes at 11, and the second is
    // found at 19, giving "Size: 12 KB  Type: PDF". Surplus texts are dropped, and placeholders
    // without a text stay as they are.
    qsizetype from = 0;
    for (const QString &text : texts) {
        const qsizetype at = format.indexOf(kPlaceholder, from);
        if (at < 0)
            break;
        format.replace(at, kPlaceholder.size(), text);
        // Resuming behind the inserted text keeps a "%@" inside that text from being taken for the
        // next placeholder.
        from = at + text.size();
    }
    return format;
}

} // namespace

void OptionWinController::loadWindow()
{
    if (m_state.loaded)
        return;
    // Set before the work below, so the setup runs once: a load that ends in the alert still
    // counts as loaded and is not tried again.
    m_state.loaded = true;
    m_state.printEnabled = false;
    updatePrintTitle();
    sheetDidEndForJobName();
    try {
        m_services.preferences->buildProfilePopup(m_state.profilePopup, QString());
        // Handles its own platform exceptions, so a failing destination list does not keep the
        // favorites and the title from being set.
        buildPrinterPopup();
        if (m_services.favorites)
            m_services.favorites->buildFavoritePopup(m_state.favoritePopup);
        // The favorite popup is filled but stays hidden until an Option-click in
        // clickedDistinationSetting shows it.
        m_state.favoritePopupVisible = false;
        QString title = m_services.preferences->optionWindowTitle();
        if (title.isNull())
            title = platform::Bundle::main().objectForInfoDictionaryKey(QStringLiteral("CFBundleName")).toString();
        if (!title.isNull())
            m_state.title = title;
    } catch (const platform::Exception &exception) {
        ExceptionAlert(exception);
    }
    notify();
}

// --- check boxes ------------------------------------------------------------------

bool OptionWinController::boolValueForKey(const QString &key) const
{
    // A drop command's values replace the saved defaults for the whole run.
    if (m_appleScriptArguments)
        return boolValueIfString(m_appleScriptArguments->value(key));
    // Reached only when there are no arguments at all. A key that the arguments lack does not fall
    // back to the defaults; it is converted from an invalid QVariant instead.
    return m_services.defaults->boolForKey(key);
}

// With `all` false the same-setting box keeps its current state. Neither the panes' enable states
// nor the view are refreshed here, so that is left to the caller.
void OptionWinController::syncCheckBoxesFromPref(bool all)
{
    if (all)
        m_state.sameSettingForNext = boolValueForKey(kSameSettingForNextKey);
    m_state.useServerSetting = boolValueForKey(kUseServerSettingKey);
    m_state.saveToFile = boolValueForKey(kWriteToFileKey);
    updatePrintTitle();
}

void OptionWinController::clickedIsSameSettingForNext(bool on)
{
    m_state.sameSettingForNext = on;
    updateEnabledStates();
    notify();
}

void OptionWinController::clickedUseServerSetting(bool on)
{
    m_state.useServerSetting = on;
    updateEnabledStates();
    notify();
}

// Unlike the other two boxes, this one is no input to updateEnabledStates, so only the button
// title has to follow.
void OptionWinController::clickedIsSaveToFile(bool on)
{
    m_state.saveToFile = on;
    updatePrintTitle();
    notify();
}

void OptionWinController::updatePrintTitle()
{
    m_state.printTitle = BSLocalizedString(m_state.saveToFile ? QStringLiteral("Save") : QStringLiteral("Print"));
}

// Relies on the file name that updateFilesInfoCaptions set; the "-" shown for several documents
// counts as a name. With an empty destination popup the flag keeps its value rather than being
// cleared. Since buildPrinterPopup switches Print off, this has to run after it.
void OptionWinController::updatePrintEnabledByFileName()
{
    if (m_state.destinationPopup.count() > 0)
        m_state.printEnabled = !m_state.fileName.isEmpty();
}

void OptionWinController::updateEnabledStates(const QString &paneName)
{
    // While the counter is above zero, optionEdited ignores changes, so control updates made here
    // do not mark the favorite as edited. A counter lets restores nest, and the rollback also
    // happens when the host throws.
    const QScopedValueRollback restoring(m_restoring, m_restoring + 1);
    const bool same = m_state.sameSettingForNext;
    // Any nonzero total counts as unified: types 3 and 3 give 3 and true, 3 and 5 give 0 and
    // false, and an empty list gives -1 and therefore true.
    const bool unified = same ? totalFileType() != 0 : false;
    if (paneName.isNull())
        m_services.host->updateEnabledStates(m_fileType, unified, m_state.useServerSetting, same);
    else
        m_services.host->updateEnabledStatesByBundleName(paneName, m_fileType, unified, m_state.useServerSetting, same);
    // The same-setting box decides between one document's caption and the totals, so the captions
    // are redone for the path already held.
    updateFilesInfoCaptions(std::nullopt);
}

// --- destination ------------------------------------------------------------------

DestinationInfoPtr OptionWinController::loadDestination() const
{
    if (!m_appleScriptArguments)
        return nullptr;
    return DestinationInfo::destinationInfoWithString(m_appleScriptArguments->value(kToPrinterKey).toString());
}

DestinationInfoPtr OptionWinController::loadPrinterList() const
{
    if (m_printerListArray.isEmpty())
        return nullptr;
    return DestinationInfo::destinationInfoWithString(m_printerListArray.constFirst());
}

void OptionWinController::buildPrinterPopup()
{
    try {
        // A drop command's destination takes precedence over the first entry of the printer list;
        // either may be null.
        const DestinationInfoPtr destination = m_appleScriptArguments ? loadDestination() : loadPrinterList();
        m_popupFromArguments = m_appleScriptArguments.has_value();
        if (!m_services.preferences->buildDestinationInfoListPupup(m_state.destinationPopup, destination))
            applyPrinterSelection();
        if (m_state.destinationPopup.count() > 0)
            showPrinterInfo(m_services.preferences->getDestinationInfo());
        else
            m_state.printerInfo.clear(); // no line about a destination the popup does not offer
        // Print goes off on every rebuild, even with destinations on offer; callers that have a
        // document turn it on again through updatePrintEnabledByFileName.
        m_state.printEnabled = false;
        m_state.saveAppletEnabled = m_state.destinationPopup.count() > 0;
    } catch (const platform::Exception &exception) {
        platform::log::writef(QStringLiteral("### ## exception caught in _buildPrinterPupup %@ %@"),
                              {exception.name(), exception.reason()});
    }
    notify();
}

void OptionWinController::restoreDestinationInfoToUi()
{
    const DestinationInfoPtr destination = loadDestination();
    if (destination) {
        m_state.destinationPopup.selectWithTitle(destination->popupName(), 0);
        showPrinterInfo(destination);
    }
    applyPrinterSelection();
}

void OptionWinController::selectPrinterPopup(int index)
{
    // An index out of range keeps the current selection, which is still applied below.
    if (index >= 0 && index < m_state.destinationPopup.count())
        m_state.destinationPopup.selectedIndex = index;
    applyPrinterSelection();
    notify();
}

void OptionWinController::applyPrinterSelection()
{
    const DestinationInfoPtr destination =
        m_state.destinationPopup.representedObjectOfSelectedItem().value<DestinationInfoPtr>();
    if (!destination)
        return;
    // The panes follow the device type; another destination of the same type needs
    // no change.
    if (destination->iotType() == m_lastIotType && destination->iotSubType() == m_lastIotSubType)
        return;
    m_lastIotType = destination->iotType();
    m_lastIotSubType = destination->iotSubType();
    m_services.preferences->setDestinationInfo(destination);
}

void OptionWinController::showPrinterInfo(const DestinationInfoPtr &destination)
{
    // The three-argument arg() substitutes in one pass, so a "%1" within a destination name is
    // left alone. A null destination keeps the previous text.
    if (destination)
        m_state.printerInfo =
            QStringLiteral("%1 %2 %3").arg(destination->popupName(), destination->nbpZone(), destination->nbpObject());
}

// --- profile ----------------------------------------------------------------------

void OptionWinController::selectProfilePopup(int index)
{
    if (index >= 0 && index < m_state.profilePopup.count())
        m_state.profilePopup.selectedIndex = index;
    m_prevSelectedProfileName = m_state.profilePopup.selectedTitle();
    try {
        m_services.host->updateProfilesOfAllBundles(m_state.profilePopup.representedObjectOfSelectedItem().toString());
    } catch (const platform::Exception &exception) {
        ExceptionAlert(exception);
    }
    notify();
}

// --- document captions -------------------------------------------------------------

void OptionWinController::updateFilesInfoCaptions(const std::optional<QString> &path)
{
    // No path means "refresh what is shown", while an empty path clears the captions.
    if (path)
        m_captionPath = *path;
    quint64 size = 0;
    QString typeText;
    // Totals are shown only for several documents sharing one setting; this branch leaves
    // m_fileType at the last single document's type.
    if (m_filePathArray.size() > 1 && m_state.sameSettingForNext) {
        m_state.fileName = QStringLiteral("-");
        m_state.fileNameToolTip.clear();
        size = totalFileSize();
        typeText = m_services.fileTypes->stringFromFileType(totalFileType());
        m_state.fileIconPath.clear();
        m_state.genericFileIcon = true;
    } else {
        m_state.genericFileIcon = false;
        if (!m_captionPath.isEmpty()) {
            const QFileInfo info(m_captionPath);
            m_state.fileName = info.fileName();
            m_state.fileNameToolTip = info.fileName();
            size = quint64(info.size());
            m_fileType = m_services.fileTypes->fileTypeFromPath(m_captionPath);
            typeText = m_services.fileTypes->stringFromFileType(m_fileType);
            m_state.fileIconPath = m_captionPath;
        } else {
            m_state.fileName.clear();
            m_state.fileNameToolTip.clear();
            m_state.fileIconPath.clear();
        }
    }
    m_state.fileInfo = formatObjects(BSLocalizedString(kFileInfoFormatKey), {SizeToString(size), typeText});
    m_state.fileInfoToolTip = QStringLiteral("%1byte").arg(size);
}

quint64 OptionWinController::totalFileSize() const
{
    // Files that no longer exist add nothing, and a path listed twice counts twice: 100, 200 and a
    // missing file give 300.
    quint64 total = 0;
    for (const QString &path : m_filePathArray) {
        const QFileInfo info(path);
        if (info.exists())
            total += quint64(info.size());
    }
    return total;
}

// Answers -1 for an empty list and the common type when all agree. Types 2, 2, 5 stop at the third
// and give 0, the same value as documents whose type is not recognized.
int OptionWinController::totalFileType() const
{
    if (m_filePathArray.isEmpty())
        return -1;
    const int first = m_services.fileTypes->fileTypeFromPath(m_filePathArray.constFirst());
    for (qsizetype i = 1; i < m_filePathArray.size(); ++i) {
        if (m_services.fileTypes->fileTypeFromPath(m_filePathArray.at(i)) != first)
            return 0;
    }
    return first;
}

// --- panes, for the view -----------------------------------------------------------

QStringList OptionWinController::tabPaneNames() const
{
    return m_services.host->tabPaneNames();
}

QString OptionWinController::panelName(const QString &paneName) const
{
    return m_services.host->panelName(paneName);
}

// Asking for a view may build it on the spot, so the call can have side effects in the host.
QWidget *OptionWinController::panelView(const QString &paneName) const
{
    return m_services.host->panelView(paneName);
}

bool OptionWinController::isTabTreeView() const
{
    return m_services.host->isTabTreeView();
}

} // namespace lobpress::window
