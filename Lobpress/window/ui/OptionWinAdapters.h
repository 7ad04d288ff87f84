#pragma once
// The option window's seams served by the real classes: the plug-in host (with the
// option controls' restore hook, which lives with the widgets), the job queue, the
// configuration service, the file-type service and the small windows. The program
// makes one set; the application delegate's part is added by the program's wiring.

#include "Lobpress/window/OptionWinSeams.h"

#include <QObject>

namespace lobpress::window {

class PlugInHostValues : public OptionValuesHost
{
public:
    PlugInHostValues();
    std::optional<QVariantMap> gatherPrintOptionValues(int jobFlag, int fileType, bool useServerSetting,
                                                       bool sameSettingForNext, bool unifiedFileType) override;
    bool isPrintOptionConsistencyCheck(const QVariantMap &values) override;
    void setUpdateWithPrintOption(const std::optional<QVariantMap> &values) override;
    void restorePrintOptionValues(const std::optional<QVariantMap> &values) override;
    QVariantMap defaultSettings() override;
    void willShowAllBundle() override;
    void updateEnabledStates(int fileType, bool unifiedFileType, bool useServerSetting,
                             bool sameSettingForNext) override;
    void updateEnabledStatesByBundleName(const QString &paneName, int fileType, bool unifiedFileType,
                                         bool useServerSetting, bool sameSettingForNext) override;
    void updateProfilesOfAllBundles(const QString &profilePath) override;
    QStringList tabPaneNames() override;
    QString panelName(const QString &paneName) override;
    QWidget *panelView(const QString &paneName) override;
    bool isTabTreeView() override;
    /// Edits arrive as the option controls' notifications named by a main keyword
    /// that the rule engine has a control for.
    void observeOptionEdits(std::function<void()> edited) override;
    ~PlugInHostValues() override;

private:
    std::function<void()> m_edited;
    bool m_observing = false;
};

class SharedJobQueue : public OptionJobQueue
{
public:
    void addJobInfo(const QString &path, const DestinationInfoPtr &destination,
                    const std::optional<QVariantMap> &printOption, bool useServerSetting, bool saveToFile,
                    quint64 run) override;
    void startJobs(std::function<void()> completed) override;
    void freeJobsOfRun(quint64 run) override;
    bool freeWaitingJob(quint64 run, const QString &path) override;

private:
    QObject m_target; // the queue's completion target, alive as long as this
};

class SharedPreferences : public OptionPreferences
{
public:
    bool buildDestinationInfoListPupup(PopupState &popup, const DestinationInfoPtr &destination) override;
    void buildProfilePopup(PopupState &popup, const QString &selectTitle) override;
    DestinationInfoPtr getDestinationInfo() const override;
    void setDestinationInfo(const DestinationInfoPtr &destination) override;
    bool isJapanesePreferred() const override;
    QString optionWindowTitle() const override;
};

class SharedFileTypes : public OptionFileTypes
{
public:
    int fileTypeFromPath(const QString &path) const override;
    QString stringFromFileType(int fileType) const override;
};

/// The small windows, opened on the caller's window (`caller` names its view).
class SharedJobNameSheet : public OptionJobNameSheet
{
public:
    void setCaller(QObject *caller) { m_caller = caller; }
    QString specificJobName() const override;
    QString escapedJobName() const override;
    QString jobName() const override;
    void restoreValues(const QString &mode, const QString &name) override;
    void showSheet(std::function<void()> accepted) override;

private:
    QObject *m_caller = nullptr;
};

class SharedLoadingProgress : public OptionLoadingProgress
{
public:
    void setMaxValue(double maxValue) override;
    void showWindow() override;
    void close() override;
};

class SharedPrintOrder : public OptionPrintOrder
{
public:
    void setCaller(QObject *caller) { m_caller = caller; }
    void runModal(const QStringList &filePathArray, std::function<void(int)> didEnd) override;
    QStringList editedFilePathArray() const override;

private:
    QObject *m_caller = nullptr;
};

/// The favorites through the configuration service, the favorite file and the
/// process-wide save-favorite sheet (opened on the caller's window).
class SharedFavorites : public OptionFavorites
{
public:
    void setCaller(QObject *caller) { m_caller = caller; }
    void buildFavoritePopup(PopupState &popup) override;
    std::optional<Favorite> readFavorite(const QString &path) override;
    QString saveFavorite(const QString &name, const QString &comment, const QVariantMap &content) override;
    void showSaveFavoriteSheet(const QString &name, const QString &comment,
                               std::function<void(const QString &, const QString &)> accepted) override;

private:
    QObject *m_caller = nullptr;
};

} // namespace lobpress::window
