#include "Lobpress/jobs/SaveFileTask.h"

#include "Common/AppPreference.h"
#include "Common/TextUtilities.h"
#include "Lobpress/jobs/JobFileFormat.h"
#include "Lobpress/jobs/JobTexts_p.h"
#include "Lobpress/jobs/taskInfo.h"
#include "platform/Exception.h"
#include "platform/SystemLog.h"

#include <QFileInfo>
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

/// Whether \a path names the file that \a open is (a link or another name included).
bool isSameFile(const QFile &open, const QString &path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(open.handle(), &opened) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0
           && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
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
    const std::optional<QString> chosen =
        panel->runModal(jobtext::format(QStringLiteral("fmtSavePanelTitle"), displayName),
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

void SaveFileTask::doSetJob(quint64 job)
{
    m_jobInfo = reinterpret_cast<const taskInfo *>(job);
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
    _deleteDstFile();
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
        if (!_closeFiles())
            platform::raise(jobtext::text(QStringLiteral("File write error")),
                            jobtext::format(QStringLiteral("fmtFailToWriteFile"), m_dstPath));
        m_phase = kFinish;
        break;
    case kFinish:
        _finishJob(m_isCanceled);
        break;
    default:
        break;
    }
}

void SaveFileTask::doCancel()
{
    m_isCanceled = true;
    if (m_phase >= kOpenFiles && m_phase <= kCopy)
        _closeFiles();
    if (m_phase >= kOpenFiles && m_phase <= kFinish)
        _deleteDstFile();
    if (m_phase <= kCloseFiles) {
        m_phase = kFinish;
        m_delay = kPhaseDelay;
    }
}

void SaveFileTask::_openFiles()
{
    _setStatusCaption(QStringLiteral("strJobStart"));
    parent()->setCaption(jobtext::text(QStringLiteral("strSaveToFile")), 0);

    const QString srcPath = m_jobInfo ? m_jobInfo->srcFilePath() : QString();
    auto src = std::make_unique<QFile>(srcPath);
    if (srcPath.isEmpty() || !QFileInfo::exists(srcPath) || !src->open(QIODevice::ReadOnly))
        platform::raise(jobtext::text(QStringLiteral("File not found")),
                        jobtext::format(QStringLiteral("fmtFailToOpenFile"), srcPath));

    // Truncating in place (rather than removing first) keeps a link or special file
    // the user chose as what it is. The document itself is never chosen for that: it
    // would be emptied before it was read.
    auto dst = std::make_unique<QFile>(m_dstPath);
    if (m_dstPath.isEmpty() || isSameFile(*src, m_dstPath)
        || !dst->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        platform::raise(jobtext::text(QStringLiteral("Can't create file")),
                        jobtext::format(QStringLiteral("fmtFailToCreateFile"), m_dstPath));
    m_dstCreated = true;
    m_srcFile = std::move(src);
    m_dstFile = std::move(dst);

    m_fileLength = quint64(m_srcFile->size());
    m_srcFile->seek(0);
    m_written = 0;
    _measureProgress(m_fileLength);
}

bool SaveFileTask::_closeFiles()
{
    bool written = true;
    if (m_srcFile)
        m_srcFile->close();
    m_srcFile.reset();
    if (m_dstFile) {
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
    const qint64 n = m_srcFile->read(buffer, kPieceSize);
    if (n < 0) // a read error must not pass for the end of the document
        raiseReadError(m_jobInfo->srcFilePath());
    writeBytes(buffer, n);
    m_written += quint64(n);
    const bool last = n < kPieceSize;
    if (progressReportDue(last))
        _reportBytesDone(m_written, m_fileLength, QStringLiteral("strSavedBytesSuffix"));
    return last;
}

void SaveFileTask::_deleteDstFile()
{
    if (!m_dstCreated)
        return;
    m_dstCreated = false;
    if (!QFile::remove(m_dstPath))
        platform::log::write(QStringLiteral("### ## fail to delete \"%1\"").arg(m_dstPath));
}
