/*
 * Prints a document through a print server by a fixed series of HTTP requests, driven by the step
 * timer of TaskObject on the worker thread. Each timer step runs the current phase once; the
 * sending phase repeats until the last segment has gone. The phases build on each other: the
 * document is opened first, the examination sets the URL for later requests, and the start request
 * yields the session number that the segments and the end request carry. Replies pass through
 * handleError, which raises on failure, and runStep hands the exception to failStep. A failure or
 * a cancel skips to the closing phases, which release the document and report the end.
 */
#include "Lobpress/jobs/SendFileTaskByHttp.h"

#include "Common/AppPreference.h"
#include "Common/TextUtilities.h"
#include "Common/cgi/LobpressHttpCmd.h"
#include "Lobpress/jobs/JobDocument.h"
#include "Lobpress/jobs/JobTexts_p.h"
#include "Lobpress/jobs/taskInfo.h"
#include "platform/Exception.h"
#include "platform/SystemLog.h"
#include "platform/SystemVersion.h"

#include <QFileInfo>

#include <atomic>

namespace {

using Cmd = LobpressHttpCmdExtensionMethods;

constexpr float kPhaseDelay = 0.2f;
// Y_RESULT values that _examineCanStart reports as an invalid printer; handleError would turn them
// into the general server error.
constexpr qint32 kInvalidPrinterResult1 = 2;
constexpr qint32 kInvalidPrinterResult2 = 3;
// Y_ISSTART: the printer can take a job now / the server cannot reach the printer.
constexpr qint32 kCanStart = 1;
constexpr qint32 kCannotConnect = 0;

// Each task copies this value when it is constructed, so a change does not alter the segments of a
// task already running.
std::atomic<qint64> g_segmentSize{SendFileTaskByHttp::kDefaultSegmentSize};

// The numeric order matters: failStep and doCancel compare against kSendEnd to tell whether the
// closing phases still lie ahead. A new sending phase belongs before kSendEnd or it would not be
// cut short.
enum Phase : qint32 {
    kShowWindow = 0,
    kJobStart = 1,
    kExamine = 2,
    kSendOptions = 3,
    kSendData = 4,
    kSendEnd = 5,
    kJobEnd = 6,
    kFinish = 7,
};

const QString kResultKey = QStringLiteral("Y_RESULT");
const QString kIsStartKey = QStringLiteral("Y_ISSTART");
const QString kSessionKey = QStringLiteral("Y_SESSION");

[[noreturn]] void raiseJobError(const QString &name, const QString &reasonKey)
{
    platform::raise(jobtext::text(name), jobtext::text(reasonKey));
}

platform::TextEncoding serverEncoding()
{
    return AppPreference::sharedInstance().stringEncodingForServer();
}

} // namespace

void SendFileTaskByHttp::setSegmentSizeForTesting(qint64 bytes)
{
    g_segmentSize = bytes > 0 ? bytes : kDefaultSegmentSize;
}

qint64 SendFileTaskByHttp::segmentSize()
{
    return g_segmentSize;
}

SendFileTaskByHttp::SendFileTaskByHttp(qint32 tag) : TaskObject(tag), m_segmentSize(segmentSize()) {}

SendFileTaskByHttp::~SendFileTaskByHttp() = default;

qint32 SendFileTaskByHttp::replyInteger(const QVariantMap &reply, const QString &key, qint32 defaultValue)
{
    return Cmd::replyInteger(reply, key, defaultValue);
}

// A reply without Y_RESULT gives -1, which handleError treats as a failure because only 0 counts
// as success.
qint32 SendFileTaskByHttp::paramResultCode(const QVariantMap &reply)
{
    return replyInteger(reply, kResultKey, -1);
}

// A missing Y_ISSTART gives -1, which matches neither kCanStart nor kCannotConnect.
qint32 SendFileTaskByHttp::paramIsStartCode(const QVariantMap &reply)
{
    return replyInteger(reply, kIsStartKey, -1);
}

// Returns only when there is a reply that reports success. With a reply, errType is ignored:
// Y_RESULT=0 with Y_ISSTART=0 raises the printer connection error, while any nonzero Y_RESULT
// raises the server error first, whatever Y_ISSTART says.
void SendFileTaskByHttp::handleError(const std::optional<QVariantMap> &reply, qint32 errType)
{
    if (reply) {
        if (paramResultCode(*reply) != 0)
            raiseJobError(QStringLiteral("Http Error"), QStringLiteral("msgHttpServerError"));
        if (reply->contains(kIsStartKey) && paramIsStartCode(*reply) == kCannotConnect)
            raiseJobError(QStringLiteral("Http Error"), QStringLiteral("msgCouldNotConnectToPrinter"));
        return;
    }
    if (errType == OVHTTPRequest::kTimeOutErrorType)
        raiseJobError(QStringLiteral("Time Error"), QStringLiteral("msgTimeOutError"));
    raiseJobError(QStringLiteral("Http Error"), QStringLiteral("msgHttpNetworkError"));
}

void SendFileTaskByHttp::doSetJob(const TaskJob &job)
{
    m_jobInfo = job;
}

void SendFileTaskByHttp::doCalculationStep()
{
    runStep([this] { step(); }, [this](const platform::Exception &e) { failStep(e); });
}

// Blocks the worker in _reportFailure until the alert is dismissed or the queue has gone. The step
// timer then carries on with the closing phases.
void SendFileTaskByHttp::failStep(const platform::Exception &e)
{
    platform::log::write(
        QStringLiteral("### ## exception phase:%1 \"%2\" \"%3\"").arg(m_phase).arg(e.name(), e.reason()));
    // Nothing more is sent after a failure, LP_CANCEL included: the server ends the
    // session on its own, and a peer takes a further request as a sequence error.
    _reportFailure(e);
    // A failure while sending (phase 4) moves on to kJobEnd (6); a phase already beyond kSendEnd
    // is left alone, so the job never steps backwards.
    if (m_phase <= kSendEnd)
        m_phase = kJobEnd;
}

// Each case changes m_phase only after its work has succeeded, so an exception leaves the failing
// phase in place for failStep to log. TaskObject reads m_delay after the step to time the next
// one.
void SendFileTaskByHttp::step()
{
    switch (m_phase) {
    case kShowWindow:
        _showProgressWindow(m_jobInfo ? m_jobInfo->srcFilePath() : QString());
        m_phase = kJobStart;
        break;
    case kJobStart:
        _jobStart();
        m_phase = kExamine;
        break;
    case kExamine:
        if (_examineCanStart()) {
            m_phase = kSendOptions;
            m_delay = kPhaseDelay;
        } else {
            m_phase = kJobEnd;
        }
        break;
    case kSendOptions:
        if (_sendPrintOption()) {
            m_phase = kSendData;
            _setProgressBusy(false);
        } else {
            m_phase = kJobEnd;
        }
        break;
    case kSendData:
        // Segments follow without a pause, yet each one returns to the event loop, which is where
        // a queued cancel gets its turn.
        m_delay = 0;
        if (_sendRawData())
            m_phase = kSendEnd;
        break;
    case kSendEnd:
        _setProgressBusy(true);
        _sendEndCmd();
        m_phase = kJobEnd;
        m_delay = kPhaseDelay;
        break;
    case kJobEnd:
        _jobEnd();
        m_phase = kFinish;
        m_delay = kPhaseDelay;
        break;
    case kFinish:
        _logJobResult();
        // Sets the progress to its maximum, which makes TaskObject stop scheduling steps, so the
        // result has to be logged before this.
        _finishJob(m_isCanceled);
        break;
    default:
        platform::log::write(
            QStringLiteral("### ## unknown phase=%1 progress=%2").arg(m_phase).arg(curProgress(), 0, 'f', 6));
        break;
    }
}

// The queue's cancel arrives as a queued call on the worker thread, so it runs between steps and
// m_phase names the step due next. A cancel during a request takes effect once that step has
// returned.
void SendFileTaskByHttp::doCancel()
{
    m_isCanceled = true;
    // Only while the options or the data are being sent: before, there is no session
    // to cancel; after the last segment the server expects LP_END, and an abort there
    // sends nothing at all.
    if (m_phase == kSendOptions || m_phase == kSendData)
        _cancelJob();
    // In the closing phases only the flag is set; it still makes the job end as cancelled.
    if (m_phase <= kSendEnd) {
        m_phase = kJobEnd;
        m_delay = kPhaseDelay;
    }
}

// The lock is held for the whole exchange, so requests of one task do not overlap. m_cgiUrl must
// have been set by _examineCanStart.
std::optional<QVariantMap> SendFileTaskByHttp::sendRequestByData(const QByteArray &body, qint32 *errType)
{
    std::lock_guard lock(m_lock);
    return Cmd::sendRequestByData(body, m_cgiUrl, m_jobInfo->destination().get(), errType);
}

std::optional<QVariantMap> SendFileTaskByHttp::sendRequest(const QString &form, qint32 *errType)
{
    std::lock_guard lock(m_lock);
    return Cmd::sendRequest(form, m_cgiUrl, m_jobInfo->destination().get(), errType);
}

QString SendFileTaskByHttp::_osVersion()
{
    return Cmd::clientVersionText(platform::systemVersion().gestaltValue());
}

// Opens the document before any request, so a missing file fails the job without contacting the
// server.
void SendFileTaskByHttp::_jobStart()
{
    _setStatusCaption(QStringLiteral("strJobStart"));
    const QString path = m_jobInfo->srcFilePath();
    // A document that is missing, or no regular file, is not there to be sent.
    m_srcFile = JobDocument::open(path);
    if (!m_srcFile)
        platform::raise(jobtext::text(QStringLiteral("File not found")),
                        jobtext::format(QStringLiteral("msgFileNotFound"), path));
    parent()->setCaption(
        jobtext::format(QStringLiteral("strProgressWinTitleSuffix"), m_jobInfo->destination()->nbpZone()),
        CaptionSlot::Title);
}

bool SendFileTaskByHttp::_examineCanStart()
{
    _setStatusCaption(QStringLiteral("strExaminePAPStataus"));
    const DestinationInfo &destination = *m_jobInfo->destination();
    // For HTTP jobs nbpZone holds the server and nbpObject the printer.
    m_cgiUrl = Cmd::lobpressCgiUrl(destination.nbpZone(), &destination);
    if (m_cgiUrl.isEmpty() || !m_cgiUrl.isValid())
        raiseJobError(QStringLiteral("Http Error"), QStringLiteral("msgHttpNetworkError"));

    qint32 errType = 0;
    const std::optional<QVariantMap> reply = sendRequest(Cmd::isStartForm(destination.nbpObject()), &errType);
    bool canStart = false;
    if (reply) {
        const qint32 result = paramResultCode(*reply);
        // Has to come before handleError, which raises the general server error for every nonzero
        // result.
        if (result == kInvalidPrinterResult1 || result == kInvalidPrinterResult2)
            raiseJobError(QStringLiteral("Http Error"), QStringLiteral("msgHttpInvalidPrinter"));
        if (result == 0)
            canStart = paramIsStartCode(*reply) == kCanStart;
    }
    handleError(reply, errType);
    // A success that neither lets the job start nor names a reason: nothing is sent,
    // and the user is told the job was not taken rather than shown a job that ended.
    if (!canStart)
        raiseJobError(QStringLiteral("Http Error"), QStringLiteral("msgHttpJobNotAccepted"));
    return canStart;
}

bool SendFileTaskByHttp::_sendPrintOption()
{
    _setStatusCaption(QStringLiteral("strSendPrintOption"));
    const platform::TextEncoding encoding = serverEncoding();
    // The options are built as bytes in the server's encoding and decoded with that same encoding,
    // because the form is assembled as a QString.
    const QString options = platform::decodeLossy(
        m_jobInfo->buildPrintOptionChars(taskInfo::kHttpSeparator, QString(), encoding), encoding);
    qint32 errType = 0;
    const std::optional<QVariantMap> reply = sendRequest(
        Cmd::startForm(m_jobInfo->destination()->nbpObject(), _osVersion(), options), &errType);
    const bool started = reply && paramResultCode(*reply) == 0;
    if (started)
        m_session = replyInteger(*reply, kSessionKey, -1);
    handleError(reply, errType);

    // Reached only once the server has accepted the start. This length fixes all later segment
    // sizes. The bar's maximum lies above it, 1010 for 1000 bytes and 1 for an empty document, so
    // reporting the last byte does not end the task before LP_END.
    m_fileLength = m_srcFile->measure();
    _measureProgress(m_fileLength);
    return started;
}

bool SendFileTaskByHttp::_sendRawData()
{
    bool last = false;
    try {
        last = _sendSegment();
    } catch (const platform::Exception &e) {
        platform::log::writef(QStringLiteral("### ## _sendRawData %@ %@"), {e.name(), e.reason()});
        // Rethrown after logging so that runStep still passes it to failStep.
        throw;
    }
    // Reports at most about once a second, but the last segment forces one so that the caption
    // shows the full size.
    if (progressReportDue(last))
        _reportBytesDone(m_srcFile->position(), m_fileLength, QStringLiteral("strSentBytesSuffix"));
    return last;
}

bool SendFileTaskByHttp::_sendSegment()
{
    const quint64 offset = m_srcFile->position();
    // The offset never passes m_fileLength, since no segment is larger than what remains; the
    // unsigned subtraction relies on that.
    const qint64 size = qint64(qMin<quint64>(quint64(m_segmentSize), m_fileLength - offset));
    // Only a segment shorter than the full size is the last. With 20 MiB segments, 50 MiB goes as
    // 20, 20 and 10; exactly 40 MiB goes as 20, 20 and an empty one, and an empty document as a
    // single empty segment.
    const bool last = size < m_segmentSize;

    // The body is the encoded text part with the segment read straight behind it:
    // one buffer of one segment per request.
    const QByteArray prefix = Cmd::imageBodyPrefix(m_session, offset, qint32(size));
    QByteArray body;
    body.reserve(prefix.size() + size);
    body.append(prefix);
    // The added bytes are uninitialised until readExactly fills them; if the read fails, the body
    // is dropped unsent.
    body.resize(prefix.size() + size);
    // Cut short, grown or unreadable: the server must not print what it would get.
    if (!m_srcFile->readExactly(body.data() + prefix.size(), size) || (last && !m_srcFile->endsAtItsLength()))
        raiseReadError(m_jobInfo->srcFilePath());

    const std::optional<QVariantMap> reply = sendRequestByData(body);
    // A refused segment is not sent again: the exception fails the whole job.
    handleError(reply, 0);
    return last;
}

void SendFileTaskByHttp::_sendEndCmd()
{
    _setStatusCaption(QStringLiteral("strAttemptQuitJob"));
    const std::optional<QVariantMap> reply = sendRequest(Cmd::endForm(m_session), nullptr);
    // The job counts as sent only if the server accepts the end request too.
    handleError(reply, 0);
}

void SendFileTaskByHttp::_jobEnd()
{
    _setStatusCaption(QStringLiteral("strJobEnd"));
    // Also reached when the document was never opened; the reset then does nothing.
    m_srcFile.reset();
}

void SendFileTaskByHttp::_logJobResult() const
{
    // Cancelled takes precedence: a job that failed and was then cancelled before this step is
    // logged as cancelled.
    const QString result = m_isCanceled  ? QStringLiteral("cancelled")
                           : hasFailed() ? QStringLiteral("failed")
                                         : QStringLiteral("sent");
    const DestinationInfoPtr destination = m_jobInfo ? m_jobInfo->destination() : nullptr;
    const QString document = m_jobInfo ? QFileInfo(m_jobInfo->srcFilePath()).fileName() : QString();
    // One arg() call: a name holding "%1" stays as it is.
    platform::log::write(QStringLiteral("job %1: document \"%2\" to \"%3\" (server %4, printer \"%5\")")
                             .arg(result, document, destination ? destination->httpDestinationName() : QString(),
                                  destination ? destination->nbpZone() : QString(),
                                  destination ? destination->nbpObject() : QString()));
}

void SendFileTaskByHttp::_cancelJob()
{
    sendRequest(Cmd::cancelForm(m_session), nullptr); // the reply is not examined
}
