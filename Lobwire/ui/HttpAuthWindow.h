#pragma once
// The HTTP destination settings dialog: a thin view over HttpAuthWinController,
// laid out in HttpAuthentication.ui and run application-modal. Its fields are the
// controller's form, bound by HttpDestinationFormBinder; OK first lets the field
// being edited end its editing, as its formatter decides. The select-printer window
// (HttpAuthSelectPrinterWindow) is its child.

#include "Lobwire/HttpAuthWinController.h"
#include "Lobwire/ui/HttpDestinationFormBinder.h"

#include <QDialog>
#include <memory>

class HttpAuthSelectPrinterWindow;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class HttpAuthentication;
}

class HttpAuthWindow : public QDialog
{
    Q_OBJECT
public:
    explicit HttpAuthWindow(HttpAuthWinController &controller, QWidget *parent = nullptr);
    ~HttpAuthWindow() override;

    QLineEdit *fieldFor(HttpAuthWinController::Field field) const;
    const HttpDestinationFormWidgets &formWidgets() const;
    QLabel *captionOf(const QLineEdit *field) const;
    QPushButton *okButton() const;
    QPushButton *cancelButton() const;
    HttpAuthSelectPrinterWindow *selectPrinterWindow() const { return m_selectPrinter; }

    void reject() override;

private:
    void okClicked();
    void refresh();
    void showModal();
    void hideAndKeepFrame();

    HttpAuthWinController &m_controller;
    std::unique_ptr<Ui::HttpAuthentication> m_ui;
    HttpAuthSelectPrinterWindow *m_selectPrinter = nullptr;
    HttpDestinationFormBinder *m_form = nullptr;
};

/// Gives the dialog's process-wide controller its view. Call once, on the main
/// thread, once the application object exists; the window is made on first use.
void installHttpAuthWindow();
