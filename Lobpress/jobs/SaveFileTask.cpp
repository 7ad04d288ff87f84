#include "Lobpress/jobs/SaveFileTask.h"

#include "Common/AppPreference.h"
#include "Common/TextUtilities.h"
#include "Lobpress/jobs/JobDocument.h"
#include "Lobpress/jobs/JobFileFormat.h"
#include "Lobpress/jobs/JobTexts_p.h"
#include "Lobpress/jobs/taskInfo.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/SystemLog.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <mutex>

#include <sys/stat.h>

namespace {

constexpr float kPhaseDelay = 0.2f;
const QString kDateFormat = QStringLiteral("yyMMddHHmmss");

enum Phase : qint32 {
    kShowWindow = 0,
    kOpenFiles = 1,
    kWriteHeader = 2,
    kCopy = 3,
    kCloseFiles = 4,
    kFinish = 5,
};

// The save panel and the path it chose are process-wide: the panel runs on the main
// thread before the task exists, the task reads the path on its worker thread.
struct SavePanelState
{
    std::mutex mutex;
    JobFileSavePanel *panel = nullptr;
    QString chosenPath;
};

SavePanelState &panelState()
{
    static SavePanelState state;
    return state;
}

/// The job file at \a path, open for writing; null when it cannot be made. A regular
/// file (or a new one) is written beside its name and takes its place on commit, so
/// an earlier file of that name survives a save that fails. A device the user named
/// takes the bytes directly; a FIFO or socket, which would block or refuse, is no
/// place for a job file.
std::unique_ptr<QFileDevice> openJobFile(const QString &path)
{
    struct stat target
    {};
    if (::stat(QFile::encodeName(path).constData(), &target) == 0 && !S_ISREG(target.st_mode)) {
        if (!S_ISCHR(target.st_mode) && !S_ISBLK(target.st_mode))
            return nullptr;
        auto device = std::make_unique<QFile>(path);
        if (!device->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return nullptr;
        return device;
    }
    // QSaveFile follows a link to its target, so a link the user chose stays a link.
    auto file = std::make_unique<QSaveFile>(path);
    if (!platform::atomicfile::open(*file))
        return nullptr;
    return file;
}

} // namespace

SaveFileTask::SaveFileTask(qint32 tag) : TaskObject(tag)
{
    std::lock_guard lock(panelState().mutex);
    m_dstPath = panelState().chosenPath;
}

SaveFileTask::~SaveFileTask()
{
    _closeFiles();
    std::lock_guard lock(panelState().mutex);
    if (panelState().chosenPath == m_dstPath)
        panelState().chosenPath.clear();
}

QString SaveFileTask::proposedFileName(const QString &documentPath, const QDateTime &now)
{
    return QStringLiteral("%1_%2.jbf").arg(QFileInfo(documentPath).fileName(), now.toString(kDateFormat));
}

bool SaveFileTask::chooseSaveFile(const QString &documentPath)
{
    JobFileSavePanel *panel = savePanel();
    if (!panel) {
        platform::log::write(QStringLiteral("### ## no save panel for the job file"));
        return false;
    }
    const QString displayName = QFileInfo(documentPath).fileName();
    const std::optional<QString> chosen = panel->runModal(
        jobtext::format(QStringLiteral("fmtSavePanelTitle"), displayName),
        proposedFileName(documentPath, QDateTime::currentDateTime()));
    if (!chosen || chosen->isEmpty())
        return false;
    std::lock_guard lock(panelState().mutex);
    panelState().chosenPath = *chosen;
    return true;
}

void SaveFileTask::setSavePanel(JobFileSavePanel *panel)
{
    std::lock_guard lock(panelState().mutex);
    panelState().panel = panel;
}

JobFileSavePanel *SaveFileTask::savePanel()
{
    std::lock_guard lock(panelState().mutex);
    return panelState().panel;
}

QString SaveFileTask::chosenPath()
{
    std::lock_guard lock(panelState().mutex);
    return panelState().chosenPath;
}

void SaveFileTask::doSetJob(const TaskJob &job)
{
    m_jobInfo = job;
}

void SaveFileTask::doCalculationStep()
{
    runStep([this] { step(); }, [this](const platform::Exception &e) { failStep(e); });
}

void SaveFileTask::failStep(const platform::Exception &e)
{
    platform::log::writef(QStringLiteral("### ## exception in saveFileTask %@ %@"), {e.name(), e.reason()});
    // A failed job leaves no partial job file behind.
    _closeFiles();
    _reportFailure(e);
    if (m_phase <= kCloseFiles)
        m_phase = kFinish;
    m_delay = kPhaseDelay;
}

void SaveFileTask::step()
{
    switch (m_phase) {
    case kShowWindow:
        _showProgressWindow(m_jobInfo ? m_jobInfo->srcFilePath() : QString());
        m_phase = kOpenFiles;
        break;
    case kOpenFiles:
        _openFiles();
        _setProgressBusy(false);
        _setStatusCaption(QStringLiteral("strSaveRawData"));
        m_phase = kWriteHeader;
        break;
    case kWriteHeader:
        _writeHeader();
        m_phase = kCopy;
        break;
    case kCopy:
        if (_readWrite()) {
            m_phase = kCloseFiles;
            m_delay = kPhaseDelay;
        } else {
            m_delay = 0;
        }
        break;
    case kCloseFiles:
        _setProgressBusy(true);
        _setStatusCaption(QStringLiteral("strAttemptQuitJob"));
        if (!_closeFiles(true))
            platform::raise(jobtext::text(QStringLiteral("File write error")),
                            jobtext::format(QStringLiteral("fmtFailToWriteFile"), m_dstPath));
        m_phase = kFinish;
        break;
    case kFinish: _finishJob(m_isCanceled); break;
    default: break;
    }
}

void SaveFileTask::doCancel()
{
    m_isCanceled = true;
    if (m_phase >= kOpenFiles && m_phase <= kCopy)
        _closeFiles();
    if (m_phase <= kCloseFiles) {
        m_phase = kFinish;
        m_delay = kPhaseDelay;
    }
}

void SaveFileTask::_openFiles()
{
    _setStatusCaption(QStringLiteral("strJobStart"));
    parent()->setCaption(jobtext::text(QStringLiteral("strSaveToFile")), CaptionSlot::Title);

    const QString srcPath = m_jobInfo ? m_jobInfo->srcFilePath() : QString();
    // A document that is missing, or no regular file, is not there to be saved.
    std::unique_ptr<JobDocument> src = JobDocument::open(srcPath);
    if (!src)
        platform::raise(jobtext::text(QStringLiteral("File not found")),
                        jobtext::format(QStringLiteral("fmtFailToOpenFile"), srcPath));

    // The document itself is never the job file: it would be replaced by its own job.
    std::unique_ptr<QFileDevice> dst;
    if (!m_dstPath.isEmpty() && !src->isSameFileAs(m_dstPath))
        dst = openJobFile(m_dstPath);
    if (!dst)
        platform::raise(jobtext::text(QStringLiteral("Can't create file")),
                        jobtext::format(QStringLiteral("fmtFailToCreateFile"), m_dstPath));
    m_srcFile = std::move(src);
    m_dstFile = std::move(dst);

    m_fileLength = m_srcFile->measure();
    m_written = 0;
    _measureProgress(m_fileLength);
}

bool SaveFileTask::_closeFiles(bool complete)
{
    m_srcFile.reset();
    if (!m_dstFile)
        return true;
    if (!complete) {
        _deleteDstFile();
        return true;
    }
    bool written = true;
    if (auto *saveFile = qobject_cast<QSaveFile *>(m_dstFile.get())) {
        written = saveFile->commit();
    } else {
        m_dstFile->close();
        written = m_dstFile->error() == QFileDevice::NoError;
    }
    m_dstFile.reset();
    return written;
}

void SaveFileTask::writeBytes(const char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 n = m_dstFile->write(data + done, size - done);
        if (n <= 0)
            platform::raise(jobtext::text(QStringLiteral("File write error")),
                            jobtext::format(QStringLiteral("fmtFailToWriteFile"), m_dstPath));
        done += n;
    }
}

void SaveFileTask::_writeHeader()
{
    const QByteArray options = m_jobInfo->buildPrintOptionChars(
        taskInfo::kTabSeparator, QString(), AppPreference::sharedInstance().stringEncodingForServer());
    const QByteArray prologue = jobfile::jobFilePrologue(options, m_fileLength);
    writeBytes(prologue.constData(), prologue.size());
}

bool SaveFileTask::_readWrite()
{
    char buffer[kPieceSize];
    const qint64 size = qint64(qMin<quint64>(quint64(kPieceSize), m_fileLength - m_written));
    const bool last = size < kPieceSize;
    // Cut short, grown or unreadable: a job file whose header promises another length
    // than it holds is never left behind.
    if (!m_srcFile->readExactly(buffer, size) || (last && !m_srcFile->endsAtItsLength()))
        raiseReadError(m_jobInfo->srcFilePath());
    writeBytes(buffer, size);
    m_written += quint64(size);
    if (progressReportDue(last))
        _reportBytesDone(m_written, m_fileLength, QStringLiteral("strSavedBytesSuffix"));
    return last;
}

void SaveFileTask::_deleteDstFile()
{
    // Without a commit the unfinished file is discarded and the chosen name keeps what
    // it had; a device is only closed.
    if (auto *saveFile = qobject_cast<QSaveFile *>(m_dstFile.get()))
        saveFile->cancelWriting();
    else if (m_dstFile)
        m_dstFile->close();
    m_dstFile.reset();
}
