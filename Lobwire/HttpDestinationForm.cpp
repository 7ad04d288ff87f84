/*
 * Keeps the typed settings of an HTTP destination and decides which of its rows can be edited. It
 * works on a State owned by the caller: loadTexts and loadValues fill it, the setters and click
 * handlers change it, checkFilled tests it and writeSettings copies it into a record. loadTexts
 * has to run before loadValues, because it sets proxyAndLoginShown, which the later steps read.
 * Changes to the boxes or enabled rows end in clickedUserAuthentication, which emits changed().
 */
#include "Lobwire/HttpDestinationForm.h"

#include "Common/Alerts.h"
#include "Common/BuildVariant.h"
#include "Common/BundleSupport.h"
#include "Common/DestinationInfo.h"
#include "platform/Alert.h"

namespace {

/// An empty text that is not null: the record's setters pass over a null text, so a
/// field the user emptied would otherwise keep its old value.
QString typed(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

} // namespace

// The form writes straight into the caller's State, so that object must outlive the form.
HttpDestinationForm::HttpDestinationForm(State &state, QObject *parent) : QObject(parent), m_state(state) {}

void HttpDestinationForm::loadTexts()
{
    m_state.nameCaption = BSLocalizedString("Destination name");
    m_state.serverCaption = BSLocalizedString("Server address");
    m_state.proxyHostCaption = BSLocalizedString("Proxy");
    m_state.proxyPortCaption = BSLocalizedString("Port");
    m_state.loginCaption = BSLocalizedString("Login name");
    m_state.passwordCaption = BSLocalizedString("Password");
    m_state.useProxyTitle = BSLocalizedString("Use proxy");
    m_state.useAuthenticationTitle = BSLocalizedString("User authentication is required");
    m_state.placeholderFormat = BSLocalizedString("Placeholder Max chars");
    m_state.portToolTipFormat = BSLocalizedString("Specify %@ for %@.");
    m_state.rangeFormat = BSLocalizedString("%@ - %@%@");
    m_state.characterSet = BSLocalizedString("characterSet_isprint");
    // The launcher's destinations have no proxy and no login: those rows are not there.
    m_state.proxyAndLoginShown = variantPolicy().proxyAndLoginShown;
    if (!m_state.proxyAndLoginShown)
        m_state.useProxyEnabled = false;
}

void HttpDestinationForm::loadValues(const DestinationInfo &record)
{
    m_state.destinationName = typed(record.httpDestinationName());
    m_state.serverAddress = typed(record.nbpZone());
    m_state.proxyHost = typed(record.proxyHost());
    m_state.proxyPort = QString::number(record.proxyPort());
    m_state.userName = typed(record.userName());
    m_state.password = typed(record.password());
    // Where the proxy rows are hidden, a record saved with a proxy loads with the box off, so no
    // hidden setting takes effect.
    m_state.useProxy = record.isUseProxy() && m_state.proxyAndLoginShown;
    m_state.useAuthentication = record.isUseAuthentication() && m_state.proxyAndLoginShown;
}

// Like the other text setters, this stores the value without emitting changed().
void HttpDestinationForm::setDestinationName(const QString &text)
{
    m_state.destinationName = typed(text);
}

void HttpDestinationForm::setServerAddress(const QString &text)
{
    m_state.serverAddress = typed(text);
}

void HttpDestinationForm::setProxyHost(const QString &text)
{
    m_state.proxyHost = typed(text);
}

void HttpDestinationForm::setProxyPort(const QString &text)
{
    m_state.proxyPort = typed(text);
}

void HttpDestinationForm::setUserName(const QString &text)
{
    m_state.userName = typed(text);
}

void HttpDestinationForm::setPassword(const QString &text)
{
    m_state.password = typed(text);
}

void HttpDestinationForm::clickedUseProxy(bool on)
{
    m_state.useProxy = on && m_state.proxyAndLoginShown;
    // Passing the stored value back in recomputes the dependent rows and keeps the login box as it
    // was: switching the proxy off and on again brings the earlier login choice back.
    clickedUserAuthentication(m_state.useAuthentication);
}

void HttpDestinationForm::clickedUserAuthentication(bool on)
{
    m_state.useAuthentication = on && m_state.proxyAndLoginShown;
    // The proxy rows need the box and no request running; the login follows the two
    // boxes alone, so it stays editable while a request runs.
    const bool proxyOn = m_state.useProxy && m_state.useProxyEnabled;
    // With both boxes on and a request running, useProxyEnabled is false, so proxyEnabled and
    // useAuthenticationEnabled become false while loginEnabled stays true.
    m_state.proxyEnabled = proxyOn;
    m_state.useAuthenticationEnabled = proxyOn;
    m_state.loginEnabled = m_state.useAuthentication && m_state.useProxy;
    Q_ASSERT(!m_state.loginEnabled || m_state.useProxy);
    emit changed();
}

void HttpDestinationForm::setEnabledControls(bool enabled, bool nameEditable)
{
    m_state.nameEnabled = enabled && nameEditable;
    m_state.serverEnabled = enabled;
    m_state.useProxyEnabled = enabled && m_state.proxyAndLoginShown;
    // Must come last, since it works out the proxy rows from the useProxyEnabled value set just
    // above. Passing the current box value leaves the user's choice alone, and the call also emits
    // changed().
    clickedUseProxy(m_state.useProxy);
}

bool HttpDestinationForm::checkNotEmpty(const QString &value, Field field, const char *messageKey)
{
    if (!value.isEmpty())
        return true;
    alertAbout(field, messageKey);
    return false;
}

void HttpDestinationForm::alertAbout(Field field, const char *messageKey)
{
    platform::beep();
    WarningAlert(BSLocalizedString(messageKey));
    emit makeFirstResponder(field);
}

// Checks name, server and proxy host in that order and stops at the first empty one, so the user
// gets one alert at a time. A disabled field is passed over: when an existing destination is
// edited its name is locked, and an empty name does not block OK.
bool HttpDestinationForm::checkFilled()
{
    // A missing server address and a missing proxy host are told with one message.
    return (!m_state.nameEnabled
            || checkNotEmpty(m_state.destinationName, Field::DestinationName, "msgHttpEmptyHttpSettingName"))
           && (!m_state.serverEnabled
               || checkNotEmpty(m_state.serverAddress, Field::ServerAddress, "msgHttpEmptyProxyAddress"))
           && (!m_state.proxyEnabled || checkNotEmpty(m_state.proxyHost, Field::ProxyHost, "msgHttpEmptyProxyAddress"));
}

void HttpDestinationForm::refuseSameName()
{
    alertAbout(Field::DestinationName, "msgSameHttpSettingExists");
}

void HttpDestinationForm::writeSettings(DestinationInfo &settings) const
{
    settings.setHttpDestinationName(m_state.destinationName);
    settings.setNbpZone(m_state.serverAddress);
    // Without the proxy and login rows, those members of the record keep the values they came
    // with.
    if (!m_state.proxyAndLoginShown)
        return;
    // Host, port, user name and password are written even when their boxes are off, so the typed
    // values survive in the record for a later use.
    settings.setIsUseProxy(m_state.useProxy);
    settings.setProxyHost(m_state.proxyHost);
    settings.setProxyPort(DestinationInfo::intValueOfText(m_state.proxyPort));
    settings.setIsUseAuthentication(m_state.useAuthentication);
    settings.setUserName(m_state.userName);
    settings.setPassword(m_state.password);
}
