/*
 * Mirrors the state of SimpleProgressWinController in a progress bar window. The constructor and
 * each changed() signal lead to refresh(), which sets the title, range and value, shows or hides
 * the window and then repaints it without waiting for the event loop.
 */
#include "Lobpress/window/ui/SimpleProgressWindow.h"

#include "Lobpress/window/SimpleProgressWinController.h"
#include "Common/ui/WindowHost.h"
#include "ui_SimpleProgress.h"

#include <QtMath>

namespace {

// Turns a controller value into whole bar steps: 0.256 * 100 = 25.6 gives 26.
int barSteps(double value)
{
    return qRound(value * SimpleProgressWindow::kStepsPerUnit);
}

} // namespace

SimpleProgressWindow::SimpleProgressWindow(SimpleProgressWinController &controller, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      m_controller(controller),
      m_ui(std::make_unique<Ui::SimpleProgress>())
{
    m_ui->setupUi(this);
    connect(&controller, &SimpleProgressWinController::changed, this, &SimpleProgressWindow::refresh);
    refresh();
}

SimpleProgressWindow::~SimpleProgressWindow() = default;

QProgressBar *SimpleProgressWindow::progressBar() const
{
    return m_ui->_progress;
}

void SimpleProgressWindow::refresh()
{
    const SimpleProgressWinController::WindowState &state = m_controller.windowState();
    if (!state.title.isEmpty())
        setWindowTitle(state.title);
    QProgressBar *bar = m_ui->_progress;
    if (state.determinate) {
        bar->setRange(barSteps(state.minimum), barSteps(state.maximum));
        // QProgressBar ignores a value outside its range, so an overshoot is clamped to the
        // nearest end to keep the bar moving.
        bar->setValue(std::clamp(barSteps(state.value), bar->minimum(), bar->maximum()));
    } else {
        bar->setRange(0, 0); // busy
    }
    showOrHide(this, state.visible, [this] {
        // Centred the first time only, so a window the user has moved stays put.
        if (!m_centered) {
            centerWindow(this);
            m_centered = true;
        }
    });
    // Drawn now: the caller keeps the main thread until all panes are restored.
    if (isVisible())
        repaint();
}
