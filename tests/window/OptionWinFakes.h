#pragma once
// Fakes of the option window's collaborators that a test watches: the plug-in
// host's values, the job queue, the job-name sheet, the loading progress, the
// print-order window, the destination chooser, the Save Applet panel, the
// save-favorite sheet and the application delegate. The configuration, file-type
// and favorite-file services are the real ones (OptionWinAdapters.h), over a
// Library folder of each fixture's own.

#include "Common/AppFileType.h"
#include "Lobpress/window/OptionWinSeams.h"
#include "Lobpress/window/ui/OptionWinAdapters.h"
#include "platform/Alert.h"
#include "platform/SettingsFolders.h"
#include "platform/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace optionwin {

using namespace lobpress::window;

struct FakeHost : OptionValuesHost
{
    QVariantMap values{{QStringLiteral("Copies"), QStringLiteral("1")}};
    bool consistent = true;
    int checks = 0;
    QList<std::optional<QVariantMap>> restored;
    QVariantMap defaults{{QStringLiteral("Copies"), QStringLiteral("1")}};
    std::function<void()> edited;

    QList<int> gatheredFileTypes;

    std::optional<QVariantMap> gatherPrintOptionValues(int, int fileType, bool useServerSetting, bool, bool) override
    {
        gatheredFileTypes.append(fileType);
        if (useServerSetting)
            return std::nullopt;
        return values;
    }
    bool isPrintOptionConsistencyCheck(const QVariantMap &) override
    {
        ++checks;
        return consistent;
    }
    void setUpdateWithPrintOption(const std::optional<QVariantMap> &) override {}
    void restorePrintOptionValues(const std::optional<QVariantMap> &restoredValues) override
    {
        restored.append(restoredValues);
        if (restoredValues)
            values = *restoredValues;
        // The real controls tell the rule engine of every value a restore sets.
        if (edited)
            edited();
    }
    void observeOptionEdits(std::function<void()> callback) override { edited = std::move(callback); }
    /// The user changes an option in a pane.
    void userEdits(const QString &key, const QString &value)
    {
        values.insert(key, value);
        if (edited)
            edited();
    }
    QVariantMap defaultSettings() override { return defaults; }
    /// Called when the panes are told that the window shows (they ask the server then).
    std::function<void()> showing;
    void willShowAllBundle() override
    {
        if (showing)
            showing();
    }
    void updateEnabledStates(int, bool, bool, bool) override {}
    void updateEnabledStatesByBundleName(const QString &, int, bool, bool, bool) override {}
    void updateProfilesOfAllBundles(const QString &) override {}
    QStringList tabPaneNames() override { return {}; }
    QString panelName(const QString &) override { return {}; }
    QWidget *panelView(const QString &) override { return nullptr; }
    bool isTabTreeView() override { return false; }
};

struct FakeQueue : OptionJobQueue
{
    struct Job
    {
        QString path;
        DestinationInfoPtr destination;
        std::optional<QVariantMap> options;
        bool useServerSetting = false;
        bool saveToFile = false;
        quint64 run = 0;
    };
    QList<Job> jobs;
    int starts = 0;
    int frees = 0;
    std::function<void()> completed;

    void addJobInfo(const QString &path, const DestinationInfoPtr &destination,
                    const std::optional<QVariantMap> &printOption, bool useServerSetting, bool saveToFile,
                    quint64 run) override
    {
        jobs.append({path, destination, printOption, useServerSetting, saveToFile, run});
    }
    void startJobs(std::function<void()> done) override
    {
        ++starts;
        completed = std::move(done);
    }
    void freeJobsOfRun(quint64 run) override
    {
        ++frees;
        jobs.removeIf([run](const Job &job) { return job.run == run; });
    }
    /// Jobs at this index and after have not started (the rest are being sent).
    qsizetype firstWaiting = 0;
    bool freeWaitingJob(quint64 run, const QString &path) override
    {
        for (qsizetype i = jobs.size() - 1; i >= firstWaiting; --i) {
            if (jobs.at(i).run == run && jobs.at(i).path == path) {
                jobs.removeAt(i);
                return true;
            }
        }
        return false;
    }
    QStringList paths() const
    {
        QStringList result;
        for (const Job &job : jobs)
            result.append(job.path);
        return result;
    }
};

struct FakeJobName : OptionJobNameSheet
{
    QString mode = QStringLiteral("Auto");
    QString name = QStringLiteral("");
    QList<QPair<QString, QString>> restores;
    std::function<void()> accepted;

    QString specificJobName() const override { return mode; }
    QString escapedJobName() const override { return name; }
    QString jobName() const override { return name; }
    void restoreValues(const QString &m, const QString &n) override
    {
        restores.append({m, n});
        if (!m.isNull())
            mode = m;
        if (!n.isNull())
            name = n;
    }
    void showSheet(std::function<void()> ok) override { accepted = std::move(ok); }
};

struct FakeProgress : OptionLoadingProgress
{
    QStringList calls;
    void setMaxValue(double maxValue) override { calls.append(QStringLiteral("max %1").arg(maxValue)); }
    void showWindow() override { calls.append(QStringLiteral("show")); }
    void close() override { calls.append(QStringLiteral("close")); }
};

struct FakePrintOrder : OptionPrintOrder
{
    QList<QStringList> shown;
    std::function<void(int)> didEnd;
    QStringList edited;

    void runModal(const QStringList &filePathArray, std::function<void(int)> end) override
    {
        shown.append(filePathArray);
        didEnd = std::move(end);
    }
    QStringList editedFilePathArray() const override { return edited; }
    bool isOpen() const { return bool(didEnd); }
    /// The user ends the window with OK (leaving `order`) or Cancel.
    void finish(int code, const QStringList &order = {})
    {
        edited = order;
        auto end = std::move(didEnd);
        didEnd = nullptr;
        end(code);
    }
};

struct FakeChooser : OptionDestinationChooser
{
    int shows = 0;
    std::function<void()> accepted;
    void showSheet(std::function<void()> ok) override
    {
        ++shows;
        accepted = std::move(ok);
    }
};

struct FakeAppletSaver : OptionAppletSaver
{
    int opens = 0;
    std::function<AppletSource()> source;
    void saveApplet(std::function<AppletSource()> from) override
    {
        ++opens;
        source = std::move(from);
    }
};

/// The real favorite files and popup; the save-favorite sheet is recorded.
struct FakeFavorites : SharedFavorites
{
    struct Sheet
    {
        QString name;
        QString comment;
        std::function<void(const QString &, const QString &)> accepted;
    };
    QList<Sheet> sheets;

    void showSaveFavoriteSheet(const QString &name, const QString &comment,
                               std::function<void(const QString &, const QString &)> accepted) override
    {
        sheets.append({name, comment, std::move(accepted)});
    }
    /// The user saves the last sheet under this name and comment.
    void save(const QString &name, const QString &comment = QString())
    {
        const auto accepted = sheets.last().accepted;
        accepted(name, comment);
    }
};

struct FakeOwner : OptionRunOwner
{
    int ends = 0;
    int quits = 0;
    void runEnded() override { ++ends; }
    void quitAppIfNeed() override { ++quits; }
};

/// The destination line of a hand-off file naming the local print server.
inline const QString kServerLine = QStringLiteral("127.0.0.1:8631\thttp\tLobpressPrinter\t0\t0\tLocal print server");

/// Everything a controller under test is given but its plug-in host: the fakes, the
/// real configuration and file-type services, user defaults of a domain of its own,
/// an alert presenter that answers at once, and a folder for documents.
struct RoadParts
{
    RoadParts()
    {
        AppFileType::sharedInstance().loadFileTypePlugIns();
        static int serial = 0;
        ++serial;
        dir = testenv::freshDirectory(QStringLiteral("optionwin%1").arg(serial));
        domain = QStringLiteral("test.optionwin.%1").arg(serial);
        defaults = std::make_unique<platform::UserDefaults>(domain);
        // Favorites and profiles of this fixture only.
        userLibrary.emplace("LOBPRESS_USER_LIBRARY", QString(dir + QStringLiteral("/Library")).toUtf8());
    }

    OptionWinServices servicesWith(OptionValuesHost &host)
    {
        OptionWinServices services;
        services.host = &host;
        services.jobQueue = &queue;
        services.preferences = &preferences;
        services.fileTypes = &fileTypes;
        services.jobNameSheet = &jobName;
        services.loadingProgress = &progress;
        services.printOrder = &printOrder;
        services.defaults = defaults.get();
        services.runOwner = &owner;
        services.destinationChooser = &chooser;
        services.appletSaver = &appletSaver;
        services.favorites = &favorites;
        return services;
    }

    QString document(const QString &name, const QByteArray &bytes = "%PDF-1.4\n%%EOF\n") const
    {
        const QString path = dir + u'/' + name;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }

    /// A hand-off file as the launcher writes it, under the platform's var-tmp folder.
    static QString handOff(const QByteArray &bytes = kServerLine.toUtf8())
    {
        static int serial = 0;
        QDir().mkpath(platform::folders::varTmp());
        const QString path = QStringLiteral("%1/__VKTL_PRINTER_LIST__%2_%3")
                                 .arg(platform::folders::varTmp())
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(++serial);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
        return path;
    }

    QString dir;
    QString domain; ///< the user-defaults domain of this fixture
    std::unique_ptr<platform::UserDefaults> defaults;
    std::optional<testenv::ScopedEnv> userLibrary;
    platform::ScriptedAlertPresenter alerts;
    FakeQueue queue;
    SharedPreferences preferences;
    SharedFileTypes fileTypes;
    FakeJobName jobName;
    FakeProgress progress;
    FakePrintOrder printOrder;
    FakeOwner owner;
    FakeChooser chooser;
    FakeAppletSaver appletSaver;
    FakeFavorites favorites;
};

} // namespace optionwin
