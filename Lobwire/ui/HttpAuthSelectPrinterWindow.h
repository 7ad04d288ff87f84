#pragma once
// The select-printer window of the HTTP destination dialog: the suitable printers of
// the server, one column "Printer", the first row selected; OK takes the selected
// printer, Cancel cancels the whole dialog. Laid out in HttpAuthSelectPrinter.ui,
// application-modal over the dialog.

#include <QDialog>
#include <memory>

class HttpAuthWinController;
class QPushButton;
class QTableWidget;

namespace Ui {
class HttpAuthSelectPrinter;
}

class HttpAuthSelectPrinterWindow : public QDialog
{
    Q_OBJECT
public:
    explicit HttpAuthSelectPrinterWindow(HttpAuthWinController &controller, QWidget *parent = nullptr);
    ~HttpAuthSelectPrinterWindow() override;

    QTableWidget *printerListView() const;
    QPushButton *okButton() const;
    QPushButton *cancelButton() const;

    void reject() override;
    /// Shows the controller's printer list and selection; opens or closes the window.
    void refresh();

private:
    void selectionChanged();

    HttpAuthWinController &m_controller;
    std::unique_ptr<Ui::HttpAuthSelectPrinter> m_ui;
    bool m_refreshing = false;
};
