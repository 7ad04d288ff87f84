#pragma once
// The HTTP destination settings dialog: a thin view over HttpAuthWinController,
// laid out in HttpAuthentication.ui and run application-modal. The fields carry the
// byte-limit formatters (the port the number formatter); OK first lets the field
// being edited end its editing, as its formatter decides. The select-printer window
// (HttpAuthSelectPrinterWindow) is its child.

#include "Lobwire/HttpAuthWinController.h"

#include <QDialog>
#include <memory>

class HttpAuthSelectPrinterWindow;
class QCheckBox;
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
    QLineEdit *settingNameEdit() const;
    QLineEdit *serverAddressEdit() const;
    QLineEdit *proxyHostEdit() const;
    QLineEdit *proxyPortEdit() const;
    QLineEdit *userNameEdit() const;
    QLineEdit *passwordEdit() const;
    QCheckBox *useProxyBox() const;
    QCheckBox *useAuthenticationBox() const;
    QLabel *captionOf(const QLineEdit *field) const;
    QPushButton *okButton() const;
    QPushButton *cancelButton() const;
    HttpAuthSelectPrinterWindow *selectPrinterWindow() const { return m_selectPrinter; }

    void reject() override;

private:
    void attachFormatters();
    void okClicked();
    void refresh();
    void showModal();
    void hideAndKeepFrame();

    HttpAuthWinController &m_controller;
    std::unique_ptr<Ui::HttpAuthentication> m_ui;
    HttpAuthSelectPrinterWindow *m_selectPrinter = nullptr;
    bool m_formattersAttached = false;
};

/// Gives the dialog's process-wide controller its view. Call once, on the main
/// thread, once the application object exists; the window is made on first use.
void installHttpAuthWindow();
