// The HTTP destination form shared by the destination dialog and the add-destination
// window: emptied fields empty the record, which rows may be edited, and the
// checks before a server is asked, in the window's order.

#include "HttpAuthTestSupport.h"

#include "Lobwire/HttpDestinationForm.h"
#include "platform/Alert.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace httpauthtest;
using Field = HttpDestinationForm::Field;

namespace {

/// A form over its own state, its texts loaded as a window loads them.
struct Form
{
    Form() { form.loadTexts(); }
    HttpDestinationForm::State state;
    HttpDestinationForm form{state};
};

/// A record with every setting of the form filled in.
DestinationInfo filledRecord()
{
    DestinationInfo record;
    record.setHttpDestinationName(QStringLiteral("Office"));
    record.setNbpZone(QStringLiteral("print.example:8080"));
    record.setIsUseProxy(true);
    record.setProxyHost(QStringLiteral("proxy.example"));
    record.setProxyPort(3128);
    record.setIsUseAuthentication(true);
    record.setUserName(QStringLiteral("ann"));
    record.setPassword(QStringLiteral("secret"));
    return record;
}

} // namespace

// The record's setters pass over a null text: a field the user emptied (a null
// text from the widget) must still empty the stored setting.
TEST(HttpDestinationFormTest, AnEmptiedFieldEmptiesTheRecord)
{
    using Setter = void (HttpDestinationForm::*)(const QString &);
    using Getter = QString (DestinationInfo::*)() const;
    const struct
    {
        const char *name;
        Setter set;
        Getter get;
    } cases[] = {
        {"destination name", &HttpDestinationForm::setDestinationName, &DestinationInfo::httpDestinationName},
        {"server address", &HttpDestinationForm::setServerAddress, &DestinationInfo::nbpZone},
        {"proxy host", &HttpDestinationForm::setProxyHost, &DestinationInfo::proxyHost},
        {"user name", &HttpDestinationForm::setUserName, &DestinationInfo::userName},
        {"password", &HttpDestinationForm::setPassword, &DestinationInfo::password},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Form f;
        DestinationInfo record = filledRecord();
        f.form.loadValues(record);
        f.form.setEnabledControls(true, true);
        (f.form.*c.set)(QString());
        f.form.writeSettings(record);
        EXPECT_FALSE((record.*c.get)().isNull());
        EXPECT_EQ((record.*c.get)(), QString());
    }
    // The port field emptied stores no port.
    Form f;
    DestinationInfo record = filledRecord();
    f.form.loadValues(record);
    f.form.setProxyPort(QString());
    EXPECT_EQ(f.state.proxyPort, QStringLiteral(""));
    f.form.writeSettings(record);
    EXPECT_EQ(record.proxyPort(), 0);
}

TEST(HttpDestinationFormTest, RowsFollowTheBoxesAndTheRunningRequest)
{
    const struct
    {
        bool useProxy, useAuthentication, enabled, nameEditable;
        bool name, proxy, authenticationBox, login;
    } cases[] = {
        {false, false, true, true, true, false, false, false},
        {true, false, true, true, true, true, true, false},
        {true, true, true, true, true, true, true, true},
        // Authentication without a proxy asks no login.
        {false, true, true, true, true, false, false, false},
        // An edited destination keeps its name.
        {true, true, true, false, false, true, true, true},
        // While the server is asked the proxy rows wait; the login stays editable.
        {true, true, false, true, false, false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.useProxy << c.useAuthentication << c.enabled << c.nameEditable);
        Form f;
        QSignalSpy changed(&f.form, &HttpDestinationForm::changed);
        f.form.clickedUseProxy(c.useProxy);
        f.form.clickedUserAuthentication(c.useAuthentication);
        f.form.setEnabledControls(c.enabled, c.nameEditable);
        EXPECT_EQ(f.state.nameEnabled, c.name);
        EXPECT_EQ(f.state.serverEnabled, c.enabled);
        EXPECT_EQ(f.state.useProxyEnabled, c.enabled);
        EXPECT_EQ(f.state.proxyEnabled, c.proxy);
        EXPECT_EQ(f.state.useAuthenticationEnabled, c.authenticationBox);
        EXPECT_EQ(f.state.loginEnabled, c.login);
        EXPECT_EQ(changed.count(), 3);
    }
}

TEST(HttpDestinationFormTest, TheFirstEmptyEnabledFieldIsAlertedAndFocused)
{
    const struct
    {
        const char *what;
        QString name, server;
        bool useProxy;
        QString proxyHost;
        bool nameEditable;
        const char *messageKey; // null: the form is filled
        Field focus;
    } cases[] = {
        {"all there", "Lab", "host:80", true, "proxy", true, nullptr, Field::None},
        {"no name", "", "host:80", false, "", true, "msgHttpEmptyHttpSettingName", Field::DestinationName},
        {"no name and no server: the name first", "", "", false, "", true, "msgHttpEmptyHttpSettingName",
         Field::DestinationName},
        {"an edited destination's name is not asked", "", "host:80", false, "", false, nullptr, Field::None},
        {"no server address", "Lab", "", false, "", true, "msgHttpEmptyProxyAddress", Field::ServerAddress},
        {"no proxy host with the proxy on", "Lab", "host:80", true, "", true, "msgHttpEmptyProxyAddress",
         Field::ProxyHost},
        {"no proxy host with the proxy off", "Lab", "host:80", false, "", true, nullptr, Field::None},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        platform::ScriptedAlertPresenter alerts;
        Form f;
        QSignalSpy focus(&f.form, &HttpDestinationForm::makeFirstResponder);
        f.form.setDestinationName(c.name);
        f.form.setServerAddress(c.server);
        f.form.setProxyHost(c.proxyHost);
        f.form.clickedUseProxy(c.useProxy);
        f.form.setEnabledControls(true, c.nameEditable);
        EXPECT_EQ(f.form.checkFilled(), c.messageKey == nullptr);
        if (!c.messageKey) {
            EXPECT_TRUE(alerts.requests().empty());
            EXPECT_EQ(focus.count(), 0);
            continue;
        }
        ASSERT_EQ(alerts.requests().size(), 1u);
        EXPECT_EQ(alerts.requests().front().informativeText, localized(c.messageKey));
        EXPECT_EQ(alerts.beeps(), 1);
        ASSERT_EQ(focus.count(), 1);
        EXPECT_EQ(focus.front().front().value<Field>(), c.focus);
    }
    // A taken name is refused the same way, on the name field.
    platform::ScriptedAlertPresenter alerts;
    Form f;
    QSignalSpy focus(&f.form, &HttpDestinationForm::makeFirstResponder);
    f.form.refuseSameName();
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests().front().informativeText, localized("msgSameHttpSettingExists"));
    ASSERT_EQ(focus.count(), 1);
    EXPECT_EQ(focus.front().front().value<Field>(), Field::DestinationName);
}
