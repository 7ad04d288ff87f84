/*
 * Ties the destination settings dialog to its controller. Buttons and edits call the controller,
 * whose changed signal runs refresh(); that updates the form through the binder, then the titles
 * and buttons, then the select-printer child, and last opens or closes the dialog. The dialog's
 * frame is written to the user defaults when it is hidden and read back the next time it is shown.
 */
#include "Lobwire/ui/HttpAuthWindow.h"

#include "Common/ui/WindowHost.h"
#include "Lobwire/ui/HttpAuthSelectPrinterWindow.h"
#include "platform/UserDefaults.h"
#include "ui_HttpAuthentication.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {

/// The user-defaults key of the window's frame, named as frames are kept here.
QString frameKey()
{
    // Reading and writing the frame both take their key from here, so the two cannot drift apart.
    return QStringLiteral("NSWindow Frame ") + HttpAuthWinController::kFrameAutosaveName;
}

} // namespace

HttpAuthWindow::HttpAuthWindow(HttpAuthWinController &controller, QWidget *parent)
    : QDialog(parent), m_controller(controller), m_ui(std::make_unique<Ui::HttpAuthentication>())
{
    m_ui->setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    // This child and the binder below are owned by the dialog as their Qt parent, hence the plain
    // pointers. Both must exist before the first refresh(), which uses them without a test.
    m_selectPrinter = new HttpAuthSelectPrinterWindow(controller, this);
    // The braces fill HttpDestinationFormWidgets by position, in the order its members are
    // declared. Two swapped widgets of the same type would still compile and bind the wrong
    // fields.
    m_form = new HttpDestinationFormBinder(
        controller.form(),
        {m_ui->_titleDestinationName, m_ui->mSettingName, m_ui->_titleServerAddress, m_ui->mServerAddress,
         m_ui->mIsUseProxy, m_ui->mProxyCaption1, m_ui->mProxyHost, m_ui->mProxyCaption2, m_ui->mProxyPort,
         m_ui->mIsUseAuthentication, m_ui->mAuthCaption1, m_ui->mUserName, m_ui->mAuthCaption2, m_ui->mPassword},
        this);
    connect(m_ui->_okButton, &QPushButton::clicked, this, &HttpAuthWindow::okClicked);
    connect(m_ui->_cancelButton, &QPushButton::clicked, &controller, &HttpAuthWinController::cancelButton);
    connect(&controller, &HttpAuthWinController::changed, this, &HttpAuthWindow::refresh);
    // The changed signal tells only of later changes, so the state as it stands now is taken over
    // by hand.
    refresh();
}

// Defined here because the unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
HttpAuthWindow::~HttpAuthWindow() = default;

QLineEdit *HttpAuthWindow::fieldFor(HttpAuthWinController::Field field) const
{
    return m_form->fieldFor(field);
}

const HttpDestinationFormWidgets &HttpAuthWindow::formWidgets() const
{
    return m_form->widgets();
}
QPushButton *HttpAuthWindow::okButton() const
{
    return m_ui->_okButton;
}
QPushButton *HttpAuthWindow::cancelButton() const
{
    return m_ui->_cancelButton;
}

// Goes by the buddy each label was given, not by names or positions; a field that is no label's
// buddy gets null.
QLabel *HttpAuthWindow::captionOf(const QLineEdit *field) const
{
    for (QLabel *label : findChildren<QLabel *>()) {
        if (label->buddy() == field)
            return label;
    }
    return nullptr;
}

// While the controller is running, Escape and the close box go through its cancel, so that the run
// ends there; otherwise the dialog just closes.
void HttpAuthWindow::reject()
{
    if (m_controller.isRunning())
        m_controller.cancelButton();
    else
        QDialog::reject();
}

void HttpAuthWindow::okClicked()
{
    // The field being edited ends its editing first; a text its formatter refuses
    // keeps the focus (with its alert) and OK does nothing more.
    if (HttpDestinationFormBinder::endEditing(this))
        m_controller.okButton();
}

void HttpAuthWindow::refresh()
{
    const HttpAuthWinController::WindowState &state = m_controller.windowState();
    // The launcher's dialog closes up over the rows it has not.
    if (m_form->refresh(state))
        resize(width(), sizeHint().height());
    if (!state.title.isEmpty())
        setWindowTitle(state.title);
    // The OK title decides for both buttons: while it is empty, both keep the texts they have.
    if (!state.okTitle.isEmpty()) {
        m_ui->_okButton->setText(state.okTitle);
        m_ui->_cancelButton->setText(state.cancelTitle);
    }
    m_ui->_okButton->setEnabled(state.okEnabled);

    // The child comes before the dialog's own show or hide, so when both are to close in one pass
    // the child goes first.
    m_selectPrinter->refresh();
    if (state.visible && !isVisible())
        showModal();
    else if (!state.visible && isVisible())
        hideAndKeepFrame();
}

void HttpAuthWindow::showModal()
{
    const QByteArray frame = QByteArray::fromBase64(
        platform::UserDefaults::standard().stringForKey(frameKey()).toLatin1());
    // A frame that is empty or that restoreGeometry() refuses leads to the centred placement, so a
    // damaged entry does not stop the dialog from opening.
    if (frame.isEmpty() || !restoreGeometry(frame)) {
        // On the screen of the window it is opened from (the chooser's), centred.
        if (const QWidget *from = QApplication::activeWindow())
            setScreen(from->screen());
        centerWindow(this);
    }
    // Whole on its screen, frame included.
    showOrHide(this, true);
    // The name field gets the focus if it can be edited. A disabled field cannot take the focus,
    // so with a fixed name it goes to the server address.
    const HttpDestinationFormWidgets &form = m_form->widgets();
    (m_controller.windowState().nameEnabled ? form.destinationName : form.serverAddress)
        ->setFocus(Qt::OtherFocusReason);
}

void HttpAuthWindow::hideAndKeepFrame()
{
    // The geometry is taken while the window is still on screen. It is binary, and base64 makes it
    // plain ASCII that passes through a string unchanged.
    platform::UserDefaults::standard().setObject(frameKey(), QString::fromLatin1(saveGeometry().toBase64()));
    hide();
}

void installHttpAuthWindow()
{
    HttpAuthWinController &controller = HttpAuthWinController::sharedInstance();
    // Capturing the local reference refers to the shared controller itself, so the lambda stays
    // valid after this function returns.
    controller.setWindowFactory([&controller] { return std::make_unique<HttpAuthWindow>(controller); });
}
