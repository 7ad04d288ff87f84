#pragma once
// The HTTP job task: sends one job to the print server's CGI program. Phases: show
// the window, open the document, ask whether the printer can take a job
// (LP_ISSTART), start the job with the option string (LP_START), send the document
// in segments (LP_IMAGE), end the job (LP_END), close.
//
// A user's abort sends LP_CANCEL while the options or the data are being sent; after
// the last segment, and after any failure, nothing more goes to the server (a peer
// takes a further request as a sequence error). The document's length at the start
// of the data is the job's: a read that ends before it, or a document that has grown
// beyond it, fails the job.

#include "Lobpress/jobs/TaskObject.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <QUrl>
#include <memory>
#include <mutex>
#include <optional>

class JobDocument;
class taskInfo;
namespace platform {
class Exception;
}

class SendFileTaskByHttp : public TaskObject
{
    Q_OBJECT
public:
    /// Bytes of the document sent per LP_IMAGE request.
    static constexpr qint64 kDefaultSegmentSize = 0x1400000; // 20 MiB

    /// The segment size for tasks started from now on (tests, benchmarks); 0 or a
    /// negative value restores the default.
    static void setSegmentSizeForTesting(qint64 bytes);
    static qint64 segmentSize();

    explicit SendFileTaskByHttp(qint32 tag = 0);
    ~SendFileTaskByHttp() override;

    int phase() const { return m_phase; }
    qint32 session() const { return m_session; }

    /// The integer value of the key's text; \a defaultValue when the key is missing.
    static qint32 replyInteger(const QVariantMap &reply, const QString &key, qint32 defaultValue);
    static qint32 paramResultCode(const QVariantMap &reply);
    static qint32 paramIsStartCode(const QVariantMap &reply);
    /// Raises the job error that the reply (or its absence) stands for.
    static void handleError(const std::optional<QVariantMap> &reply, qint32 errType);

protected:
    void doSetJob(const TaskJob &job) override;
    void doCalculationStep() override;
    float delayBetweenSteps() const override { return m_delay; }
    void doCancel() override;

private:
    std::optional<QVariantMap> sendRequestByData(const QByteArray &body, qint32 *errType = nullptr);
    std::optional<QVariantMap> sendRequest(const QString &form, qint32 *errType);
    /// The X_CLIENT version text of this system.
    static QString _osVersion();

    void _jobStart();
    bool _examineCanStart();
    bool _sendPrintOption();
    bool _sendSegment();
    bool _sendRawData();
    void _sendEndCmd();
    void _jobEnd();
    void _cancelJob();
    /// One log line per job: its result, document, destination and printer (never
    /// a password or a proxy login).
    void _logJobResult() const;
    void step();
    void failStep(const platform::Exception &exception);

    TaskJob m_jobInfo;
    std::unique_ptr<JobDocument> m_srcFile;
    quint64 m_fileLength = 0;
    std::mutex m_lock;
    QUrl m_cgiUrl;
    qint32 m_session = -1;
    qint32 m_phase = 0;
    float m_delay = 0.2f;
    bool m_isCanceled = false;
    qint64 m_segmentSize = kDefaultSegmentSize;
};
