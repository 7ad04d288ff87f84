#pragma once
// The job-name sheet: a thin view over JobNameWinController, laid out in
// JobName.ui, shown window-modal on the window of the caller that opened it. The
// job-name field carries the character-limit formatter with the escape rule; the
// controller takes the field's rule so that it hands out the same escaped form.

#include <QDialog>
#include <memory>

class JobNameWinController;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Ui {
class JobName;
}

class JobNameWindow : public QDialog
{
    Q_OBJECT
public:
    explicit JobNameWindow(JobNameWinController &controller, QWidget *parent = nullptr);
    ~JobNameWindow() override;

    QLabel *caption() const;
    QLineEdit *jobNameEdit() const;
    QRadioButton *radioWithTag(int tag) const;
    QPushButton *okButton() const;
    QPushButton *cancelButton() const;

    void reject() override;

private:
    void refresh();

    JobNameWinController &m_controller;
    std::unique_ptr<Ui::JobName> m_ui;
    QButtonGroup *m_radio = nullptr;
};
