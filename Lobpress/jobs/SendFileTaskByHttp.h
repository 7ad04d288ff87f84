#pragma once
// The HTTP job task: sends one job to the print server's CGI program. Phases: show
// the window, open the document, ask whether the printer can take a job
// (LP_ISSTART), start the job with the option string (LP_START), send the document
// in segments (LP_IMAGE), end the job (LP_END), close.
//
// The server keeps a started session until LP_END or LP_CANCEL: a user's abort sends
// LP_CANCEL whenever LP_START may have opened one and LP_END has not been sent yet
// (the data phases and the step before LP_END), and so does a failure while the
// data travels. A read error fails the job rather than passing for the end of file.

#include "Lobpress/jobs/TaskObject.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVariantMap>
#include <QUrl>
#include <memory>
#include <mutex>
#include <optional>

class taskInfo;
namespace platform { class Exception; }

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
    void doSetJob(quint64 job) override;
    void doCalculationStep() override;
    float delayBetweenSteps() const override { return m_delay; }
    void doCancel() override;

private:
    std::optional<QVariantMap> sendRequestByData(const QByteArray &body, qint32 *errType = nullptr);
    std::optional<QVariantMap> sendRequest(const QString &form, qint32 *errType);
    static QString _osVersion();

    void _jobStart();
    bool _examineCanStart();
    bool _sendPrintOption();
    bool _sendSegment();
    bool _sendRawData();
    void _sendEndCmd();
    void _jobEnd();
    void _cancelJob();
    void step();
    void failStep(const platform::Exception &exception);

    const taskInfo *m_jobInfo = nullptr;
    std::unique_ptr<QFile> m_srcFile;
    quint64 m_fileLength = 0;
    std::mutex m_lock;
    QUrl m_cgiUrl;
    qint32 m_session = -1;
    qint32 m_phase = 0;
    float m_delay = 0.2f;
    bool m_isCanceled = false;
    qint64 m_segmentSize = kDefaultSegmentSize;
};
