#pragma once
// What the option window's road calls in classes that live elsewhere: the plug-in
// host's option values and panes, the job queue, the configuration service, the
// file-type service, the small windows and the application delegate. Each interface
// is as small as the road needs; the real classes are adapted in one place
// (ui/OptionWinAdapters.h, and the delegate in the program's wiring), and tests
// hand the controller fakes.

#include "Common/DestinationInfo.h"
#include "Common/PopupState.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class QWidget;

namespace platform {
class UserDefaults;
}

namespace lobpress::window {

/// The plug-in host (PanePlugInMgr) as far as the option values and panes go.
class OptionValuesHost
{
public:
    virtual ~OptionValuesHost() = default;
    /// Every option value in the internal form; nullopt when the job is to carry
    /// none (use-server-setting on).
    virtual std::optional<QVariantMap> gatherPrintOptionValues(int jobFlag, int fileType, bool useServerSetting,
                                                               bool sameSettingForNext, bool unifiedFileType) = 0;
    /// Checks the values gathered for a job (canonical form); on false the host has
    /// already told the user why.
    virtual bool isPrintOptionConsistencyCheck(const QVariantMap &values) = 0;
    /// Hands the option controls the values they take back when their item lists
    /// are rebuilt (nullopt: none), then restores the values into every pane.
    virtual void setUpdateWithPrintOption(const std::optional<QVariantMap> &values) = 0;
    virtual void restorePrintOptionValues(const std::optional<QVariantMap> &values) = 0;
    virtual QVariantMap defaultSettings() = 0;
    virtual void willShowAllBundle() = 0;
    virtual void updateEnabledStates(int fileType, bool unifiedFileType, bool useServerSetting,
                                     bool sameSettingForNext) = 0;
    virtual void updateEnabledStatesByBundleName(const QString &paneName, int fileType, bool unifiedFileType,
                                                 bool useServerSetting, bool sameSettingForNext) = 0;
    /// Tells every pane of a profile change (the .cps path; "" for none). May throw
    /// platform::Exception.
    virtual void updateProfilesOfAllBundles(const QString &profilePath) = 0;

    /// The panes the tab view shows: the "bundleName" of each panes-tree item that
    /// has one, in tree order.
    virtual QStringList tabPaneNames() = 0;
    virtual QString panelName(const QString &paneName) = 0;
    /// The pane's view, built now when the idle timer has not built it yet.
    virtual QWidget *panelView(const QString &paneName) = 0;
    /// Whether the product asks for the tree view style first.
    virtual bool isTabTreeView() = 0;
    /// Calls `edited` each time an option control tells the rule engine of a new
    /// value (restores included: the caller knows when it restores). Replaces the
    /// callback given before; an empty one stops the calls. Hosts that cannot tell
    /// never call.
    virtual void observeOptionEdits(std::function<void()> edited) { (void)edited; }
};

/// The job queue (ProgressWinController).
class OptionJobQueue
{
public:
    virtual ~OptionJobQueue() = default;
    /// Appends a job of the run numbered `run`.
    virtual void addJobInfo(const QString &path, const DestinationInfoPtr &destination,
                            const std::optional<QVariantMap> &printOption, bool useServerSetting, bool saveToFile,
                            quint64 run) = 0;
    /// Starts the queue unless it is sending; `completed` runs once it is empty.
    virtual void startJobs(std::function<void()> completed) = 0;
    /// Drops the jobs of `run` that have not started; other runs' jobs stay.
    virtual void freeJobsOfRun(quint64 run) = 0;
    /// Drops one job of `run` for `path` that has not started; false when there is
    /// none left to drop (it is being sent or has been sent).
    virtual bool freeWaitingJob(quint64 run, const QString &path) = 0;
};

/// The configuration service (AppPreference) and its popups.
class OptionPreferences
{
public:
    virtual ~OptionPreferences() = default;
    /// Rebuilds the destination popup with the run's destination (null: none). False
    /// tells the caller to apply the popup's selection; true means building failed.
    virtual bool buildDestinationInfoListPupup(PopupState &popup, const DestinationInfoPtr &destination) = 0;
    /// "none" and the profile files; selects the title (null: item 0).
    virtual void buildProfilePopup(PopupState &popup, const QString &selectTitle) = 0;
    virtual DestinationInfoPtr getDestinationInfo() const = 0;
    virtual void setDestinationInfo(const DestinationInfoPtr &destination) = 0;
    virtual bool isJapanesePreferred() const = 0;
    /// The option window's title for this application; null when none is configured.
    virtual QString optionWindowTitle() const = 0;
};

/// The file-type service (AppFileType).
class OptionFileTypes
{
public:
    virtual ~OptionFileTypes() = default;
    /// 0 when no type matches.
    virtual int fileTypeFromPath(const QString &path) const = 0;
    virtual QString stringFromFileType(int fileType) const = 0;
};

/// The job-name sheet (JobNameWinController).
class OptionJobNameSheet
{
public:
    virtual ~OptionJobNameSheet() = default;
    /// "Auto" or "Input".
    virtual QString specificJobName() const = 0;
    /// The name as a job carries it.
    virtual QString escapedJobName() const = 0;
    /// The name as shown.
    virtual QString jobName() const = 0;
    /// Puts saved values back; a null text leaves that value alone.
    virtual void restoreValues(const QString &mode, const QString &name) = 0;
    /// Runs the sheet on the option window; `accepted` runs on OK only.
    virtual void showSheet(std::function<void()> accepted) = 0;
};

/// The loading-progress window (SimpleProgressWinController).
class OptionLoadingProgress
{
public:
    virtual ~OptionLoadingProgress() = default;
    virtual void setMaxValue(double maxValue) = 0;
    virtual void showWindow() = 0;
    virtual void close() = 0;
};

/// The print-order window (PrintOrderWinController).
class OptionPrintOrder
{
public:
    virtual ~OptionPrintOrder() = default;
    /// Shows the paths application-modal; `didEnd` gets 1 for OK and 0 for Cancel.
    virtual void runModal(const QStringList &filePathArray, std::function<void(int)> didEnd) = 0;
    /// The order the user left on OK.
    virtual QStringList editedFilePathArray() const = 0;
};

/// The destination chooser sheet (ChooserSheetConroller).
class OptionDestinationChooser
{
public:
    virtual ~OptionDestinationChooser() = default;
    /// Runs the sheet on the option window; `accepted` runs on OK only, after the
    /// sheet has stored the destination lists.
    virtual void showSheet(std::function<void()> accepted) = 0;
};

/// The favorites: the favorite popup's content, the .pfj files and the
/// save-favorite sheet (AppPreference, FavoriteFile, SaveFavoriteWindowController).
class OptionFavorites
{
public:
    /// A favorite file as read.
    struct Favorite
    {
        QVariantMap options; ///< server tag form
        QString comment;     ///< null when the file has none
    };

    virtual ~OptionFavorites() = default;
    /// The default entry (represented object "") and the favorite files (represented
    /// object: the path); item 0 selected.
    virtual void buildFavoritePopup(PopupState &popup) = 0;
    /// nullopt when the file cannot be read as a favorite.
    virtual std::optional<Favorite> readFavorite(const QString &path) = 0;
    /// Writes the options (server tag form) as the favorite `name`; answers the new
    /// file's path. May throw platform::Exception (the user is to be told).
    virtual QString saveFavorite(const QString &name, const QString &comment, const QVariantMap &content) = 0;
    /// Runs the save-favorite sheet on the option window with the proposed name and
    /// comment (null: none); `accepted` gets the name and comment on Save only.
    virtual void showSaveFavoriteSheet(const QString &name, const QString &comment,
                                       std::function<void(const QString &name, const QString &comment)> accepted) = 0;
};

/// What a droplet is made of, read from the option window when the user has
/// chosen where the droplet goes.
struct AppletSource
{
    QString profileTitle;    ///< the selected profile item's title
    QString destinationText; ///< the selected destination's text form (toString)
    /// Canonical form with "OVSpecificJobName" and "JobName"; nullopt while
    /// "Use settings in file or server" is on.
    std::optional<QVariantMap> printOption;
    bool useServerSetting = false;
    bool writeToFile = false;
    bool sameSettingForNext = false;
};

/// The Save Applet panel and the droplet it hands to the droplet maker.
class OptionAppletSaver
{
public:
    virtual ~OptionAppletSaver() = default;
    /// Opens the panel on the option window; when the user saves, `source` is asked
    /// for the window's state as it is then.
    virtual void saveApplet(std::function<AppletSource()> source) = 0;
};

/// The application delegate's part in a run (LobpressAppDelegate).
class OptionRunOwner
{
public:
    virtual ~OptionRunOwner() = default;
    /// The run has ended. A run takes its documents out of the collected list when
    /// it starts; what arrived meanwhile and waited may now start the next run.
    virtual void runEnded() = 0;
    /// Quits when the application was started for this run.
    virtual void quitAppIfNeed() = 0;
};

/// Everything the controller drives. All are required but runOwner (none: a run's
/// end reaches nobody) and the optional services at the end.
struct OptionWinServices
{
    OptionValuesHost *host = nullptr;
    OptionJobQueue *jobQueue = nullptr;
    OptionPreferences *preferences = nullptr;
    OptionFileTypes *fileTypes = nullptr;
    OptionJobNameSheet *jobNameSheet = nullptr;
    OptionLoadingProgress *loadingProgress = nullptr;
    OptionPrintOrder *printOrder = nullptr;
    platform::UserDefaults *defaults = nullptr;
    OptionRunOwner *runOwner = nullptr;
    /// Optional: without them "Recipient Settings..." and "Save Applet" do nothing.
    OptionDestinationChooser *destinationChooser = nullptr;
    OptionAppletSaver *appletSaver = nullptr;
    /// Optional: without it there is no favorite popup and Option-click does nothing.
    OptionFavorites *favorites = nullptr;
};

} // namespace lobpress::window
