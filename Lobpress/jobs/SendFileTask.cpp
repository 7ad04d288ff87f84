/*
 * Sends one document to an AppleTalk printer over a PapwickSession, as a state machine that runs
 * one phase per step. doCalculationStep runs step(), which does the work of _phase and then picks
 * the next phase and the delay before it. The document is opened first, then the printer is polled
 * and connected, and header, options, length and data blocks go out in that order. Errors travel
 * as exceptions to failStep, while doCancel moves the phase itself. Both paths lead through
 * kJobEnd, where the document and the session are released.
 */
#include "Lobpress/jobs/SendFileTask.h"

#include "Common/AppPreference.h"
#include "Common/DestinationInfo.h"
#include "Lobpress/jobs/JobDocument.h"
#include "Lobpress/jobs/JobTexts_p.h"
#include "Lobpress/jobs/taskInfo.h"
#include "Lobwire/PapwickSession.h"
#include "Lobwire/PapwickWrapper.h"
#include "platform/Exception.h"
#include "platform/LogText.h"
#include "platform/SystemLog.h"

#include <atomic>

namespace {

// Read once by each task's constructor, so a change affects only tasks made afterwards.
std::atomic<double> g_delayScale{1.0};

// The numeric order matters: failStep and doCancel compare phases with < and > to tell whether a
// session may be open and whether kJobEnd is still ahead.
enum Phase : qint32 {
    kShowWindow = 0,
    kJobStart = 1,
    kExamine = 2,
    kConnect = 3,
    kSendHeader = 4,
    kSendOptions = 5,
    kSendRawTag = 6,
    kSendData = 7,
    kSendLastTag = 8,
    kJobEnd = 9,
    kFinish = 10,
};

// The session's command lines.
const QByteArray kConnectLine = QByteArrayLiteral("connect");
const QByteArray kHeaderLine = QByteArrayLiteral("header");
const QByteArray kOptionLine = QByteArrayLiteral("option");
const QByteArray kRawTagLine = QByteArrayLiteral("rawtag");
const QByteArray kRawDataLine = QByteArrayLiteral("rawdata");
const QByteArray kLastTagLine = QByteArrayLiteral("lasttag");
const QByteArray kCloseLine = QByteArrayLiteral("close");
const QByteArray kCancelLine = QByteArrayLiteral("cancel");

const QString kAppleTalkError = QStringLiteral("AppleTalk Error");

[[noreturn]] void raiseJobError(const QString &name, const QString &reasonKey)
{
    platform::raise(jobtext::text(name), jobtext::text(reasonKey));
}

} // namespace

void SendFileTask::setDelayScaleForTesting(double scale)
{
    // Zero or a negative scale falls back to 1.0, the normal delays.
    g_delayScale = scale > 0 ? scale : 1.0;
}

SendFileTask::SendFileTask(qint32 tag) : TaskObject(tag), m_delayScale(g_delayScale) {}

SendFileTask::~SendFileTask() = default;

void SendFileTask::doSetJob(const TaskJob &job)
{
    _jobInfo = job;
}

float SendFileTask::delayBetweenSteps() const
{
    return float(_delay * m_delayScale);
}

bool SendFileTask::cancelRequested() const
{
    // The flag is also handed to the session, so a cancel is noticed here even before doCancel has
    // set _isCanceled.
    return _isCanceled || cancelRequestedFlag()->load();
}

void SendFileTask::doCalculationStep()
{
    runStep([this] { step(); }, [this](const platform::Exception &e) { failStep(e); });
}

void SendFileTask::failStep(const platform::Exception &e)
{
    platform::log::write(
        QStringLiteral("### ## exception phase:%1 \"%2\" \"%3\"").arg(_phase).arg(e.name(), e.reason()));
    _reportFailure(e);
    // A failure up to the last tag still goes through kJobEnd for the clean-up. From kJobEnd on
    // the phase stays, so the job never moves backwards.
    if (_phase <= kSendLastTag)
        _phase = kJobEnd;
}

void SendFileTask::sessionFailed()
{
    // After a cancel this returns normally, so no error is reported and the caller goes on to set
    // its own next phase. Otherwise it does not return.
    if (cancelRequested())
        return;
    // The printer has not taken the whole job: that is a failure, not an end.
    raiseJobError(kAppleTalkError, QStringLiteral("msgPapJobFailed"));
}

void SendFileTask::step()
{
    // A phase that sets no _delay keeps the one left by the phase before it.
    switch (_phase) {
    case kShowWindow:
        _showProgressWindow(_jobInfo ? _jobInfo->srcFilePath() : QString());
        _phase = kJobStart;
        break;
    case kJobStart:
        _jobStart();
        _phase = kExamine;
        break;
    case kExamine:
        // Waiting for the printer costs no retry; only a failed connection lowers
        // _connectionRetryCount.
        if (_examinePAPStataus()) {
            _phase = kConnect;
            _delay = kStepDelay;
        } else {
            _delay = kBusyDelay;
        }
        break;
    case kConnect:
        // Tested before the attempt: with a count of 1, one connection is tried, its failure
        // lowers the count to 0, and the next arrival here, after another examination, fails the
        // job.
        if (_connectionRetryCount <= 0)
            raiseJobError(kAppleTalkError, QStringLiteral("msgCouldNotConnectToPrinter"));
        if (_connectPAP()) {
            _phase = kSendHeader;
            _delay = kStepDelay;
        } else {
            --_connectionRetryCount;
            _phase = kExamine;
            _delay = kRetryDelay;
        }
        break;
    case kSendHeader:
        _setProgressBusy(false);
        // On failure the session is closed before sessionFailed, which may throw; the phase
        // assignment after it is reached only for a cancelled job.
        if (_sendHeader()) {
            _phase = kSendOptions;
        } else {
            _closePAP();
            sessionFailed();
            _phase = kJobEnd;
        }
        break;
    case kSendOptions:
        if (_sendPrintOption()) {
            _phase = kSendRawTag;
        } else {
            _closePAP();
            sessionFailed();
            _phase = kJobEnd;
        }
        break;
    case kSendRawTag:
        if (_sendRawDataTag()) {
            _setStatusCaption(QStringLiteral("strSendRawData"));
            _phase = kSendData;
        } else {
            _closePAP();
            sessionFailed();
            _phase = kJobEnd;
        }
        break;
    case kSendData:
        // Blocks follow each other without a pause, one per step, so a cancel can come in between
        // them.
        _delay = 0;
        if (_sendRawData())
            _phase = kSendLastTag;
        break;
    case kSendLastTag:
        _setProgressBusy(true);
        // The next phase and delay are set before the last tag goes out, because sessionFailed may
        // throw and would skip anything after it.
        _phase = kJobEnd;
        _delay = kStepDelay;
        if (!_sendLastTag())
            sessionFailed();
        break;
    case kJobEnd:
        _jobEnd();
        _phase = kFinish;
        _delay = kStepDelay;
        break;
    case kFinish: _finishJob(_isCanceled); break;
    default:
        platform::log::write(
            QStringLiteral("### ## unknown phase=%1 progress=%2").arg(_phase).arg(curProgress(), 0, 'f', 6));
        break;
    }
}

void SendFileTask::doCancel()
{
    _isCanceled = true;
    // Only in these phases can the session need a cancel command. A cancel at kSendLastTag sends
    // none and leaves the session to _jobEnd.
    if (_phase >= kConnect && _phase <= kSendData) {
        _cancelJob();
        dropSession(); // whatever the tool answered, this job's session is over
    }
    if (_phase <= kSendLastTag) {
        _phase = kJobEnd;
        _delay = kStepDelay;
    }
}

void SendFileTask::_jobStart()
{
    _setStatusCaption(QStringLiteral("strJobStart"));
    const QString path = _jobInfo->srcFilePath();
    // Opened before the printer is contacted, so a missing document fails the job without a
    // connection.
    _srcFile = JobDocument::open(path);
    if (!_srcFile)
        platform::raise(jobtext::text(QStringLiteral("File not found")),
                        jobtext::format(QStringLiteral("msgFileNotFound"), path));
    parent()->setCaption(
        jobtext::format(QStringLiteral("strProgressWinTitleSuffix"), _jobInfo->destination()->nbpObject()),
        CaptionSlot::Title);
}

bool SendFileTask::_examinePAPStataus()
{
    _setStatusCaption(QStringLiteral("strExaminePAPStataus"));
    switch (PapwickWrapper::papStatusForNode(*_jobInfo->destination())) {
    case PapwickWrapper::PapStatus::Idle: return true;
    case PapwickWrapper::PapStatus::Busy: _setStatusCaption(QStringLiteral("strPrinterIsBusy")); return false;
    case PapwickWrapper::PapStatus::Failed: return false;
    }
    return false;
}

bool SendFileTask::_connectPAP()
{
    _setStatusCaption(QStringLiteral("strConnectPAP"));
    // A tool left from a failed attempt is ended before the next one starts.
    dropSession();
    auto session = std::make_unique<PapwickSession>();
    session->setCancelFlag(cancelRequestedFlag());
    if (!session->start(*_jobInfo->destination()))
        return false;
    // Kept only once started, so a failed start leaves _papTask null, which the other methods read
    // as no session.
    _papTask = std::move(session);
    if (_papTask->sendCommand(kConnectLine))
        return true;
    dropSession();
    return false;
}

bool SendFileTask::_sendHeader()
{
    if (!_papTask)
        return false;
    _setStatusCaption(QStringLiteral("strSendHeader"));
    return _papTask->sendCommand(kHeaderLine);
}

bool SendFileTask::_sendPrintOption()
{
    if (!_papTask)
        return false;
    _setStatusCaption(QStringLiteral("strSendPrintOption"));
    const QByteArray options = _jobInfo->buildPrintOptionChars(
        taskInfo::kTabSeparator, QString(), AppPreference::sharedInstance().stringEncodingForServer());
    // One reply answers the command line and its block together; it is read only if both writes
    // succeeded.
    return _papTask->writeLine(kOptionLine) && _papTask->writeBlock(options)
           && _papTask->readReply() == PapwickSession::kOkReply;
}

bool SendFileTask::_sendRawDataTag()
{
    if (!_papTask || !_srcFile)
        return false;
    _setStatusCaption(QStringLiteral("strSendRawDataTag"));
    // Measured once and announced to the printer; _sendSegment cuts its blocks from this same
    // length.
    _fileLength = _srcFile->measure();
    _measureProgress(_fileLength);
    return _papTask->writeLine(kRawTagLine) && _papTask->writeLine(QByteArray::number(_fileLength))
           && _papTask->readReply() == PapwickSession::kOkReply;
}

bool SendFileTask::_sendRawData()
{
    bool last = false;
    try {
        last = _sendSegment();
    } catch (const platform::Exception &e) {
        platform::log::writef(QStringLiteral("### ## exception in sending raw data %@ %@"), {e.name(), e.reason()});
        throw;
    }
    // Reached only when the segment did not throw; the position already includes the block just
    // read.
    if (progressReportDue(last))
        _reportBytesDone(_srcFile->position(), _fileLength, QStringLiteral("strSentBytesSuffix"));
    return last;
}

bool SendFileTask::_sendSegment()
{
    // The length sent with "rawtag" is the job's: the blocks add up to it exactly.
    const quint64 offset = _srcFile->position();
    const qint64 size = qint64(qMin<quint64>(quint64(kBlockSize), _fileLength - offset));
    // Only a block shorter than kBlockSize ends the data. A length of exactly 2 * kBlockSize
    // therefore takes three passes, the third with an empty block, and an empty document sends one
    // empty block.
    const bool last = size < kBlockSize;
    QByteArray block(size, Qt::Uninitialized);
    // The end of the document is checked with the last block only, so one that has grown since it
    // was measured fails the job instead of being sent truncated.
    if (!_srcFile->readExactly(block.data(), size) || (last && !_srcFile->endsAtItsLength()))
        raiseReadError(_jobInfo->srcFilePath());

    // A failed write yields an empty reply, which takes the same path as a refusal.
    const QByteArray reply = _papTask && _papTask->writeLine(kRawDataLine) && _papTask->writeBlock(block)
                                 ? _papTask->readReply()
                                 : QByteArray();
    if (reply != PapwickSession::kOkReply) {
        platform::log::writef(QStringLiteral("### ## Error %@ while sending segment"),
                              {platform::log::networkText(QString::fromLatin1(reply))});
        if (cancelRequested())
            return false; // the cancel ends the session and the job
        // The printer lacks a part of the document: the session is aborted as a
        // cancel aborts it, and the job fails.
        _cancelJob();
        sessionFailed();
    }
    return last;
}

bool SendFileTask::_sendLastTag()
{
    _setStatusCaption(QStringLiteral("strAttemptQuitJob"));
    if (_papTask && _papTask->writeLine(kLastTagLine))
        _papTask->readReply(); // not judged
    // Success rests on the close alone; a missing session counts as failure too.
    return _closePAP() == CloseResult::Closed;
}

SendFileTask::CloseResult SendFileTask::_closePAP()
{
    if (!_papTask)
        return CloseResult::NoSession;
    const QByteArray reply = _papTask->writeLine(kCloseLine) ? _papTask->readReply() : QByteArray();
    // A reply of the wrong length means the exchange broke off, so the session is dropped at once.
    if (reply.size() != PapwickSession::kReplySize) {
        dropSession();
        return CloseResult::CutShort;
    }
    // A complete reply other than OK leaves the session in place; doCancel or _jobEnd drops it
    // later.
    if (reply != PapwickSession::kOkReply)
        return CloseResult::Refused;
    _papTask->closeInput();
    dropSession();
    return CloseResult::Closed;
}

bool SendFileTask::_cancelJob()
{
    if (!_papTask)
        return false;
    const bool cancelled = _papTask->sendCommand(kCancelLine);
    // The close is sent even when the cancel command failed; the result is true only if both
    // succeeded.
    const CloseResult closed = _closePAP();
    return cancelled && closed == CloseResult::Closed;
}

void SendFileTask::_jobEnd()
{
    // Runs after success, failure and cancel alike, so the document and session may already be
    // null here.
    _setStatusCaption(QStringLiteral("strJobEnd"));
    _srcFile.reset();
    dropSession(); // a failed job's tool goes with it
}

void SendFileTask::dropSession()
{
    _papTask.reset();
}
