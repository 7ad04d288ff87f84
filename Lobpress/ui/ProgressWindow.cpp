#include "Lobpress/ui/ProgressWindow.h"

#include "Lobpress/jobs/ProgressWinController.h"
#include "Lobpress/ui/JobFileSaveDialog.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int kWindowWidth = 420;
// The bar works in whole steps; documents reach several GiB, so the values are scaled.
constexpr int kBarSteps = 10000;
} // namespace

ProgressWindow::ProgressWindow(ProgressWinController &controller, QWidget *parent)
    : QWidget(parent, Qt::Window), m_controller(controller)
{
    setObjectName(QStringLiteral("ProgressWindow"));
    setMinimumWidth(kWindowWidth);

    m_fileName = new QLabel(this);
    m_size = new QLabel(this);
    m_status = new QLabel(this);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setTextVisible(false);
    m_cancelButton = new QPushButton(controller.cancelTitle(), this);

    auto *form = new QFormLayout;
    form->addRow(controller.titleFileName(), m_fileName);
    form->addRow(controller.titleSize(), m_size);
    form->addRow(controller.titleStatus(), m_status);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_progressBar);
    layout->addLayout(buttons);

    connect(m_cancelButton, &QPushButton::clicked, &controller, &ProgressWinController::cancelButton);
    connect(&controller, &ProgressWinController::changed, this, &ProgressWindow::refresh);
    connect(&controller, &ProgressWinController::bringToFront, this, &ProgressWindow::bringToFront);
    refresh();
}

void ProgressWindow::refresh()
{
    const ProgressWinController::WindowState &state = m_controller.windowState();
    setWindowTitle(state.title);
    m_fileName->setText(state.fileName);
    m_size->setText(state.size);
    m_status->setText(state.status);
    m_cancelButton->setEnabled(state.cancelEnabled);
    if (state.indeterminate && state.animating) {
        m_progressBar->setRange(0, 0); // Qt's busy indicator
    } else {
        m_progressBar->setRange(0, kBarSteps);
        const double ratio = state.progressMax > 0 ? state.progress / state.progressMax : 0;
        m_progressBar->setValue(qBound(0, int(ratio * kBarSteps), kBarSteps));
    }
    if (!state.visible && isVisible())
        hide();
}

void ProgressWindow::bringToFront()
{
    if (isMinimized())
        showNormal();
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        adjustSize();
        move(area.center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

void installJobQueueWindows()
{
    // Both live as long as the program, like the queue they serve.
    static ProgressWindow *window = new ProgressWindow(ProgressWinController::sharedInstance());
    static JobFileSaveDialog *savePanel = new JobFileSaveDialog;
    SaveFileTask::setSavePanel(savePanel);
    Q_UNUSED(window);
}
