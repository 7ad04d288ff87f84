#pragma once
// Fakes of the option window's collaborators that a test watches: the plug-in
// host's values, the job queue, the job-name sheet, the loading progress, the
// print-order window and the application delegate. The configuration and file-type
// services are the real ones (OptionWinAdapters.h).

#include "Lobpress/window/OptionWinSeams.h"

#include <QList>
#include <QVariantMap>

namespace optionwin {

using namespace lobpress::window;

struct FakeHost : OptionValuesHost
{
    QVariantMap values{{QStringLiteral("Copies"), QStringLiteral("1")}};
    bool consistent = true;
    int checks = 0;
    QList<std::optional<QVariantMap>> restored;
    QVariantMap defaults{{QStringLiteral("Copies"), QStringLiteral("1")}};

    std::optional<QVariantMap> gatherPrintOptionValues(int, int, bool useServerSetting, bool, bool) override
    {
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
    }
    QVariantMap defaultSettings() override { return defaults; }
    void willShowAllBundle() override {}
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
    };
    QList<Job> jobs;
    int starts = 0;
    int frees = 0;
    std::function<void()> completed;

    void addJobInfo(const QString &path, const DestinationInfoPtr &destination,
                    const std::optional<QVariantMap> &printOption, bool useServerSetting, bool saveToFile) override
    {
        jobs.append({path, destination, printOption, useServerSetting, saveToFile});
    }
    void startJobs(std::function<void()> done) override
    {
        ++starts;
        completed = std::move(done);
    }
    void freeAllJobs() override
    {
        ++frees;
        jobs.clear();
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

struct FakeOwner : OptionRunOwner
{
    int removes = 0;
    int quits = 0;
    void removeAllPathObjects() override { ++removes; }
    void quitAppIfNeed() override { ++quits; }
};

} // namespace optionwin
