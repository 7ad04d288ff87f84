/*
 * Sends alerts and beeps to the one installed presenter, held in g_presenter.
 * ScriptedAlertPresenter puts itself there on construction and hands the place back on
 * destruction.
 */
#include "platform/Alert.h"

#include "platform/SystemLog.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<AlertPresenter *> g_presenter{nullptr};
}

AlertPresenter *alertPresenter()
{
    return g_presenter.load();
}
void setAlertPresenter(AlertPresenter *presenter)
{
    g_presenter.store(presenter);
}

int runAlert(const AlertRequest &request)
{
    if (auto *p = alertPresenter())
        return p->runModal(request);
    // Nobody can be asked (a tool without UI): record it and take the default button.
    log::write(QStringLiteral("### alert: %1 %2").arg(request.messageText, request.informativeText));
    return AlertFirstButtonReturn;
}

void beep()
{
    if (auto *p = alertPresenter())
        p->beep();
}

ScriptedAlertPresenter::ScriptedAlertPresenter() : m_previous(alertPresenter())
{
    setAlertPresenter(this);
}

ScriptedAlertPresenter::~ScriptedAlertPresenter()
{
    // Restores only while still installed, so a presenter set later is not displaced.
    if (alertPresenter() == this)
        setAlertPresenter(m_previous);
}

int ScriptedAlertPresenter::runModal(const AlertRequest &request)
{
    // Recorded before onAlert runs, so the callback finds the request in requests() and may still
    // queue the answer taken below.
    m_requests.push_back(request);
    if (onAlert)
        onAlert(request);
    if (m_answers.empty())
        return AlertFirstButtonReturn;
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void ScriptedAlertPresenter::beep()
{
    ++m_beeps;
}

} // namespace platform
