/*
 * Connects the option window's seams to the process-wide controllers: nearly every method fetches
 * a shared instance and passes the call on. The adapters do work of their own where the two sides
 * differ, wrapping callbacks to drop a controller argument and turning null or absent values into
 * the form the other side takes. PlugInHostValues also has a lifetime to mind, since it registers
 * itself with the notification centre and has to withdraw before it is destroyed.
 */
#include "Lobpress/window/ui/OptionWinAdapters.h"

#include "Common/AppFileType.h"
#include "Common/AppPreference.h"
#include "Common/FavoriteFile.h"
#include "Lobpress/jobs/ProgressWinController.h"
#include "Lobpress/options/ui/ComOrvanelKV2R4_PluginVKTLUI.h"
#include "Lobpress/plugins/PanePlugInMgr.h"
#include "Lobpress/window/JobNameWinController.h"
#include "Lobpress/printorder/PrintOrderWinController.h"
#include "Lobpress/window/SimpleProgressWinController.h"
#include "Lobwire/SaveFavoriteWindowController.h"
#include "platform/NotificationCenter.h"

namespace lobpress::window {

namespace {

// These must match the keys in the host's tree dictionary; with other keys tabPaneNames() would
// return an empty list, not an error.
const QString kItemsKey = QStringLiteral("items");
const QString kBundleNameKey = QStringLiteral("bundleName");

// Fetched at each call, so no adapter keeps a pointer to the host.
plugins::PanePlugInMgr &host()
{
    return plugins::PanePlugInMgr::sharedInstance();
}

/// The "bundleName" of every item that has one, depth first in tree order.
void collectBundleNames(const QVariantList &items, QStringList &names)
{
    // A tree of A (holding B) and then C gives A, B, C. An entry without a name adds nothing
    // itself but its children are still visited, and a missing "items" converts to an empty list,
    // which ends the recursion.
    for (const QVariant &entry : items) {
        const QVariantMap item = entry.toMap();
        if (item.contains(kBundleNameKey))
            names.append(item.value(kBundleNameKey).toString());
        collectBundleNames(item.value(kItemsKey).toList(), names);
    }
}

} // namespace

// --- plug-in host -------------------------------------------------------------------

std::optional<QVariantMap> PlugInHostValues::gatherPrintOptionValues(int jobFlag, int fileType, bool useServerSetting,
                                                                     bool sameSettingForNext, bool unifiedFileType)
{
    return host().gatherPrintOptionValues(jobFlag, fileType, useServerSetting, sameSettingForNext, unifiedFileType);
}

bool PlugInHostValues::isPrintOptionConsistencyCheck(const QVariantMap &values)
{
    return host().isPrintOptionConsistencyCheck(values);
}

void PlugInHostValues::setUpdateWithPrintOption(const std::optional<QVariantMap> &values)
{
    // This goes to a static method of the pane's class, not through the host as the neighbouring
    // calls do.
    ComOrvanelKV2R4_PluginVKTLUI::setUpdateWithPrintOption(values);
}

void PlugInHostValues::restorePrintOptionValues(const std::optional<QVariantMap> &values)
{
    host().restorePrintOptionValues(values);
}

QVariantMap PlugInHostValues::defaultSettings()
{
    return host().defaultSettings();
}

void PlugInHostValues::willShowAllBundle()
{
    host().willShowAllBundle();
}

void PlugInHostValues::updateEnabledStates(int fileType, bool unifiedFileType, bool useServerSetting,
                                           bool sameSettingForNext)
{
    // Without any pane there is nothing to enable, and the road goes on without.
    if (host().hasPlugInTable())
        host().updateEnabledStates(fileType, unifiedFileType, useServerSetting, sameSettingForNext);
}

void PlugInHostValues::updateEnabledStatesByBundleName(const QString &paneName, int fileType, bool unifiedFileType,
                                                       bool useServerSetting, bool sameSettingForNext)
{
    host().updateEnabledStatesByBundleName(paneName, fileType, unifiedFileType, useServerSetting, sameSettingForNext);
}

void PlugInHostValues::updateProfilesOfAllBundles(const QString &profilePath)
{
    // As with updateEnabledStates(), a host without a pane table is left alone.
    if (host().hasPlugInTable())
        host().updateProfilesOfAllBundles(profilePath);
}

// Empty when the host has no tree. Names come in tree order and duplicates are not removed.
QStringList PlugInHostValues::tabPaneNames()
{
    QStringList names;
    if (const std::optional<QVariantMap> tree = host().panesTreeDictionary())
        collectBundleNames(tree->value(kItemsKey).toList(), names);
    return names;
}

QString PlugInHostValues::panelName(const QString &paneName)
{
    return host().panelNameOfBundleName(paneName);
}

// The host's pointer is passed straight through, null included; the adapter takes no ownership of
// the view.
QWidget *PlugInHostValues::panelView(const QString &paneName)
{
    return host().panelViewOfBundleName(paneName);
}

bool PlugInHostValues::isTabTreeView()
{
    return host().getTabTreeView();
}

// Static objects are destroyed in reverse order of construction, and the destructor below still
// has to reach the centre.
PlugInHostValues::PlugInHostValues()
{
    // The notification centre is made first, so it outlives a host kept until exit.
    platform::NotificationCenter::defaultCenter();
}

// The registered lambda captures this, so it has to be withdrawn here; otherwise a later
// notification would call into a destroyed object. Nothing is removed if observeOptionEdits()
// never registered.
PlugInHostValues::~PlugInHostValues()
{
    if (m_observing)
        platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// The callback is replaced at each call, but the observer is added only once, so a second call
// does not make edits arrive twice. Passing an empty function silences the reports while the
// registration stays until destruction.
void PlugInHostValues::observeOptionEdits(std::function<void()> edited)
{
    m_edited = std::move(edited);
    if (m_observing || !m_edited)
        return;
    m_observing = true;
    // Every name: the keywords are those of the panes loaded, which change when
    // the panes are rebuilt.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QString(), nullptr, [this](const platform::Notification &notification) {
            // Since every notification arrives here, the name is looked up in the controls
            // dictionary as it stands at that moment, and names not in it are dropped. m_edited is
            // tested again because it may have been emptied after registration.
            if (m_edited && host().vktlMgr().getControlsDictionary().contains(notification.name))
                m_edited();
        });
}

// --- job queue ------------------------------------------------------------------------

void SharedJobQueue::addJobInfo(const QString &path, const DestinationInfoPtr &destination,
                                const std::optional<QVariantMap> &printOption, bool useServerSetting, bool saveToFile,
                                quint64 run)
{
    ProgressWinController::sharedInstance().addJobInfo(path, destination, printOption, useServerSetting, saveToFile,
                                                       run);
}

// The wrapper drops the controller argument, which the option window has no use for. `completed`
// must hold a function, as calling an empty std::function throws.
void SharedJobQueue::startJobs(std::function<void()> completed)
{
    ProgressWinController::sharedInstance().startJobs(
        &m_target, [completed = std::move(completed)](ProgressWinController *) { completed(); });
}

// `run` is the number the jobs were given in addJobInfo(). That call returns no handle, so the
// number is the caller's way back to its jobs.
void SharedJobQueue::freeJobsOfRun(quint64 run)
{
    ProgressWinController::sharedInstance().freeJobsOfRun(run);
}

bool SharedJobQueue::freeWaitingJob(quint64 run, const QString &path)
{
    return ProgressWinController::sharedInstance().freeWaitingJob(run, path);
}

// --- configuration and file types ---------------------------------------------------------

bool SharedPreferences::buildDestinationInfoListPupup(PopupState &popup, const DestinationInfoPtr &destination)
{
    return AppPreference::sharedInstance().buildDestinationInfoListPupup(popup, destination);
}

void SharedPreferences::buildProfilePopup(PopupState &popup, const QString &selectTitle)
{
    AppPreference::sharedInstance().buildProfilePopup(popup, selectTitle);
}

DestinationInfoPtr SharedPreferences::getDestinationInfo() const
{
    return AppPreference::sharedInstance().getDestinationInfo();
}

void SharedPreferences::setDestinationInfo(const DestinationInfoPtr &destination)
{
    AppPreference::sharedInstance().setDestinationInfo(destination);
}

bool SharedPreferences::isJapanesePreferred() const
{
    return AppPreference::sharedInstance().isJapanesePreferred();
}

QString SharedPreferences::optionWindowTitle() const
{
    return AppPreference::sharedInstance().optionWindowTitleWithAppName();
}

int SharedFileTypes::fileTypeFromPath(const QString &path) const
{
    return AppFileType::sharedInstance().fileTypeFromPath(path);
}

QString SharedFileTypes::stringFromFileType(int fileType) const
{
    return AppFileType::sharedInstance().stringFromFileType(fileType);
}

// --- small windows ------------------------------------------------------------------------

QString SharedJobNameSheet::specificJobName() const
{
    return JobNameWinController::sharedInstance().specificJobName();
}

QString SharedJobNameSheet::escapedJobName() const
{
    return JobNameWinController::sharedInstance().escapedJobName();
}

QString SharedJobNameSheet::jobName() const
{
    return JobNameWinController::sharedInstance().jobName();
}

void SharedJobNameSheet::restoreValues(const QString &mode, const QString &name)
{
    // A null string counts as not given and becomes nullopt, while an empty but non-null one is
    // passed on as a value. Testing isEmpty() instead would lose that difference.
    const auto given = [](const QString &text) { return text.isNull() ? std::nullopt : std::optional<QString>(text); };
    JobNameWinController::sharedInstance().restoreValues(given(mode), given(name));
}

// The sheet opens for m_caller as it is at this call. `accepted` must not be empty, since the
// wrapper calls it without a test.
void SharedJobNameSheet::showSheet(std::function<void()> accepted)
{
    JobNameWinController::sharedInstance().showSheet(
        m_caller, [accepted = std::move(accepted)](JobNameWinController &) { accepted(); });
}

// This and the next two methods act on one shared controller, so two SharedLoadingProgress objects
// would drive the same progress display.
void SharedLoadingProgress::setMaxValue(double maxValue)
{
    SimpleProgressWinController::sharedInstance().setMaxValue(maxValue);
}

void SharedLoadingProgress::showWindow()
{
    SimpleProgressWinController::sharedInstance().showWindow();
}

void SharedLoadingProgress::close()
{
    SimpleProgressWinController::sharedInstance().close();
}

// didEnd receives only an int; the file order the user leaves is read separately through
// editedFilePathArray().
void SharedPrintOrder::runModal(const QStringList &filePathArray, std::function<void(int)> didEnd)
{
    PrintOrderWinController::sharedInstance().modalWindow(m_caller, std::move(didEnd), filePathArray);
}

// Having no edited list gives an empty one, so a caller cannot tell the two apart from the result.
QStringList SharedPrintOrder::editedFilePathArray() const
{
    return PrintOrderWinController::sharedInstance().editedFilePathArray().value_or(QStringList());
}

// --- favorites ---------------------------------------------------------------------------

void SharedFavorites::buildFavoritePopup(PopupState &popup)
{
    AppPreference::sharedInstance().buildFavoritePopup(popup);
}

std::optional<OptionFavorites::Favorite> SharedFavorites::readFavorite(const QString &path)
{
    const FavoriteFile file = FavoriteFile::favoriteFileWithContentsOfFile(path);
    // A negative version stands for a file that gives no favorite: -1 returns nullopt, while 0 and
    // above return the options and comment.
    if (file.version() < 0)
        return std::nullopt;
    return Favorite{file.options(), file.comment()};
}

QString SharedFavorites::saveFavorite(const QString &name, const QString &comment, const QVariantMap &content)
{
    return AppPreference::sharedInstance().saveFavoriteOnFavoriteDirectory(name, comment, content);
}

// `name` and `comment` only fill the sheet when it opens.
void SharedFavorites::showSaveFavoriteSheet(const QString &name, const QString &comment,
                                            std::function<void(const QString &, const QString &)> accepted)
{
    SaveFavoriteWindowController::sharedInstance().showSheet(
        m_caller,
        [accepted = std::move(accepted)](SaveFavoriteWindowController &sheet) {
            // Read from the sheet at the time of acceptance, so the caller gets the texts as the
            // user left them, not those passed in.
            accepted(sheet.name(), sheet.comment());
        },
        name, comment);
}

} // namespace lobpress::window
