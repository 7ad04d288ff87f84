/*
 * Keeps the line edits and check boxes of a window in step with an HttpDestinationForm. Edits and
 * clicks go straight to the form's setters, and refresh() writes the resulting state back into the
 * widgets. The binder does not listen for state changes itself: its owner calls refresh() and uses
 * the answer to resize. Formatters and captions are set once, in the first refresh() whose state
 * brings the texts. The form's requests for the focus are the one signal that comes back directly.
 */
#include "Lobwire/ui/HttpDestinationFormBinder.h"

#include "Common/ui/ControlHelpers.h"
#include "Common/ui/FormatterCharacterSet.h"
#include "Common/ui/LengthFormatters.h"
#include "Common/ui/LineEditFormatter.h"
#include "Common/ui/PlaceholderText.h"
#include "Common/ui/WexaNumberFormatter.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// setText() moves the cursor to the end and clears the undo history even for the same text.
// Without the test, each typed letter that came back through refresh() would throw the cursor out
// of the middle of a word.
void setTextIfChanged(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

} // namespace

HttpDestinationFormBinder::HttpDestinationFormBinder(HttpDestinationForm &form,
                                                     const HttpDestinationFormWidgets &widgets, QObject *parent)
    : QObject(parent), m_widgets(widgets)
{
    const HttpDestinationFormWidgets &w = m_widgets;
    // Q_ASSERT is gone in release builds, so a complete set of widgets is the caller's duty: the
    // code below uses them without testing for null.
    Q_ASSERT(w.nameCaption && w.destinationName && w.serverCaption && w.serverAddress && w.useProxy
             && w.proxyHostCaption && w.proxyHost && w.proxyPortCaption && w.proxyPort && w.useAuthentication
             && w.loginCaption && w.userName && w.passwordCaption && w.password);
    // textChanged also fires for setText(), so a value written by refresh() reaches the setter
    // again; setTextIfChanged() keeps an equal text from being written a second time.
    connect(w.destinationName, &QLineEdit::textChanged, &form, &HttpDestinationForm::setDestinationName);
    connect(w.serverAddress, &QLineEdit::textChanged, &form, &HttpDestinationForm::setServerAddress);
    connect(w.proxyHost, &QLineEdit::textChanged, &form, &HttpDestinationForm::setProxyHost);
    connect(w.proxyPort, &QLineEdit::textChanged, &form, &HttpDestinationForm::setProxyPort);
    connect(w.userName, &QLineEdit::textChanged, &form, &HttpDestinationForm::setUserName);
    connect(w.password, &QLineEdit::textChanged, &form, &HttpDestinationForm::setPassword);
    // clicked comes from the user and not from setChecked(), so the boxes set in refresh() do not
    // call the form again. With toggled they would.
    connect(w.useProxy, &QCheckBox::clicked, &form, &HttpDestinationForm::clickedUseProxy);
    connect(w.useAuthentication, &QCheckBox::clicked, &form, &HttpDestinationForm::clickedUserAuthentication);
    // A field without a widget here, such as None, leaves the focus where it is. Selecting the
    // text lets the next key replace the whole of it.
    connect(&form, &HttpDestinationForm::makeFirstResponder, this, [this](HttpDestinationForm::Field field) {
        if (QLineEdit *edit = fieldFor(field)) {
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
        }
    });
}

QLineEdit *HttpDestinationFormBinder::fieldFor(HttpDestinationForm::Field field) const
{
    // With no default case, a compiler can warn when Field gains a value that is not handled here.
    switch (field) {
    case HttpDestinationForm::Field::DestinationName: return m_widgets.destinationName;
    case HttpDestinationForm::Field::ServerAddress: return m_widgets.serverAddress;
    case HttpDestinationForm::Field::ProxyHost: return m_widgets.proxyHost;
    case HttpDestinationForm::Field::None: break;
    }
    return nullptr;
}

bool HttpDestinationFormBinder::endEditing(const QWidget *window)
{
    // With no focus widget, one that is not a line edit, or a line edit without a formatter, there
    // is nothing to refuse and the answer is true.
    auto *edit = qobject_cast<QLineEdit *>(window->focusWidget());
    LineEditFormatter *formatter = edit ? LineEditFormatter::formatterOf(edit) : nullptr;
    return !formatter || formatter->shouldEndEditing();
}

void HttpDestinationFormBinder::attachFormatters(const HttpDestinationForm::State &state)
{
    using Form = HttpDestinationForm;
    // The server address, proxy host and user name are held to this character set as well as to
    // their byte limit; the name and the password have the limit alone.
    const FormatterCharacterSet printable = FormatterCharacterSet::fromCharacters(state.characterSet);
    const QString &format = state.placeholderFormat;
    attachMaxBytesFormatter(m_widgets.destinationName, Form::kMaxNameBytes, format);
    attachMaxBytesFormatter(m_widgets.serverAddress, Form::kMaxAddressBytes, format, &printable);
    attachMaxBytesFormatter(m_widgets.proxyHost, Form::kMaxAddressBytes, format, &printable);
    attachMaxBytesFormatter(m_widgets.userName, Form::kMaxUserNameBytes, format, &printable);
    attachMaxBytesFormatter(m_widgets.password, Form::kMaxPasswordBytes, format);
    WexaNumberFormatter *port = WexaNumberFormatter::attachIntFormatter(m_widgets.proxyPort, Form::kMinPort,
                                                                        Form::kMaxPort);
    // The limits are read back from the formatter, so the tool tip shows those it works with. The
    // range text is built first because it is itself a value of the tool tip's format.
    const QString range = fillPlaceholders(
        state.rangeFormat, {QString::number(port->minimum()), QString::number(port->maximum()), QString()});
    m_widgets.proxyPort->setToolTip(fillPlaceholders(state.portToolTipFormat, {range, state.proxyPortCaption}));
    m_formattersAttached = true;
}

bool HttpDestinationFormBinder::refresh(const HttpDestinationForm::State &state)
{
    const HttpDestinationFormWidgets &w = m_widgets;
    // A placeholder format in the state is the sign that the texts are there. Until then this
    // block is skipped and tried again at the next refresh(); once it has run, later changes to
    // the captions are not taken up.
    if (!m_formattersAttached && !state.placeholderFormat.isEmpty()) {
        attachFormatters(state);
        setTitleString(w.nameCaption, state.nameCaption);
        setTitleString(w.serverCaption, state.serverCaption);
        setTitleString(w.proxyHostCaption, state.proxyHostCaption);
        setTitleString(w.proxyPortCaption, state.proxyPortCaption);
        setTitleString(w.loginCaption, state.loginCaption);
        setTitleString(w.passwordCaption, state.passwordCaption);
        w.useProxy->setText(state.useProxyTitle);
        w.useAuthentication->setText(state.useAuthenticationTitle);
    }

    setTextIfChanged(w.destinationName, state.destinationName);
    setTextIfChanged(w.serverAddress, state.serverAddress);
    setTextIfChanged(w.proxyHost, state.proxyHost);
    setTextIfChanged(w.proxyPort, state.proxyPort);
    setTextIfChanged(w.userName, state.userName);
    setTextIfChanged(w.password, state.password);
    w.useProxy->setChecked(state.useProxy);
    w.useAuthentication->setChecked(state.useAuthentication);

    // A caption is greyed together with its field. The two check boxes have switches of their own,
    // so a box can stay usable while the rows under it are disabled.
    setEnabledConrtols(state.nameEnabled, {w.nameCaption, w.destinationName});
    setEnabledConrtols(state.serverEnabled, {w.serverCaption, w.serverAddress});
    w.useProxy->setEnabled(state.useProxyEnabled);
    setEnabledConrtols(state.proxyEnabled, {w.proxyHostCaption, w.proxyHost, w.proxyPortCaption, w.proxyPort});
    w.useAuthentication->setEnabled(state.useAuthenticationEnabled);
    setEnabledConrtols(state.loginEnabled, {w.loginCaption, w.userName, w.passwordCaption, w.password});

    // Without them (the launcher) the rows and their labels are not there at all:
    // the grid closes up over them.
    const QList<QWidget *> proxyAndLoginRows{w.useProxy,        w.proxyHostCaption,  w.proxyHost,    w.proxyPortCaption,
                                             w.proxyPort,       w.useAuthentication, w.loginCaption, w.userName,
                                             w.passwordCaption, w.password};
    bool rowsChanged = false;
    for (QWidget *row : proxyAndLoginRows) {
        // isHidden() tells whether the row itself was hidden, and is right even before the window
        // is shown, when isVisible() is false for every row. Equal values mean a mismatch: hidden
        // and wanted (true, true) makes the row appear, not hidden and unwanted (false, false)
        // makes it go.
        if (row->isHidden() == state.proxyAndLoginShown) {
            row->setVisible(state.proxyAndLoginShown);
            rowsChanged = true;
        }
    }
    return rowsChanged;
}
