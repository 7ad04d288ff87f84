#include "Lobwire/ui/HttpAuthWindow.h"

#include "Common/BuildVariant.h"
#include "Common/ui/ControlHelpers.h"
#include "Common/ui/FormatterCharacterSet.h"
#include "Common/ui/LengthFormatters.h"
#include "Common/ui/PlaceholderText.h"
#include "Common/ui/WexaNumberFormatter.h"
#include "Lobwire/ui/HttpAuthSelectPrinterWindow.h"
#include "platform/UserDefaults.h"
#include "ui_HttpAuthentication.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {

/// The user-defaults key of the window's frame, named as frames are kept here.
QString frameKey()
{
    return QStringLiteral("NSWindow Frame ") + HttpAuthWinController::kFrameAutosaveName;
}

void setTextIfChanged(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

} // namespace

HttpAuthWindow::HttpAuthWindow(HttpAuthWinController &controller, QWidget *parent)
    : QDialog(parent), m_controller(controller), m_ui(std::make_unique<Ui::HttpAuthentication>())
{
    m_ui->setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    m_selectPrinter = new HttpAuthSelectPrinterWindow(controller, this);
    // The launcher's destinations have no proxy and no login: those rows, with
    // their labels, are not there.
    if (buildVariant().isLauncher()) {
        const QList<QWidget *> absent{m_ui->mIsUseProxy,          m_ui->mProxyHost, m_ui->mProxyPort,
                                      m_ui->mIsUseAuthentication, m_ui->mUserName,  m_ui->mPassword};
        for (QLabel *label : findChildren<QLabel *>()) {
            if (absent.contains(label->buddy()))
                label->hide();
        }
        for (QWidget *widget : absent)
            widget->hide();
        resize(width(), sizeHint().height());
    }

    connect(m_ui->mSettingName, &QLineEdit::textChanged, &controller, &HttpAuthWinController::setSettingName);
    connect(m_ui->mServerAddress, &QLineEdit::textChanged, &controller, &HttpAuthWinController::setServerAddress);
    connect(m_ui->mProxyHost, &QLineEdit::textChanged, &controller, &HttpAuthWinController::setProxyHost);
    connect(m_ui->mProxyPort, &QLineEdit::textChanged, &controller, &HttpAuthWinController::setProxyPort);
    connect(m_ui->mUserName, &QLineEdit::textChanged, &controller, &HttpAuthWinController::setUserName);
    connect(m_ui->mPassword, &QLineEdit::textChanged, &controller, &HttpAuthWinController::setPassword);
    connect(m_ui->mIsUseProxy, &QCheckBox::clicked, &controller, &HttpAuthWinController::clickedUseProxy);
    connect(m_ui->mIsUseAuthentication, &QCheckBox::clicked, &controller,
            &HttpAuthWinController::clickedUserAuthentication);
    connect(m_ui->_okButton, &QPushButton::clicked, this, &HttpAuthWindow::okClicked);
    connect(m_ui->_cancelButton, &QPushButton::clicked, &controller, &HttpAuthWinController::cancelButton);
    connect(&controller, &HttpAuthWinController::changed, this, &HttpAuthWindow::refresh);
    connect(&controller, &HttpAuthWinController::makeFirstResponder, this, [this](HttpAuthWinController::Field field) {
        if (QLineEdit *edit = fieldFor(field)) {
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
        }
    });
    refresh();
}

HttpAuthWindow::~HttpAuthWindow() = default;

QLineEdit *HttpAuthWindow::fieldFor(HttpAuthWinController::Field field) const
{
    switch (field) {
    case HttpAuthWinController::Field::SettingName: return m_ui->mSettingName;
    case HttpAuthWinController::Field::ServerAddress: return m_ui->mServerAddress;
    case HttpAuthWinController::Field::ProxyHost: return m_ui->mProxyHost;
    case HttpAuthWinController::Field::None: break;
    }
    return nullptr;
}

QLineEdit *HttpAuthWindow::settingNameEdit() const
{
    return m_ui->mSettingName;
}
QLineEdit *HttpAuthWindow::serverAddressEdit() const
{
    return m_ui->mServerAddress;
}
QLineEdit *HttpAuthWindow::proxyHostEdit() const
{
    return m_ui->mProxyHost;
}
QLineEdit *HttpAuthWindow::proxyPortEdit() const
{
    return m_ui->mProxyPort;
}
QLineEdit *HttpAuthWindow::userNameEdit() const
{
    return m_ui->mUserName;
}
QLineEdit *HttpAuthWindow::passwordEdit() const
{
    return m_ui->mPassword;
}
QCheckBox *HttpAuthWindow::useProxyBox() const
{
    return m_ui->mIsUseProxy;
}
QCheckBox *HttpAuthWindow::useAuthenticationBox() const
{
    return m_ui->mIsUseAuthentication;
}
QPushButton *HttpAuthWindow::okButton() const
{
    return m_ui->_okButton;
}
QPushButton *HttpAuthWindow::cancelButton() const
{
    return m_ui->_cancelButton;
}

QLabel *HttpAuthWindow::captionOf(const QLineEdit *field) const
{
    for (QLabel *label : findChildren<QLabel *>()) {
        if (label->buddy() == field)
            return label;
    }
    return nullptr;
}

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
    if (auto *edit = qobject_cast<QLineEdit *>(focusWidget())) {
        if (LineEditFormatter *formatter = LineEditFormatter::formatterOf(edit);
            formatter && !formatter->shouldEndEditing())
            return;
    }
    m_controller.okButton();
}

void HttpAuthWindow::attachFormatters()
{
    const HttpAuthWinController::WindowState &state = m_controller.windowState();
    const FormatterCharacterSet printable = FormatterCharacterSet::fromCharacters(state.characterSet);
    const QString &format = state.placeholderFormat;
    attachMaxBytesFormatter(m_ui->mSettingName, HttpAuthWinController::kMaxNameBytes, format);
    attachMaxBytesFormatter(m_ui->mServerAddress, HttpAuthWinController::kMaxAddressBytes, format, &printable);
    attachMaxBytesFormatter(m_ui->mProxyHost, HttpAuthWinController::kMaxAddressBytes, format, &printable);
    attachMaxBytesFormatter(m_ui->mUserName, HttpAuthWinController::kMaxUserNameBytes, format, &printable);
    attachMaxBytesFormatter(m_ui->mPassword, HttpAuthWinController::kMaxPasswordBytes, format);
    WexaNumberFormatter *port = WexaNumberFormatter::attachIntFormatter(
        m_ui->mProxyPort, HttpAuthWinController::kMinPort, HttpAuthWinController::kMaxPort);
    const QString range = fillPlaceholders(
        state.rangeFormat, {QString::number(port->minimum()), QString::number(port->maximum()), QString()});
    m_ui->mProxyPort->setToolTip(fillPlaceholders(state.portToolTipFormat, {range, state.proxyPortCaption}));
    m_formattersAttached = true;
}

void HttpAuthWindow::refresh()
{
    const HttpAuthWinController::WindowState &state = m_controller.windowState();
    if (!m_formattersAttached && !state.placeholderFormat.isEmpty())
        attachFormatters();
    if (!state.title.isEmpty())
        setWindowTitle(state.title);
    if (!state.okTitle.isEmpty()) {
        m_ui->_okButton->setText(state.okTitle);
        m_ui->_cancelButton->setText(state.cancelTitle);
        setTitleString(m_ui->_titleDestinationName, state.nameCaption);
        setTitleString(m_ui->_titleServerAddress, state.serverCaption);
        setTitleString(m_ui->mProxyCaption1, state.proxyHostCaption);
        setTitleString(m_ui->mProxyCaption2, state.proxyPortCaption);
        setTitleString(m_ui->mAuthCaption1, state.loginCaption);
        setTitleString(m_ui->mAuthCaption2, state.passwordCaption);
        m_ui->mIsUseProxy->setText(state.useProxyTitle);
        m_ui->mIsUseAuthentication->setText(state.useAuthenticationTitle);
    }

    setTextIfChanged(m_ui->mSettingName, state.settingName);
    setTextIfChanged(m_ui->mServerAddress, state.serverAddress);
    setTextIfChanged(m_ui->mProxyHost, state.proxyHost);
    setTextIfChanged(m_ui->mProxyPort, state.proxyPort);
    setTextIfChanged(m_ui->mUserName, state.userName);
    setTextIfChanged(m_ui->mPassword, state.password);
    m_ui->mIsUseProxy->setChecked(state.useProxy);
    m_ui->mIsUseAuthentication->setChecked(state.useAuthentication);

    setEnabledConrtols(state.nameEnabled, {m_ui->_titleDestinationName, m_ui->mSettingName});
    setEnabledConrtols(state.serverEnabled, {m_ui->_titleServerAddress, m_ui->mServerAddress});
    m_ui->mIsUseProxy->setEnabled(state.useProxyEnabled);
    setEnabledConrtols(state.proxyEnabled,
                       {m_ui->mProxyCaption1, m_ui->mProxyHost, m_ui->mProxyCaption2, m_ui->mProxyPort});
    m_ui->mIsUseAuthentication->setEnabled(state.useAuthenticationEnabled);
    setEnabledConrtols(state.loginEnabled,
                       {m_ui->mAuthCaption1, m_ui->mUserName, m_ui->mAuthCaption2, m_ui->mPassword});
    m_ui->_okButton->setEnabled(state.okEnabled);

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
    if (frame.isEmpty() || !restoreGeometry(frame)) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
    if (QLineEdit *first = m_controller.windowState().nameEnabled ? m_ui->mSettingName : m_ui->mServerAddress)
        first->setFocus(Qt::OtherFocusReason);
}

void HttpAuthWindow::hideAndKeepFrame()
{
    platform::UserDefaults::standard().setObject(frameKey(), QString::fromLatin1(saveGeometry().toBase64()));
    hide();
}

void installHttpAuthWindow()
{
    HttpAuthWinController &controller = HttpAuthWinController::sharedInstance();
    controller.setWindowFactory([&controller] { return std::make_unique<HttpAuthWindow>(controller); });
}
