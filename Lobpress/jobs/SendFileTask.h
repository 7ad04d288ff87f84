#pragma once
// The AppleTalk job task: sends one job to an AppleTalk printer through the
// bundle's Papwick tool. Phases: show the window, open the document, wait until the
// printer is idle (asking the tool every 5 s), connect an interactive session
// (retrying every 10 s, 200 times at most), then over the session's line protocol
// the header, the option string, the document's length and the document in blocks
// of 4096 bytes, the last tag and close.
//
// Every command the session refuses or leaves unanswered fails the job (the user is
// told, the next jobs are dropped, the bar is not filled): a refused block or a cut
// close means the printer did not get the whole job. Only the last tag's reply is
// not judged. A cancel sends "cancel" and "close" while a session runs; a tool that
// no longer answers is ended instead of waited for.

#include "Lobpress/jobs/TaskObject.h"

#include <QByteArray>
#include <QString>
#include <memory>

class JobDocument;
class PapwickSession;
namespace platform {
class Exception;
}

class SendFileTask : public TaskObject
{
    Q_OBJECT
public:
    /// Bytes of the document per "rawdata" block.
    static constexpr qint64 kBlockSize = 4096;
    /// Connection attempts before the job fails.
    static constexpr qint32 kConnectionRetries = 200;
    /// Seconds between steps, between status questions to a busy printer and after
    /// a failed connection.
    static constexpr float kStepDelay = 0.2f;
    static constexpr float kBusyDelay = 5.0f;
    static constexpr float kRetryDelay = 10.0f;

    /// Scales every delay of tasks started from now on (tests); 0 or less: 1.
    static void setDelayScaleForTesting(double scale);

    explicit SendFileTask(qint32 tag = 0);
    ~SendFileTask() override;

    int phase() const { return _phase; }

protected:
    void doSetJob(const TaskJob &job) override;
    void doCalculationStep() override;
    float delayBetweenSteps() const override;
    void doCancel() override;

private:
    enum class CloseResult { NoSession, Closed, Refused, CutShort };

    void step();
    void failStep(const platform::Exception &exception);
    /// Raises the failure of a session command, unless the job is being cancelled
    /// (the cancel then ends the session and the job).
    void sessionFailed();
    bool cancelRequested() const;

    void _jobStart();
    bool _examinePAPStataus();
    bool _connectPAP();
    bool _sendHeader();
    bool _sendPrintOption();
    bool _sendRawDataTag();
    bool _sendRawData();
    bool _sendSegment();
    bool _sendLastTag();
    CloseResult _closePAP();
    bool _cancelJob();
    void _jobEnd();
    /// Ends the tool of the session, if one runs.
    void dropSession();

    TaskJob _jobInfo;
    std::unique_ptr<JobDocument> _srcFile;
    quint64 _fileLength = 0;
    std::unique_ptr<PapwickSession> _papTask;
    qint32 _connectionRetryCount = kConnectionRetries;
    qint32 _phase = 0;
    float _delay = kStepDelay;
    bool _isCanceled = false;
    double m_delayScale = 1.0;
};
