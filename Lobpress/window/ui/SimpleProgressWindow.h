#pragma once
// The loading-progress window ("Please wait..."): a thin view over
// SimpleProgressWinController, laid out in SimpleProgress.ui. Every change is
// painted at once, since the main thread is busy while the bar moves.

#include <QWidget>
#include <memory>

class SimpleProgressWinController;
class QProgressBar;

namespace Ui {
class SimpleProgress;
}

class SimpleProgressWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SimpleProgressWindow(SimpleProgressWinController &controller, QWidget *parent = nullptr);
    ~SimpleProgressWindow() override;

    QProgressBar *progressBar() const;
    /// The bar's steps per unit of the controller's value (QProgressBar counts in ints).
    static constexpr int kStepsPerUnit = 100;

private:
    void refresh();

    SimpleProgressWinController &m_controller;
    std::unique_ptr<Ui::SimpleProgress> m_ui;
    bool m_centered = false;
};
