/*
 * Keeps the state of the progress window and emits changed() after each change for the view to
 * redraw. setMaxValue() and showWindow() load the window when needed, whereas incrementValue() and
 * close() do nothing if it is not loaded or not visible.
 */
#include "Lobpress/window/SimpleProgressWinController.h"

#include "Common/BundleSupport.h"

SimpleProgressWinController &SimpleProgressWinController::sharedInstance()
{
    static SimpleProgressWinController *instance = new SimpleProgressWinController; // kept until exit
    return *instance;
}

SimpleProgressWinController::SimpleProgressWinController(QObject *parent) : QObject(parent) {}

SimpleProgressWinController::~SimpleProgressWinController() = default;

void SimpleProgressWinController::loadWindow()
{
    // The title is set only when load() returns true, not on every call.
    if (m_window.load())
        windowDidLoad();
}

void SimpleProgressWinController::windowDidLoad()
{
    m_state.title = BSLocalizedString(QStringLiteral("Please wait..."));
    emit changed();
}

void SimpleProgressWinController::setMaxValue(double maxValue)
{
    loadWindow();
    // Resets the value as well, so the same window can serve a further run from 0.
    m_state.determinate = true;
    m_state.minimum = 0;
    m_state.maximum = maxValue;
    m_state.value = 0;
    emit changed();
}

void SimpleProgressWinController::incrementValue(double delta)
{
    // Steps that arrive before loading are dropped, not saved up for later.
    if (!isWindowLoaded())
        return;
    m_state.value += delta;
    emit changed();
}

void SimpleProgressWinController::showWindow()
{
    loadWindow();
    m_state.visible = true;
    emit changed();
}

void SimpleProgressWinController::close()
{
    if (!m_state.visible)
        return;
    m_state.visible = false;
    emit changed();
}
