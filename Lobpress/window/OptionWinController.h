#pragma once
// The option window, the main window of Lobpress, and the road of a print run: the
// documents the delegate collected are handled in order; for each one the window is
// shown and waits for Print or Cancel, or, with "same settings for the following
// files" or a droplet that prints without the window, the document is queued at once
// with the current settings. Every queued document becomes one job of the job
// queue; after the last one the queue starts, and when it has sent everything the
// application quits if it was started for these documents.
//
// Headless: the window's state is the WindowState below, which the view
// (ui/OptionWindow) shows after each changed(); the view forwards the user's
// actions to the public slots. Everything the road calls elsewhere is reached
// through OptionWinSeams.h. Main thread only.

#include "Lobpress/window/OptionWinSeams.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace lobpress::window {

class OptionWinController : public QObject
{
    Q_OBJECT
public:
    /// Steps of the loading-progress window before the first showing (one per pane
    /// the product's restore steps through).
    static constexpr double kLoadingProgressSteps = 34.0;

    /// The arguments and user-defaults keys the road reads.
    static inline const QString kPrintWithoutDlgKey = QStringLiteral("isPrintWithoutDlg");
    static inline const QString kPassPrintOrderDlgKey = QStringLiteral("isPassPrintOrderDlg");
    static inline const QString kSameSettingForNextKey = QStringLiteral("isSameSettingForNext");
    static inline const QString kUseServerSettingKey = QStringLiteral("isUseServerSetting");
    static inline const QString kWriteToFileKey = QStringLiteral("isWriteToFile");
    static inline const QString kPrintOptionKey = QStringLiteral("printOption");
    static inline const QString kToPrinterKey = QStringLiteral("toPrinter");
    static inline const QString kProfileNameKey = QStringLiteral("profileName");
    static inline const QString kDefaultProfileKey = QStringLiteral("defaultProfile");
    static inline const QString kDefaultDestinationKey = QStringLiteral("defaultDestination");
    /// The favorite popup's entry without a file.
    static inline const QString kDefaultFavoriteKey = QStringLiteral("DefaultFavorite");
    /// The favorite popup's title of a favorite whose options the user has changed
    /// since it was chosen ("%@" is the favorite's title).
    static inline const QString kFavoriteEditedFormatKey = QStringLiteral("fmtFavoriteEdited");
    /// Job-name keys of the option values.
    static inline const QString kSpecificJobNameKey = QStringLiteral("OVSpecificJobName");
    static inline const QString kJobNameKey = QStringLiteral("JobName");
    static inline const QString kJobNameModeAuto = QStringLiteral("Auto");
    static inline const QString kJobNameModeInput = QStringLiteral("Input");
    /// The message of a document taken out of the print order whose job is being
    /// sent or has been sent ("%@": the documents, one a line).
    static inline const QString kQueuedDocumentKeptKey = QStringLiteral("msgQueuedDocumentNotRemoved");
    /// The message of a direct run whose drop command names no destination.
    static inline const QString kNoDestinationMessageKey = QStringLiteral("msgNoDestinationForDirectPrint");

    /// What the window shows.
    struct WindowState
    {
        bool loaded = false;
        bool visible = false;
        QString title;

        PopupState destinationPopup;
        QString printerInfo; ///< display name, server address and printer name
        PopupState profilePopup;
        PopupState favoritePopup;
        bool favoritePopupVisible = false;
        /// The user has changed an option since the selected favorite was chosen.
        bool favoriteEdited = false;

        QString fileName;        ///< display name of the document, "-" for several
        QString fileNameToolTip; ///< its last path component
        QString fileInfo;        ///< "Size: ...  Type: ..."
        QString fileInfoToolTip; ///< the size in bytes
        QString fileIconPath;    ///< the document whose icon is shown; empty: none
        bool genericFileIcon = false;

        bool sameSettingForNext = false;
        bool sameSettingEnabled = true;
        bool sameSettingVisible = true;
        bool useServerSetting = false;
        bool saveToFile = false;

        bool printEnabled = false;
        QString printTitle;
        bool saveAppletEnabled = false;
        QString jobName; ///< the mode or name next to the job-name button
    };

    /// The items of the save button's menu.
    enum class MenuItem { SaveSettings, SaveApplet };

    /// The values gathered for a job or for Cancel.
    struct GatheredValues
    {
        /// Canonical form; nullopt when the job carries no options.
        std::optional<QVariantMap> values;
        /// Empty when the conversion went through; else why the job cannot go.
        QString conversionError;
    };

    /// The process-wide controller that installSharedInstance() made.
    static OptionWinController &sharedInstance();
    static bool hasSharedInstance();
    /// Makes the process-wide controller with the real services (once).
    static OptionWinController &installSharedInstance(const OptionWinServices &services);

    explicit OptionWinController(const OptionWinServices &services, QObject *parent = nullptr);
    ~OptionWinController() override;

    void setRunOwner(OptionRunOwner *owner) { m_services.runOwner = owner; }

    // --- entry points ---------------------------------------------------------------
    /// Starts a run over the collected list and takes its documents out of it (a
    /// printer-list hand-off file at its head is read, never printed). While a run
    /// is in progress the documents join it when they would be printed as it prints
    /// (a run without drop-command arguments); otherwise they stay in the list for
    /// the run after it.
    void startToShowWindow(QStringList &filePathList);
    /// Keeps the drop command's arguments for the next run (replacing any held);
    /// a run in progress keeps its own.
    void loadAppleScriptArguments(const QVariantMap &arguments);
    bool isShown() const { return m_state.loaded && m_state.visible; }
    /// From the start of a run until its last document is queued or the window
    /// closes, the print-order window of a droplet run's start included.
    bool isRunActive() const { return m_runActive; }

    // --- the user's actions -------------------------------------------------------------
    void printButton();
    void cancelButton();
    /// The window is being closed (by Cancel or by its close box).
    void windowWillClose();
    void clickedPrintOrder();
    void clickedIsSameSettingForNext(bool on);
    void clickedUseServerSetting(bool on);
    void clickedIsSaveToFile(bool on);
    void selectPrinterPopup(int index);
    void selectProfilePopup(int index);
    void jobNameButton();
    /// "Recipient Settings...": the destination chooser; with the Option key (Alt or
    /// Ctrl here) the favorite popup shows and the save-favorite sheet runs.
    void clickedDistinationSetting(bool optionKey);
    void selectFavoritePopup(int index);
    /// "Save Settings": the boxes, the options, the destination and the profile
    /// into the user defaults, written to disk.
    void saveOptSetting();
    /// "Save Applet": the Save Applet panel, which reads the window's state when
    /// the user has chosen where the droplet goes.
    void saveApplet();
    bool validateMenuItem(MenuItem item) const;
    /// The window's state as a droplet is made of it.
    AppletSource appletSource();

    // --- the favorite popup ---------------------------------------------------------
    /// Null without a favorite popup or selection.
    QString currentFavoriteName() const;
    /// "" for the default entry; null as above.
    QString currentFavoritePath() const;
    /// The selected favorite's options in the canonical form: the file's, or for the
    /// default entry `values` (internal form) converted; nullopt without a popup or
    /// when the file cannot be read.
    std::optional<QVariantMap> currentFavoriteDictionary(const QVariantMap &values) const;
    /// A favorite just saved at `path` enters the popup, selected.
    void insertPreset(const QString &name, const QString &path);
    /// The favorites manager has ended: the popup is built again and the favorite
    /// selected before is restored.
    void sheetDidEndForBrowseFavorite();
    /// The save-favorite sheet's Save: the selected favorite (or the defaults) is
    /// saved under the name.
    void sheetDidEndForSaveFavorite(const QString &name, const QString &comment);
    QString lastChosenFavoriteTitle() const { return m_lastFavoriteTitle; }

    // --- what the view reads ------------------------------------------------------------
    const WindowState &windowState() const { return m_state; }
    QStringList tabPaneNames() const;
    QString panelName(const QString &paneName) const;
    QWidget *panelView(const QString &paneName) const;
    bool isTabTreeView() const;

    // --- the run, for tests and the wiring ---------------------------------------------
    const QStringList &filePathArray() const { return m_filePathArray; }
    const QStringList &printerListArray() const { return m_printerListArray; }
    const std::optional<QVariantMap> &appleScriptArguments() const { return m_appleScriptArguments; }
    const std::optional<QVariantMap> &cancelButtonRestDic() const { return m_cancelButtonRestDic; }
    int fileType() const { return m_fileType; }

    /// Option values as the road gathers them (for a job or not).
    GatheredValues gatherPrintOptionValues(bool forJob);
    quint64 totalFileSize() const;
    /// -1 for an empty run, the common type when all documents share it, else 0.
    int totalFileType() const;

signals:
    /// Some part of windowState() changed.
    void changed();

private:
    void loadWindow();
    void joinRun(QStringList &arrivals);
    /// A direct run whose arguments name no destination: told and ended, nothing queued.
    void refuseRunWithoutDestination();
    /// The run is over: the owner hears of it, and quits when the run was its purpose.
    void endRun(bool quitIfNeed);
    void forEachFilePath();
    void showOptionDlg(const QString &path, bool isMulti);
    /// The part of showing that keeps the panes' values as they are.
    void showWindowForDocument(const QString &path, bool isMulti);
    void addJobInfo(const QString &path, const std::optional<QVariantMap> &printOption);
    bool queueWithoutWindow(const QString &path);
    void completeToSendJobs();
    void clearForNext();
    void sheetDidEndForPrintOrder(int result);
    void sheetDidEndForJobName();
    void restorePrintOptionValues(const std::optional<QVariantMap> &values);
    /// Restores values in the canonical form as the drop command's are restored.
    void restoreCanonicalValues(const QVariantMap &canonical);
    void restoreSelectedFavorite();
    void optionEdited();
    std::optional<QVariantMap> savedPrintOption() const;
    void restoreJobName(const QVariantMap &values);
    bool boolValueForKey(const QString &key) const;
    void syncCheckBoxesFromPref(bool all);
    void takePrinterListFile(QStringList &filePathList);
    DestinationInfoPtr loadDestination() const;
    DestinationInfoPtr loadPrinterList() const;
    void buildPrinterPopup();
    void restoreDestinationInfoToUi();
    void applyPrinterSelection();
    void showPrinterInfo(const DestinationInfoPtr &destination);
    void updateFilesInfoCaptions(const std::optional<QString> &path);
    void updateEnabledStates(const QString &paneName = QString());
    void updatePrintTitle();
    void updatePrintEnabledByFileName();
    void closeWindow();
    void notify() { emit changed(); }

    OptionWinServices m_services;
    WindowState m_state;

    QStringList m_filePathArray;
    QStringList m_printerListArray;
    int m_indexOfCurrentFile = 0;
    int m_fileType = 0;
    std::optional<QVariantMap> m_cancelButtonRestDic;
    /// The drop command's arguments of the run in progress.
    std::optional<QVariantMap> m_appleScriptArguments;
    /// The drop command's arguments waiting for the next run.
    std::optional<QVariantMap> m_nextArguments;
    bool m_runActive = false;
    QString m_prevSelectedProfileName;

    /// The documents of this run queued so far, in queueing order.
    QStringList m_queuedPaths;
    /// The document the captions describe (the file name field's path).
    QString m_captionPath;
    /// The device-type pair of the destination made current last.
    qint32 m_lastIotType = 0;
    qint32 m_lastIotSubType = 0;
    /// The popup was last built from drop-command arguments.
    bool m_popupFromArguments = false;
    /// Changes when a run starts and when it ends, so a modal window that ends after
    /// its run was dropped does not carry on with the next one; while a run is in
    /// progress it is the run's number, which its jobs carry.
    quint64 m_runSerial = 0;
    /// The title of the favorite last chosen in the favorite popup; null: none.
    QString m_lastFavoriteTitle;
    /// Non-zero while the window itself puts values into the panes, so the
    /// notifications of a restore are not taken for the user's edits.
    int m_restoring = 0;
};

} // namespace lobpress::window
