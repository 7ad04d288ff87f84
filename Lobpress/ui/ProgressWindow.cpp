/*
 * Shows the job queue's progress by copying the controller's window state into widgets. Data flows
 * one way: each changed signal runs refresh(), which reads the whole state again, while
 * bringToFront() shows and raises the window. The Cancel button goes straight to the controller,
 * and the window keeps no job state itself.
 */
#include "Lobpress/ui/ProgressWindow.h"

#include "Lobpress/jobs/ProgressWinController.h"
#include "Lobpress/ui/JobFileSaveDialog.h"

#include "ui_Progress.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
// The bar works in whole steps; documents reach several GiB, so the values are scaled.
constexpr int kBarSteps = 10000;
} // namespace

ProgressWindow::ProgressWindow(ProgressWinController &controller, QWidget *parent)
    : QWidget(parent, Qt::Window), m_controller(controller), m_ui(std::make_unique<Ui::Progress>())
{
    m_ui->setupUi(this);
    // The captions' titles and the button come from the job texts, as the tasks' do.
    m_ui->_fileNameTitle->setText(controller.titleFileName());
    m_ui->_sizeTitle->setText(controller.titleSize());
    m_ui->_statusTitle->setText(controller.titleStatus());
    m_ui->_cancelButton->setText(controller.cancelTitle());

    connect(m_ui->_cancelButton, &QPushButton::clicked, &controller, &ProgressWinController::cancelButton);
    connect(&controller, &ProgressWinController::changed, this, &ProgressWindow::refresh);
    connect(&controller, &ProgressWinController::bringToFront, this, &ProgressWindow::bringToFront);
    // No changed signal has arrived yet, so the widgets take the current state here.
    refresh();
}

// Defined here because the header only forward-declares Ui::Progress, and unique_ptr needs the
// complete type to delete it.
ProgressWindow::~ProgressWindow() = default;

QLabel *ProgressWindow::fileNameField() const
{
    return m_ui->_fileNameField;
}

QLabel *ProgressWindow::sizeField() const
{
    return m_ui->_sizeField;
}

QLabel *ProgressWindow::statusField() const
{
    return m_ui->_statusField;
}

QProgressBar *ProgressWindow::progressBar() const
{
    return m_ui->_progressBar;
}

QPushButton *ProgressWindow::cancelButton() const
{
    return m_ui->_cancelButton;
}

void ProgressWindow::refresh()
{
    const ProgressWinController::WindowState &state = m_controller.windowState();
    setWindowTitle(state.title);
    m_ui->_fileNameField->setText(state.fileName);
    m_ui->_sizeField->setText(state.size);
    m_ui->_statusField->setText(state.status);
    m_ui->_cancelButton->setEnabled(state.cancelEnabled);
    QProgressBar *bar = m_ui->_progressBar;
    if (state.indeterminate && state.animating) {
        bar->setRange(0, 0); // Qt's busy indicator
    } else {
        bar->setRange(0, kBarSteps);
        // A ratio of 0.5 gives step 5000; progress past the maximum is held at 10000, and a
        // maximum of 0 leaves the bar empty.
        const double ratio = state.progressMax > 0 ? state.progress / state.progressMax : 0;
        bar->setValue(qBound(0, int(ratio * kBarSteps), kBarSteps));
    }
    // Only hiding happens here; a state that turns visible does not open the window,
    // bringToFront() does.
    if (!state.visible && isVisible())
        hide();
}

void ProgressWindow::bringToFront()
{
    if (isMinimized())
        showNormal();
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The size must be settled first, since the next line centres the window by its own rect.
        adjustSize();
        move(area.center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

// The statics are created on the first call only; a second call would just set the same save panel
// again.
void installJobQueueWindows()
{
    // Both live as long as the program, like the queue they serve.
    static ProgressWindow *window = new ProgressWindow(ProgressWinController::sharedInstance());
    static JobFileSaveDialog *savePanel = new JobFileSaveDialog;
    SaveFileTask::setSavePanel(savePanel);
    Q_UNUSED(window);
}
