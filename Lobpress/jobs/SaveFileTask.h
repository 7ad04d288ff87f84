#pragma once
// The job-file task: instead of sending a job, writes it to a .jbf file that the
// user chose with a save panel before the task started. A failed or cancelled save
// closes both files and removes the partial job file; read and write errors fail the
// job; a chosen path that names the document itself is refused, never truncated.

#include "Lobpress/jobs/TaskObject.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <memory>
#include <optional>

class taskInfo;
namespace platform { class Exception; }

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
    void doSetJob(quint64 job) override;
    void doCalculationStep() override;
    float delayBetweenSteps() const override { return m_delay; }
    void doCancel() override;

private:
    void _openFiles();
    /// Closes both files; false when the job file reported a write error.
    bool _closeFiles();
    void _writeHeader();
    bool _readWrite();
    void _deleteDstFile();
    void writeBytes(const char *data, qint64 size);
    void step();
    void failStep(const platform::Exception &exception);

    const taskInfo *m_jobInfo = nullptr;
    std::unique_ptr<QFile> m_srcFile;
    std::unique_ptr<QFile> m_dstFile;
    QString m_dstPath;
    quint64 m_fileLength = 0;
    quint64 m_written = 0;
    qint32 m_phase = 0;
    float m_delay = 0.2f;
    bool m_isCanceled = false;
    bool m_dstCreated = false; // only a file this task made is ever removed
};
