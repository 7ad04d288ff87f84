#pragma once
// The progress window of the job queue: a thin view over ProgressWinController's
// window state. It shows the captions and the bar and forwards the Cancel button.

#include <QWidget>

class ProgressWinController;
class QLabel;
class QProgressBar;
class QPushButton;

class ProgressWindow : public QWidget
{
    Q_OBJECT
public:
    /// Follows \a controller (not owned; it outlives the window).
    explicit ProgressWindow(ProgressWinController &controller, QWidget *parent = nullptr);

    QLabel *fileNameField() const { return m_fileName; }
    QLabel *sizeField() const { return m_size; }
    QLabel *statusField() const { return m_status; }
    QProgressBar *progressBar() const { return m_progressBar; }
    QPushButton *cancelButton() const { return m_cancelButton; }

private:
    void refresh();
    void bringToFront();

    ProgressWinController &m_controller;
    QLabel *m_fileName = nullptr;
    QLabel *m_size = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

/// Gives the program's shared job queue its windows: a progress window that follows
/// ProgressWinController::sharedInstance() and a file dialog as the job-file save
/// panel. Call once, on the main thread, once the application object exists.
void installJobQueueWindows();
