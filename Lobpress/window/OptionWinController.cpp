// The road of a run: its start, the per-document loop, showing the window for a
// document, Print, Cancel, the print order, queueing and completion. The window's
// controls (destination, captions, check boxes, profile) are in OptionWinControls.cpp.

#include "Lobpress/window/OptionWinController.h"

#include "Common/Alerts.h"
#include "Common/BundleSupport.h"
#include "Common/TextUtilities.h"
#include "Lobpress/options/PrintOptionConverter.h"
#include "Lobpress/window/PrinterListFile.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"

#include <QChar>
#include <QScopedValueRollback>
#include <utility>

namespace lobpress::window {

namespace {

OptionWinController *g_sharedInstance = nullptr;

/// The job flag the plug-in host is asked with: values for a job or for the window.
constexpr int kGatherForJob = 1;
constexpr int kGatherForWindow = 0;

/// The print-order window's answer for OK.
constexpr int kPrintOrderOk = 1;

/// Japanese systems show the backslash of a droplet's profile name as the yen sign.
constexpr char16_t kYenSign = 0x00A5;

} // namespace

OptionWinController &OptionWinController::sharedInstance()
{
    Q_ASSERT(g_sharedInstance);
    return *g_sharedInstance;
}

bool OptionWinController::hasSharedInstance()
{
    return g_sharedInstance != nullptr;
}

OptionWinController &OptionWinController::installSharedInstance(const OptionWinServices &services)
{
    // Never released: the window and its run live as long as the process.
    if (!g_sharedInstance)
        g_sharedInstance = new OptionWinController(services);
    return *g_sharedInstance;
}

OptionWinController::OptionWinController(const OptionWinServices &services, QObject *parent)
    : QObject(parent), m_services(services)
{
    Q_ASSERT(services.host && services.jobQueue && services.preferences && services.fileTypes && services.jobNameSheet
             && services.loadingProgress && services.printOrder && services.defaults);
    m_services.host->observeOptionEdits([this] { optionEdited(); });
}

OptionWinController::~OptionWinController()
{
    m_services.host->observeOptionEdits({});
    if (g_sharedInstance == this)
        g_sharedInstance = nullptr;
}

// --- start of a run ---------------------------------------------------------------

void OptionWinController::loadAppleScriptArguments(const QVariantMap &arguments)
{
    m_nextArguments = arguments;
}

void OptionWinController::startToShowWindow(QStringList &filePathList)
{
    if (m_runActive) {
        joinRun(filePathList);
        return;
    }
    // From here the run owns its documents and its drop-command arguments: what
    // arrives later is collected anew and cannot change them.
    ++m_runSerial;
    m_runActive = true;
    m_appleScriptArguments = std::exchange(m_nextArguments, std::nullopt);

    const qsizetype count = filePathList.size();
    if (!m_state.loaded) {
        m_services.loadingProgress->setMaxValue(kLoadingProgressSteps);
        m_services.loadingProgress->showWindow();
    }
    const bool handOff = count > 0 && PrinterListFile::isPrinterListPath(filePathList.constFirst());
    if (handOff)
        takePrinterListFile(filePathList);
    if (count == 0 || handOff)
        m_state.printEnabled = false;

    loadWindow();
    // Each run offers its own destination: a run with drop-command arguments names
    // one, and the run after it goes back to the printer list.
    if (!handOff && (m_appleScriptArguments || m_popupFromArguments))
        buildPrinterPopup();

    m_filePathArray = std::exchange(filePathList, QStringList());
    m_indexOfCurrentFile = 0;
    m_queuedPaths.clear();
    m_state.sameSettingForNext = false;
    syncCheckBoxesFromPref(false);

    if (m_appleScriptArguments) {
        const bool withoutWindow = boolValueForKey(kPrintWithoutDlgKey);
        if (withoutWindow) {
            restoreDestinationInfoToUi();
            const DestinationInfoPtr destination =
                m_state.destinationPopup.representedObjectOfSelectedItem().value<DestinationInfoPtr>();
            if (!destination || destination->nbpZone().isEmpty()) {
                refuseRunWithoutDestination();
                return;
            }
            restorePrintOptionValues(std::nullopt);
            m_services.loadingProgress->close();
        }
        if (m_appleScriptArguments && m_filePathArray.size() > 1 && withoutWindow
            && !boolValueForKey(kPassPrintOrderDlgKey)) {
            notify();
            const quint64 run = m_runSerial;
            m_services.printOrder->runModal(m_filePathArray, [this, run](int result) {
                if (run != m_runSerial)
                    return;
                sheetDidEndForPrintOrder(result);
                if (run == m_runSerial)
                    forEachFilePath();
            });
            return;
        }
    }
    notify();
    forEachFilePath();
}

void OptionWinController::joinRun(QStringList &arrivals)
{
    // Documents join a run that prints as they would be printed: one without
    // drop-command arguments, whose settings are the window's. A droplet's run keeps
    // to its own documents; the others wait for the run after it. So do documents
    // that arrive once the user has confirmed some of the run's: Cancel drops the
    // whole run, and must not drop what was confirmed before they came.
    if (arrivals.isEmpty() || m_appleScriptArguments || m_nextArguments || !m_queuedPaths.isEmpty()
        || PrinterListFile::isPrinterListPath(arrivals.constFirst()))
        return;
    const qsizetype before = m_filePathArray.size();
    m_filePathArray += std::exchange(arrivals, QStringList());
    if (m_state.visible && m_indexOfCurrentFile >= before) {
        // The window showed no document: it takes the first one that arrived.
        forEachFilePath();
        return;
    }
    // The document on show stays with the settings the user has made for it.
    const bool isMulti = m_filePathArray.size() > 1;
    m_state.sameSettingEnabled = isMulti;
    m_state.sameSettingVisible = isMulti;
    updateFilesInfoCaptions(std::nullopt);
    notify();
}

void OptionWinController::refuseRunWithoutDestination()
{
    platform::log::write(QStringLiteral("### ## direct print refused: the drop command names no destination"));
    m_services.loadingProgress->close();
    WarningAlert(BSLocalizedString(kNoDestinationMessageKey));
    clearForNext();
    notify();
    endRun(true);
}

void OptionWinController::endRun(bool quitIfNeed)
{
    if (!m_services.runOwner)
        return;
    m_services.runOwner->runEnded();
    if (quitIfNeed)
        m_services.runOwner->quitAppIfNeed();
}

void OptionWinController::takePrinterListFile(QStringList &filePathList)
{
    // The hand-off file never becomes a document, whether it was taken or not.
    const QString path = filePathList.takeFirst();
    const PrinterListFile::Result read = PrinterListFile::read(path);
    if (read.ok) {
        m_printerListArray = read.lines;
    } else {
        platform::log::write(QStringLiteral("### ## printer list refused: ") + read.error);
        WarningAlert(read.error);
    }
    buildPrinterPopup();
}

// --- the per-document loop ----------------------------------------------------------

void OptionWinController::forEachFilePath()
{
    const int count = int(m_filePathArray.size());
    if (count == 0) {
        showOptionDlg(QString(""), false);
        return;
    }
    while (m_indexOfCurrentFile < count) {
        const QString path = m_filePathArray.at(m_indexOfCurrentFile);
        if (!m_state.sameSettingForNext && !boolValueForKey(kPrintWithoutDlgKey)) {
            showOptionDlg(path, count > 1);
            return;
        }
        if (!queueWithoutWindow(path)) {
            // The user has been told why; the window lets them correct it or cancel.
            showWindowForDocument(path, count > 1);
            return;
        }
    }
    m_services.jobQueue->startJobs([this] { completeToSendJobs(); });
    clearForNext();
    notify();
    endRun(false); // quitting waits for the queue
}

bool OptionWinController::queueWithoutWindow(const QString &path)
{
    // The document queued is the one the captions, and so the panes' file type,
    // describe: not one that an earlier run showed.
    m_captionPath = path;
    m_fileType = m_services.fileTypes->fileTypeFromPath(path);
    const GatheredValues gathered = gatherPrintOptionValues(true);
    if (!gathered.conversionError.isEmpty()) {
        WarningAlert(gathered.conversionError);
        return false;
    }
    // Documents queued without the window pass the same check as Print.
    if (gathered.values && !m_services.host->isPrintOptionConsistencyCheck(*gathered.values))
        return false;
    addJobInfo(path, gathered.values);
    ++m_indexOfCurrentFile;
    return true;
}

void OptionWinController::showOptionDlg(const QString &path, bool isMulti)
{
    syncCheckBoxesFromPref(true);
    restoreDestinationInfoToUi();
    m_prevSelectedProfileName.clear();

    QString profileTitle;
    if (m_appleScriptArguments) {
        profileTitle = m_appleScriptArguments->value(kProfileNameKey).toString();
        if (m_services.preferences->isJapanesePreferred())
            profileTitle.replace(QLatin1Char('\\'), QChar(kYenSign));
    } else {
        profileTitle = m_services.defaults->stringForKey(kDefaultProfileKey);
    }
    const int profileIndex = profileTitle.isEmpty() ? -1 : m_state.profilePopup.indexOfItemWithTitle(profileTitle);
    if (profileIndex >= 0)
        m_state.profilePopup.selectedIndex = profileIndex;
    else if (m_state.profilePopup.count() > 0)
        m_state.profilePopup.selectedIndex = 0;

    restorePrintOptionValues(std::nullopt);
    showWindowForDocument(path, isMulti);
}

void OptionWinController::showWindowForDocument(const QString &path, bool isMulti)
{
    // Showing refreshes the panes; nothing of it is the user's edit.
    const QScopedValueRollback restoring(m_restoring, m_restoring + 1);
    updateFilesInfoCaptions(path);
    m_state.sameSettingEnabled = isMulti;
    m_state.sameSettingVisible = isMulti;
    m_cancelButtonRestDic = gatherPrintOptionValues(false).values;
    // The panes ask the destination's server for its lists now, which may take a
    // server's time-out: the loading window stays up meanwhile, so that something
    // is on screen until the option window shows.
    m_services.host->willShowAllBundle();
    m_services.loadingProgress->close();
    updatePrintEnabledByFileName();
    m_state.visible = true;
    notify();
}

void OptionWinController::addJobInfo(const QString &path, const std::optional<QVariantMap> &printOption)
{
    const DestinationInfoPtr destination =
        m_state.destinationPopup.representedObjectOfSelectedItem().value<DestinationInfoPtr>();
    m_services.jobQueue->addJobInfo(path, destination, printOption, m_state.useServerSetting, m_state.saveToFile,
                                    m_runSerial);
    m_queuedPaths.append(path);
}

// --- Print, Cancel, closing -----------------------------------------------------------

void OptionWinController::printButton()
{
    if (!m_state.printEnabled || m_indexOfCurrentFile >= m_filePathArray.size())
        return;
    const GatheredValues gathered = gatherPrintOptionValues(true);
    if (!gathered.conversionError.isEmpty()) {
        WarningAlert(gathered.conversionError);
        return;
    }
    if (gathered.values && !m_services.host->isPrintOptionConsistencyCheck(*gathered.values))
        return; // the host has told the user; the window stays for correction
    m_state.visible = false;
    notify();
    addJobInfo(m_filePathArray.at(m_indexOfCurrentFile), gathered.values);
    ++m_indexOfCurrentFile;
    forEachFilePath();
}

void OptionWinController::cancelButton()
{
    const QScopedValueRollback restoring(m_restoring, m_restoring + 1);
    m_services.host->restorePrintOptionValues(m_services.host->defaultSettings());
    if (m_cancelButtonRestDic) {
        QVariantMap values = *m_cancelButtonRestDic;
        PrintOptionConverter::convertToInternalPpdKeyword(values);
        m_services.host->restorePrintOptionValues(values);
    }
    closeWindow();
}

void OptionWinController::closeWindow()
{
    m_state.visible = false;
    windowWillClose();
}

void OptionWinController::windowWillClose()
{
    // Closing drops the whole run, the jobs of its earlier documents included, and
    // only this run: the queue may still be sending the jobs of runs before it.
    m_state.visible = false;
    m_services.jobQueue->freeJobsOfRun(m_runSerial);
    clearForNext();
    notify();
    endRun(true);
}

void OptionWinController::completeToSendJobs()
{
    if (m_services.runOwner)
        m_services.runOwner->quitAppIfNeed();
}

void OptionWinController::clearForNext()
{
    m_appleScriptArguments.reset();
    m_filePathArray.clear();
    m_queuedPaths.clear();
    m_indexOfCurrentFile = 0;
    m_fileType = 0;
    m_cancelButtonRestDic.reset();
    m_runActive = false;
    ++m_runSerial;
}

// --- print order -------------------------------------------------------------------

void OptionWinController::clickedPrintOrder()
{
    const quint64 run = m_runSerial;
    m_services.printOrder->runModal(m_filePathArray, [this, run](int result) {
        if (run != m_runSerial)
            return;
        sheetDidEndForPrintOrder(result);
        if (run == m_runSerial && m_indexOfCurrentFile < m_filePathArray.size())
            updateFilesInfoCaptions(m_filePathArray.at(m_indexOfCurrentFile));
        notify();
    });
}

void OptionWinController::sheetDidEndForPrintOrder(int result)
{
    if (result != kPrintOrderOk)
        return;
    const QStringList edited = m_services.printOrder->editedFilePathArray();
    if (edited.isEmpty()) {
        closeWindow();
        if (m_services.runOwner)
            m_services.runOwner->quitAppIfNeed();
        return;
    }
    // Documents already queued are not printed twice; one the user took out of the
    // order leaves the queue while its job waits, and the user hears when it can
    // no longer be held back. The run goes on with the first document of the new
    // order that has not been queued yet.
    QStringList remaining = edited;
    QStringList stillQueued;
    QStringList notRemoved;
    for (const QString &queued : std::as_const(m_queuedPaths)) {
        if (remaining.removeOne(queued)) {
            stillQueued.append(queued);
        } else if (!m_services.jobQueue->freeWaitingJob(m_runSerial, queued)) {
            stillQueued.append(queued);
            notRemoved.append(queued);
        }
    }
    m_queuedPaths = stillQueued;
    m_filePathArray = m_queuedPaths + remaining;
    m_indexOfCurrentFile = int(m_queuedPaths.size());
    if (!notRemoved.isEmpty())
        WarningAlert(BSLocalizedString(kQueuedDocumentKeptKey)
                         .replace(QStringLiteral("%@"), notRemoved.join(QLatin1Char('\n'))));
    if (remaining.isEmpty()) {
        // Nothing is left to print: the run ends as after its last document.
        m_state.visible = false;
        forEachFilePath();
        return;
    }
    const QString current = m_filePathArray.at(m_indexOfCurrentFile);
    m_state.fileName = current.section(QLatin1Char('/'), -1);
    updatePrintEnabledByFileName();
    notify();
}

// --- gathering and restoring ---------------------------------------------------------

OptionWinController::GatheredValues OptionWinController::gatherPrintOptionValues(bool forJob)
{
    const bool same = m_state.sameSettingForNext;
    const bool unified = same ? totalFileType() != 0 : false;
    if (forJob)
        updateEnabledStates();

    GatheredValues gathered;
    gathered.values = m_services.host->gatherPrintOptionValues(forJob ? kGatherForJob : kGatherForWindow, m_fileType,
                                                               m_state.useServerSetting, same, unified);
    if (!gathered.values)
        return gathered;
    QVariantMap &values = *gathered.values;
    const QString mode = m_services.jobNameSheet->specificJobName();
    const QString name = m_services.jobNameSheet->escapedJobName();
    if (!mode.isNull())
        values.insert(kSpecificJobNameKey, mode);
    if (!name.isNull()) {
        // An automatic name is made by the job itself; the typed one travels with it.
        if (!forJob || mode == kJobNameModeInput)
            values.insert(kJobNameKey, name);
        else
            values.remove(kJobNameKey);
    }
    const OptionConversionResult converted = PrintOptionConverter::convertToCanonicalPpdKeyword(values, true);
    if (!converted)
        gathered.conversionError = converted.message;
    return gathered;
}

std::optional<QVariantMap> OptionWinController::savedPrintOption() const
{
    if (m_appleScriptArguments && m_appleScriptArguments->contains(kPrintOptionKey)) {
        // The droplet's option text is a property list in the server tag form; one
        // that does not parse gives no values.
        const QVariant plist = restoreFromXMLString(m_appleScriptArguments->value(kPrintOptionKey).toString());
        return PrintOptionConverter::sharedInstance().toPpdKeywordFormat(plist.toMap());
    }
    const QVariant saved = m_services.defaults->objectForKey(kPrintOptionKey);
    if (saved.typeId() == QMetaType::QVariantMap)
        return saved.toMap();
    return std::nullopt;
}

void OptionWinController::restorePrintOptionValues(const std::optional<QVariantMap> &values)
{
    const QScopedValueRollback restoring(m_restoring, m_restoring + 1);
    if (values) {
        m_services.host->setUpdateWithPrintOption(values);
        m_services.host->restorePrintOptionValues(values);
        restoreJobName(*values);
        sheetDidEndForJobName();
        return;
    }
    const std::optional<QVariantMap> source = savedPrintOption();
    if (!source) {
        // A run owns its settings: without saved ones it starts from the defaults,
        // never from what an earlier run (a droplet's, say) left in the panes.
        const QVariantMap defaults = m_services.host->defaultSettings();
        m_services.host->setUpdateWithPrintOption(defaults);
        m_services.host->restorePrintOptionValues(defaults);
        m_services.jobNameSheet->restoreValues(kJobNameModeAuto, QStringLiteral(""));
        sheetDidEndForJobName();
        return;
    }
    restoreCanonicalValues(*source);
}

void OptionWinController::restoreCanonicalValues(const QVariantMap &canonical)
{
    const QScopedValueRollback restoring(m_restoring, m_restoring + 1);
    QVariantMap internal = canonical;
    const OptionConversionResult converted = PrintOptionConverter::convertToInternalPpdKeyword(internal);
    if (!converted)
        platform::log::write(QStringLiteral("### ## saved print options: ") + converted.message);
    m_services.host->setUpdateWithPrintOption(internal);
    m_services.host->restorePrintOptionValues(internal);
    restoreJobName(internal);
    sheetDidEndForJobName();
}

void OptionWinController::restoreJobName(const QVariantMap &values)
{
    m_services.jobNameSheet->restoreValues(values.value(kSpecificJobNameKey).toString(),
                                           values.value(kJobNameKey).toString());
}

void OptionWinController::jobNameButton()
{
    m_services.jobNameSheet->showSheet([this] { sheetDidEndForJobName(); });
}

void OptionWinController::sheetDidEndForJobName()
{
    if (m_services.jobNameSheet->specificJobName() == kJobNameModeAuto) {
        m_state.jobName = BSLocalizedString(kJobNameModeAuto);
    } else {
        const QString name = m_services.jobNameSheet->jobName();
        if (!name.isNull())
            m_state.jobName = name;
    }
    notify();
}

} // namespace lobpress::window
