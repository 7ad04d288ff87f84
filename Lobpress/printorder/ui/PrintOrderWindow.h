#pragma once
// The print-order window: a thin view over PrintOrderWinController, laid out in
// PrintOrder.ui. The table shows the controller's rows and selection; the buttons,
// the forward-delete key, the header clicks and the row drags go to the controller.

#include <QDialog>
#include <memory>

class PrintOrderWinController;
class QPushButton;
class QTableView;

namespace Ui {
class PrintOrder;
}

class PrintOrderWindow : public QDialog
{
    Q_OBJECT
public:
    /// Follows `controller` (not owned; it outlives the window) and gives it a file
    /// dialog as Add's chooser.
    explicit PrintOrderWindow(PrintOrderWinController &controller, QWidget *parent = nullptr);
    ~PrintOrderWindow() override;

    QTableView *orderTable() const;
    QPushButton *okButton() const;
    QPushButton *cancelButton() const;
    QPushButton *addButton() const;
    QPushButton *deleteButton() const;
    QPushButton *upButton() const;
    QPushButton *downButton() const;

    /// Escape and the window's close box cancel.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    /// Sizes the columns to the rows shown now.
    void fitColumns();

    PrintOrderWinController &m_controller;
    std::unique_ptr<Ui::PrintOrder> m_ui;
};
