#pragma once
// Alerts behind a small presenter interface: the programs install a QMessageBox
// presenter (platform/widgets), tests install a ScriptedAlertPresenter that answers
// from a script and records what was asked. Without any presenter installed an
// alert is logged and answers its first button.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

/// The button answers, numbered as the platform's alerts number them.
enum AlertReturn : int {
    AlertFirstButtonReturn = 1000,
    AlertSecondButtonReturn = 1001,
    AlertThirdButtonReturn = 1002,
};

enum class AlertStyle { Warning, Informational, Critical };

struct AlertRequest
{
    AlertStyle style = AlertStyle::Warning;
    QString messageText;      ///< the bold title line
    QString informativeText;  ///< the smaller text below
    QStringList buttons;      ///< left to right as read: first is the default; empty means one "OK"
    bool sheet = false;       ///< shown attached to a window rather than application-modal
    QPointer<QObject> window; ///< the window (a QWidget) a sheet is attached to; null: none
};

class AlertPresenter
{
public:
    virtual ~AlertPresenter() = default;
    /// Runs the alert modally; answers AlertFirstButtonReturn + index of the button.
    virtual int runModal(const AlertRequest &request) = 0;
    /// The system beep.
    virtual void beep() = 0;
};

/// The presenter in use. Not owned; the installer keeps it alive.
AlertPresenter *alertPresenter();
void setAlertPresenter(AlertPresenter *presenter);

/// Runs an alert through the installed presenter (logged and answered 1000 without one).
int runAlert(const AlertRequest &request);
void beep();

/// For tests: answers from a queue (AlertFirstButtonReturn when the queue is empty),
/// records every request and counts beeps. Installs itself while it lives.
class ScriptedAlertPresenter : public AlertPresenter
{
public:
    ScriptedAlertPresenter();
    ~ScriptedAlertPresenter() override;

    int runModal(const AlertRequest &request) override;
    void beep() override;

    void queueAnswer(int answer) { m_answers.push_back(answer); }
    /// Called at each alert before it answers (to act "while the alert is shown").
    std::function<void(const AlertRequest &)> onAlert;

    const std::vector<AlertRequest> &requests() const { return m_requests; }
    int beeps() const { return m_beeps; }
    void clear()
    {
        m_requests.clear();
        m_beeps = 0;
        m_answers.clear();
    }

private:
    AlertPresenter *m_previous = nullptr;
    std::deque<int> m_answers;
    std::vector<AlertRequest> m_requests;
    int m_beeps = 0;
};

} // namespace platform
