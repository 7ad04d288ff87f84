#pragma once
// The job-file task: instead of sending a job, writes it to a .jbf file that the
// user chose with a save panel before the task started. The job file is written
// beside the chosen name and moved into place only once it is complete, so a failed
// or cancelled save leaves whatever was there before (a chosen name that is no
// regular file, a device say, is written directly). Read and write errors fail the
// job, as does a document that changes length while it is copied; a chosen path
// that names the document itself is refused.

#include "Lobpress/jobs/TaskObject.h"

#include <QDateTime>
#include <QFileDevice>
#include <QString>
#include <memory>
#include <optional>

class JobDocument;
class taskInfo;
namespace platform {
class Exception;
}

/// The save panel of the job-file writer, behind an interface so that the program
/// installs a file dialog and tests answer from a script.
class JobFileSavePanel
{
public:
    virtual ~JobFileSavePanel() = default;
    /// Runs the panel modally with \a title and the proposed \a fileName; the chosen
    /// path, or nullopt when the user cancels.
    virtual std::optional<QString> runModal(const QString &title, const QString &fileName) = 0;
};

class SaveFileTask : public TaskObject
{
    Q_OBJECT
public:
    /// The size of each piece copied per step.
    static constexpr qint64 kPieceSize = 4096;

    explicit SaveFileTask(qint32 tag = 0);
    ~SaveFileTask() override;

    /// Runs the save panel for the document (main thread). OK keeps the chosen path
    /// for the task and answers true; Cancel (or no panel installed) answers false.
    static bool chooseSaveFile(const QString &documentPath);
    /// The proposed name "<display name>_<yyMMddHHmmss>.jbf" for the time given.
    static QString proposedFileName(const QString &documentPath, const QDateTime &now);

    /// The panel in use (not owned). Null: chooseSaveFile answers false.
    static void setSavePanel(JobFileSavePanel *panel);
    static JobFileSavePanel *savePanel();
    /// The path chosen by the last chooseSaveFile; empty when none.
    static QString chosenPath();

    int phase() const { return m_phase; }

protected:
    void doSetJob(const TaskJob &job) override;
    void doCalculationStep() override;
    float delayBetweenSteps() const override { return m_delay; }
    void doCancel() override;

private:
    void _openFiles();
    /// Closes both files; with \a complete the job file takes its place, otherwise
    /// it is dropped. False when the job file could not be written or put in place.
    bool _closeFiles(bool complete = false);
    void _writeHeader();
    bool _readWrite();
    /// Drops an unfinished job file (what was at the chosen path stays).
    void _deleteDstFile();
    void writeBytes(const char *data, qint64 size);
    void step();
    void failStep(const platform::Exception &exception);

    TaskJob m_jobInfo;
    std::unique_ptr<JobDocument> m_srcFile;
    std::unique_ptr<QFileDevice> m_dstFile; // a QSaveFile, or a QFile for a device
    QString m_dstPath;
    quint64 m_fileLength = 0;
    quint64 m_written = 0;
    qint32 m_phase = 0;
    float m_delay = 0.2f;
    bool m_isCanceled = false;
};
