/*
 * Drives the option fields that may refuse to lose the focus while empty, in real windows by
 * keyboard and mouse, then looks at where the focus went, which alerts were asked for and whether
 * the window could still close. A scripted presenter collects the alert requests, so the tests can
 * read their text and count. The last two tests skip the user input and talk to the field editors
 * directly, since an editor's resignFirstResponder() decides whether the focus may go.
 */
#include "Lobpress/options/ui/PluginTextFields.h"

#include "Common/ui/ControlHelpers.h"
#include "FieldTesting.h"
#include "Lobpress/options/ui/PluginFieldEditors.h"
#include "platform/Alert.h"

#include <functional>
#include <utility>
#include <gtest/gtest.h>

namespace {

using fieldtest::settle;
using fieldtest::typeText;

// One row of the table below. A factory rather than a field is kept, so each row gets a new field
// in its own window; `message` is compared just for rows with `held` set.
struct LeaveCase
{
    const char *name;
    std::function<QLineEdit *()> make;
    QVariant represented;
    QString text;
    bool held;
    QString message;
};

// Tabbing out of a field that holds text lets the focus go; an empty field keeps
// it and shows its editor's message, once.
TEST(PluginTextFields, AnEmptyFieldKeepsTheFocusWithItsMessage)
{
    // The title goes into the message: "Copies" gives "Enter the Copies.", and without a
    // represented object "--" takes its place.
    const QVariantMap copies{{QStringLiteral("title"), QStringLiteral("Copies")}};
    const auto noEmpty = [] { return new ComOrvanelKV2R4_PluginNoEmptyTextField; };
    const auto mail = [] { return new ComOrvanelKV2R4_PluginMailAddressTextField; };
    const auto password = [] { return new ComOrvanelKV2R4_PluginKeloPasswordTextField; };
    const LeaveCase cases[] = {
        {"no-empty with a title", noEmpty, copies, "", true, "Enter the Copies."},
        {"no-empty without one", noEmpty, QVariant(), "", true, "Enter the --."},
        {"no-empty with text", noEmpty, copies, "2", false, {}},
        {"mail address, empty", mail, QVariant(), "", true, "Enter a valid E-mail address."},
        {"mail address with any text", mail, QVariant(), "not an address", false, {}},
        {"password, empty", password, QVariant(), "", false, {}},
    };
    for (const LeaveCase &c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScriptedAlertPresenter alerts;
        fieldtest::Window window;
        QLineEdit *field = window.add(c.make());
        auto *next = window.add(new QLineEdit);
        field->setProperty(kRepresentedObjectProperty, c.represented);
        ASSERT_TRUE(window.show());
        field->setFocus();
        typeText(field, c.text);
        QTest::keyClick(field, Qt::Key_Tab);
        // Extra rounds give queued work the chance to ask for the alert a second time, which the
        // count below would then show.
        for (int i = 0; i < 3; ++i)
            settle();
        // Stops the test on a wrong count, because front() below needs at least one request.
        ASSERT_EQ(alerts.requests().size(), c.held ? 1u : 0u);
        if (c.held) {
            const platform::AlertRequest &alert = alerts.requests().front();
            EXPECT_EQ(alert.informativeText, c.message);
            EXPECT_TRUE(alert.messageText.isEmpty());
            EXPECT_TRUE(alert.sheet);
            EXPECT_EQ(alert.window, window.widget());
            EXPECT_TRUE(field->hasFocus());
        } else {
            EXPECT_TRUE(next->hasFocus());
        }
    }
}

// An empty required field holds the focus only against work elsewhere in its
// window: Cancel clicked by hand (press, the press's queued work, release), the
// close button and Escape close the window without its sheet.
TEST(PluginTextFields, CancelCloseAndEscapeCloseTheWindowOfAnEmptyField)
{
    // The password field is left out because it lets the focus go even when empty, so it has
    // nothing to hold a window open with.
    const std::pair<const char *, std::function<QLineEdit *()>> fields[] = {
        {"no-empty", [] { return new ComOrvanelKV2R4_PluginNoEmptyTextField; }},
        {"mail address", [] { return new ComOrvanelKV2R4_PluginMailAddressTextField; }},
    };
    for (const auto &[kind, make] : fields) {
        SCOPED_TRACE(kind);
        fieldtest::expectEveryWayOutCloses(make);
        // A hand's click on the other field still meets the sheet, after the release.
        platform::ScriptedAlertPresenter alerts;
        QLineEdit *field = make();
        fieldtest::CancelDialog window(field);
        ASSERT_TRUE(window.showWithFocusInField());
        fieldtest::handClick(window.next());
        settle();
        settle();
        ASSERT_EQ(alerts.requests().size(), 1u);
        EXPECT_TRUE(field->hasFocus());
        EXPECT_TRUE(window.dialog()->isVisible());
    }
}

// Visibility alone decides here: the same empty field refuses with one alert while its window is
// shown, then agrees once the window is hidden, and the count staying at 1 proves that no second
// alert was asked for.
TEST(PluginTextFields, AHiddenWindowLetsTheFocusGo)
{
    platform::ScriptedAlertPresenter alerts;
    fieldtest::Window window;
    auto *field = window.add(new ComOrvanelKV2R4_PluginNoEmptyTextField);
    ASSERT_TRUE(window.show());
    field->setFocus();
    EXPECT_FALSE(field->fieldEditor()->resignFirstResponder());
    EXPECT_EQ(alerts.requests().size(), 1u);
    window.widget()->hide();
    settle();
    EXPECT_TRUE(field->fieldEditor()->resignFirstResponder());
    EXPECT_EQ(alerts.requests().size(), 1u);

    // Built on its own and not by a field, so it has no delegate whose text it could find empty.
    ComOrvanelKV2R4_PluginMailAddressFieldEditor orphan;
    EXPECT_TRUE(orphan.resignFirstResponder()) << "an editor without delegate lets go";
}

// A null result means that the field has no editor of its own. The password field, plain line
// edits and a null argument all give it, so callers must expect it.
TEST(PluginTextFields, TheWindowHandsOutEachFieldsOwnEditor)
{
    ComOrvanelKV2R4_PluginNoEmptyTextField noEmpty;
    ComOrvanelKV2R4_PluginMailAddressTextField mail;
    ComOrvanelKV2R4_PluginKeloPasswordTextField password;
    QLineEdit plain;
    QLineEdit secret;
    secret.setEchoMode(QLineEdit::Password);
    EXPECT_EQ(windowWillReturnFieldEditor(&noEmpty), noEmpty.fieldEditor());
    EXPECT_EQ(windowWillReturnFieldEditor(&mail), mail.fieldEditor());
    EXPECT_EQ(windowWillReturnFieldEditor(&password), nullptr);
    EXPECT_EQ(windowWillReturnFieldEditor(&plain), nullptr);
    EXPECT_EQ(windowWillReturnFieldEditor(&secret), nullptr);
    EXPECT_EQ(windowWillReturnFieldEditor(nullptr), nullptr);
    EXPECT_EQ(noEmpty.fieldEditor()->delegate(), &noEmpty);
    EXPECT_TRUE(noEmpty.fieldEditor()->isFieldEditor());
    EXPECT_EQ(password.echoMode(), QLineEdit::Password);
}

} // namespace
