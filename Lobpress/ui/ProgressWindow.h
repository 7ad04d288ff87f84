#pragma once
// The progress window of the job queue: a thin view over ProgressWinController's
// window state, laid out in Progress.ui. It shows the captions and the bar and
// forwards the Cancel button.

#include <QWidget>
#include <memory>

class ProgressWinController;
class QLabel;
class QProgressBar;
class QPushButton;

namespace Ui {
class Progress;
}

class ProgressWindow : public QWidget
{
    Q_OBJECT
public:
    /// Follows \a controller (not owned; it outlives the window).
    explicit ProgressWindow(ProgressWinController &controller, QWidget *parent = nullptr);
    ~ProgressWindow() override;

    QLabel *fileNameField() const;
    QLabel *sizeField() const;
    QLabel *statusField() const;
    QProgressBar *progressBar() const;
    QPushButton *cancelButton() const;

private:
    void refresh();
    void bringToFront();

    ProgressWinController &m_controller;
    std::unique_ptr<Ui::Progress> m_ui;
};

/// Gives the program's shared job queue its windows: a progress window that follows
/// ProgressWinController::sharedInstance() and a file dialog as the job-file save
/// panel. Call once, on the main thread, once the application object exists.
void installJobQueueWindows();
