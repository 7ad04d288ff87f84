#include "Lobpress/jobs/SendFileTaskByHttp.h"

#include "Common/AppPreference.h"
#include "Common/TextUtilities.h"
#include "Lobpress/jobs/JobTexts_p.h"
#include "Lobpress/cgi/LobpressHttpCmd.h"
#include "Lobpress/jobs/taskInfo.h"
#include "platform/Exception.h"
#include "platform/SystemLog.h"
#include "platform/SystemVersion.h"

#include <QFileInfo>
#include <atomic>

namespace {

constexpr float kPhaseDelay = 0.2f;
constexpr qint32 kInvalidPrinterResult1 = 2;
constexpr qint32 kInvalidPrinterResult2 = 3;

std::atomic<qint64> g_segmentSize{SendFileTaskByHttp::kDefaultSegmentSize};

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

QString printerField(const taskInfo &job)
{
    return job.destination()->nbpObject().replace(QLatin1Char('&'), QStringLiteral("%26"));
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
    return LobpressHttpCmdExtensionMethods::replyInteger(reply, key, defaultValue);
}

qint32 SendFileTaskByHttp::paramResultCode(const QVariantMap &reply)
{
    return replyInteger(reply, kResultKey, -1);
}

qint32 SendFileTaskByHttp::paramIsStartCode(const QVariantMap &reply)
{
    return replyInteger(reply, kIsStartKey, -1);
}

void SendFileTaskByHttp::handleError(const std::optional<QVariantMap> &reply, qint32 errType)
{
    if (reply) {
        if (paramResultCode(*reply) != 0)
            raiseJobError(QStringLiteral("Http Error"), QStringLiteral("msgHttpServerError"));
        if (reply->contains(kIsStartKey) && paramIsStartCode(*reply) == 0)
            raiseJobError(QStringLiteral("Http Error"), QStringLiteral("msgCouldNotConnectToPrinter"));
        return;
    }
    if (errType == OVHTTPRequest::kTimeOutErrorType)
        raiseJobError(QStringLiteral("Time Error"), QStringLiteral("msgTimeOutError"));
    raiseJobError(QStringLiteral("Http Error"), QStringLiteral("msgHttpNetworkError"));
}

void SendFileTaskByHttp::doSetJob(quint64 job)
{
    m_jobInfo = reinterpret_cast<const taskInfo *>(job);
}

void SendFileTaskByHttp::doCalculationStep()
{
    runStep([this] { step(); }, [this](const platform::Exception &e) { failStep(e); });
}

void SendFileTaskByHttp::failStep(const platform::Exception &e)
{
    platform::log::write(QStringLiteral("### ## exception phase:%1 \"%2\" \"%3\"").arg(m_phase).arg(e.name(), e.reason()));
    // The server keeps a started session open until told otherwise: after a
    // failure while the data travels, cancel it.
    if (m_phase == kSendData) {
        try {
            _cancelJob();
        } catch (const std::exception &) {
            // Best effort: the job has failed already and says so below.
        }
    }
    _reportFailure(e);
    if (m_phase <= kSendEnd)
        m_phase = kJobEnd;
}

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
        _finishJob(m_isCanceled);
        break;
    default:
        platform::log::write(QStringLiteral("### ## unknown phase=%1 progress=%2")
                                 .arg(m_phase)
                                 .arg(curProgress(), 0, 'f', 6));
        break;
    }
}

void SendFileTaskByHttp::doCancel()
{
    m_isCanceled = true;
    // Between LP_START and LP_END the server holds a session; an abort that lands after
    // the last segment (LP_END still due) must release it as well.
    if (m_phase == kSendOptions || m_phase == kSendData || m_phase == kSendEnd)
        _cancelJob();
    if (m_phase <= kSendEnd) {
        m_phase = kJobEnd;
        m_delay = kPhaseDelay;
    }
}

std::optional<QVariantMap> SendFileTaskByHttp::sendRequestByData(const QByteArray &body, qint32 *errType)
{
    std::lock_guard lock(m_lock);
    return LobpressHttpCmdExtensionMethods::sendRequestByData(body, m_cgiUrl, m_jobInfo->destination().get(),
                                                              errType);
}

std::optional<QVariantMap> SendFileTaskByHttp::sendRequest(const QString &form, qint32 *errType)
{
    std::lock_guard lock(m_lock);
    return LobpressHttpCmdExtensionMethods::sendRequest(form, m_cgiUrl, m_jobInfo->destination().get(), errType);
}

QString SendFileTaskByHttp::_osVersion()
{
    const unsigned packed = platform::systemVersion().gestaltValue();
    return QStringLiteral("%1.%2.%3")
        .arg(packed >> 8, 0, 16)
        .arg((packed >> 4) & 0xF, 0, 16)
        .arg(packed & 0xF, 0, 16);
}

void SendFileTaskByHttp::_jobStart()
{
    _setStatusCaption(QStringLiteral("strJobStart"));
    const QString path = m_jobInfo->srcFilePath();
    auto file = std::make_unique<QFile>(path);
    if (path.isEmpty() || !QFileInfo::exists(path) || !file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        platform::raise(jobtext::text(QStringLiteral("File not found")),
                        jobtext::format(QStringLiteral("msgFileNotFound"), path));
    m_srcFile = std::move(file);
    parent()->setCaption(jobtext::format(QStringLiteral("strProgressWinTitleSuffix"),
                                         m_jobInfo->destination()->nbpZone()),
                         0);
}

bool SendFileTaskByHttp::_examineCanStart()
{
    _setStatusCaption(QStringLiteral("strExaminePAPStataus"));
    const DestinationInfo &destination = *m_jobInfo->destination();
    m_cgiUrl = LobpressHttpCmdExtensionMethods::lobpressCgiUrl(destination.nbpZone(), &destination);
    if (m_cgiUrl.isEmpty() || !m_cgiUrl.isValid())
        raiseJobError(QStringLiteral("Http Error"), QStringLiteral("msgHttpNetworkError"));

    const QString form = LobpressHttpCmdExtensionMethods::commandString(QStringLiteral("LP_ISSTART"),
                                                                       kLobpressHttpCmdVer)
                         + QStringLiteral("X_PRINTER=") + printerField(*m_jobInfo);
    qint32 errType = 0;
    const std::optional<QVariantMap> reply = sendRequest(form, &errType);
    bool canStart = false;
    if (reply) {
        const qint32 result = paramResultCode(*reply);
        if (result == kInvalidPrinterResult1 || result == kInvalidPrinterResult2)
            raiseJobError(QStringLiteral("Http Error"), QStringLiteral("msgHttpInvalidPrinter"));
        if (result == 0)
            canStart = paramIsStartCode(*reply) == 1;
    }
    handleError(reply, errType);
    return canStart;
}

bool SendFileTaskByHttp::_sendPrintOption()
{
    _setStatusCaption(QStringLiteral("strSendPrintOption"));
    const platform::TextEncoding encoding = serverEncoding();
    const QString options = platform::decodeLossy(
        m_jobInfo->buildPrintOptionChars(taskInfo::kHttpSeparator, QString(), encoding), encoding);
    const QString form = LobpressHttpCmdExtensionMethods::commandString(QStringLiteral("LP_START"),
                                                                       kLobpressHttpCmdVer)
                         + QStringLiteral("X_PRINTER=") + printerField(*m_jobInfo)
                         + QStringLiteral("&X_CLIENT=MacOS_X/") + _osVersion() + QLatin1Char('&') + options;
    qint32 errType = 0;
    const std::optional<QVariantMap> reply = sendRequest(form, &errType);
    const bool started = reply && paramResultCode(*reply) == 0;
    if (started)
        m_session = replyInteger(*reply, kSessionKey, -1);
    handleError(reply, errType);

    m_fileLength = quint64(m_srcFile->size());
    m_srcFile->seek(0);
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
        throw;
    }
    if (progressReportDue(last))
        _reportBytesDone(quint64(m_srcFile->pos()), m_fileLength, QStringLiteral("strSentBytesSuffix"));
    return last;
}

bool SendFileTaskByHttp::_sendSegment()
{
    const quint64 offset = quint64(m_srcFile->pos());
    const quint64 left = m_fileLength > offset ? m_fileLength - offset : 0;
    const qint32 expected = qint32(qMin<quint64>(quint64(m_segmentSize), left));

    // The body is the encoded text part with the segment read straight behind it:
    // one buffer of one segment per request.
    QByteArray prefix = LobpressHttpCmdExtensionMethods::imageBodyPrefix(m_session, offset, expected);
    QByteArray body;
    body.reserve(prefix.size() + m_segmentSize);
    body.append(prefix);
    body.resize(prefix.size() + m_segmentSize);
    const qint64 read = m_srcFile->read(body.data() + prefix.size(), m_segmentSize);
    if (read < 0) // a read error is no end of file: the job fails
        raiseReadError(m_jobInfo->srcFilePath());
    if (read != expected) {
        // The document changed size since it was measured: say what was really read.
        const QByteArray actual = LobpressHttpCmdExtensionMethods::imageBodyPrefix(m_session, offset, qint32(read));
        body = actual + QByteArray::fromRawData(body.constData() + prefix.size(), read);
    } else {
        body.resize(prefix.size() + read);
    }

    const std::optional<QVariantMap> reply = sendRequestByData(body);
    handleError(reply, 0);
    return read < m_segmentSize;
}

void SendFileTaskByHttp::_sendEndCmd()
{
    _setStatusCaption(QStringLiteral("strAttemptQuitJob"));
    const QString form = LobpressHttpCmdExtensionMethods::commandString(QStringLiteral("LP_END"), kLobpressHttpCmdVer)
                         + QStringLiteral("X_SESSION=") + QString::number(m_session);
    const std::optional<QVariantMap> reply = sendRequest(form, nullptr);
    handleError(reply, 0);
}

void SendFileTaskByHttp::_jobEnd()
{
    _setStatusCaption(QStringLiteral("strJobEnd"));
    if (m_srcFile)
        m_srcFile->close();
    m_srcFile.reset();
}

void SendFileTaskByHttp::_cancelJob()
{
    const QString form = LobpressHttpCmdExtensionMethods::commandString(QStringLiteral("LP_CANCEL"),
                                                                       kLobpressHttpCmdVer)
                         + QStringLiteral("X_SESSION=") + QString::number(m_session);
    sendRequest(form, nullptr); // the reply is not examined
}
