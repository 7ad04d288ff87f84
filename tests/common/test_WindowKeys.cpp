// The keyboard habits of a plain-widget window, driven with QTest key events on real
// widgets: Return and Enter reach the default button from any control that does
// not use the key itself (a focused button included), Escape the cancel button (or the close), Ctrl+W the
// close, and Ctrl+Tab / Ctrl+PgDown / Ctrl+PgUp / Ctrl+Shift+Tab turn the tabs.

#include "Common/ui/WindowKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window with the controls the key cases need. Instead of acting, the buttons and the close
// callback add their names to pressed, so a test can compare what a key set off, in order; a key
// handled twice would show up as two entries. The controls are created by the member initialisers,
// before the constructor body uses them, and belong to widget once the layout has taken them.
struct Window
{
    explicit Window(bool withCancel = true)
    {
        auto *layout = new QVBoxLayout(&widget);
        for (QWidget *control : std::initializer_list<QWidget *>{edit, check, text, tabs, other, cancel, ok})
            layout->addWidget(control);
        // Comes after the layout has given the button its parent; showing a parentless button
        // would open it as a window of its own. A button hidden here stays hidden when the parent
        // shows, while installWindowKeys still receives it. Escape therefore has to pass over a
        // hidden cancel button and close instead.
        cancel->setVisible(withCancel);
        for (const char *title : {"Page", "Sheets", "Layout"})
            tabs->addTab(new QLineEdit, QString::fromLatin1(title));
        QObject::connect(ok, &QPushButton::clicked, [this] { pressed << "ok"; });
        QObject::connect(cancel, &QPushButton::clicked, [this] { pressed << "cancel"; });
        QObject::connect(other, &QPushButton::clicked, [this] { pressed << "other"; });
        installWindowKeys(&widget, {ok, cancel, [this] { pressed << "close"; }, tabs});
        widget.show();
        // Keyboard focus needs an active window, so the tests' setFocus calls rely on this wait.
        // It is an EXPECT because the fatal ASSERT form cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&widget));
    }

    QWidget widget;
    QLineEdit *edit = new QLineEdit;
    QCheckBox *check = new QCheckBox(QStringLiteral("Same settings"));
    QPlainTextEdit *text = new QPlainTextEdit;
    QTabWidget *tabs = new QTabWidget;
    QPushButton *other = new QPushButton(QStringLiteral("Print order"));
    QPushButton *cancel = new QPushButton(QStringLiteral("Cancel"));
    QPushButton *ok = new QPushButton(QStringLiteral("Print"));
    QStringList pressed;
};

} // namespace

TEST(WindowKeys, ReturnEscapeAndCtrlWReachTheirButtonsFromTheFocusedControl)
{
    struct Case
    {
        const char *name;
        const char *focus; ///< object to focus: "edit", "check", "text", "other", "ok"
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool okEnabled;
        bool withCancel;
        QStringList pressed;
    };
    // An empty pressed list means the key must set off nothing. With ok disabled, the result
    // depends on the focus: Return in the text field does nothing, but on the focused "other"
    // button it presses that button.
    const Case cases[] = {
        {"Return in a text field", "edit", Qt::Key_Return, Qt::NoModifier, true, true, {"ok"}},
        {"Enter of the keypad", "check", Qt::Key_Enter, Qt::KeypadModifier, true, true, {"ok"}},
        {"a disabled default button", "edit", Qt::Key_Return, Qt::NoModifier, false, true, {}},
        {"a text editor keeps Return", "text", Qt::Key_Return, Qt::NoModifier, true, true, {}},
        // The button drawn as the default is the one Return presses, wherever the
        // focus was left; Space presses the focused button.
        {"a focused button leaves Return to the default", "other", Qt::Key_Return, Qt::NoModifier, true, true, {"ok"}},
        {"Space presses the focused button", "other", Qt::Key_Space, Qt::NoModifier, true, true, {"other"}},
        {"without a usable default a focused button takes Return",
         "other",
         Qt::Key_Return,
         Qt::NoModifier,
         false,
         true,
         {"other"}},
        {"Shift+Return is no default", "edit", Qt::Key_Return, Qt::ShiftModifier, true, true, {}},
        {"Escape", "edit", Qt::Key_Escape, Qt::NoModifier, true, true, {"cancel"}},
        {"Escape without a cancel closes", "check", Qt::Key_Escape, Qt::NoModifier, true, false, {"close"}},
        {"Ctrl+W", "edit", Qt::Key_W, Qt::ControlModifier, true, true, {"close"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Window window(c.withCancel);
        window.ok->setEnabled(c.okEnabled);
        const QMap<QString, QWidget *> controls{{"edit", window.edit},
                                                {"check", window.check},
                                                {"text", window.text},
                                                {"other", window.other},
                                                {"ok", window.ok}};
        QWidget *focus = controls.value(QString::fromLatin1(c.focus));
        focus->setFocus();
        // Stops here if the control did not get the focus, since the key would then test another
        // situation than the case names.
        ASSERT_TRUE(focus->hasFocus());
        // Sends press and release; a button under Space clicks at the release.
        QTest::keyClick(focus, c.key, c.modifiers);
        EXPECT_EQ(window.pressed, c.pressed);
        // Nothing in this test calls setDefault, so the mark comes from installWindowKeys. It must
        // stay on ok even while "other" has the focus or ok is disabled.
        EXPECT_TRUE(window.ok->isDefault());
    }
}

TEST(WindowKeys, CtrlTabAndCtrlPageKeysTurnTheTabsFromAnyControl)
{
    Window window;
    window.tabs->setTabEnabled(1, false); // passed over
    window.edit->setFocus();
    // The steps build on each other: index is the current tab after the step, starting from 0.
    // With tab 1 disabled, going forward runs 0, 2, 0 and going back also jumps between 0 and 2,
    // wrapping at either end. Inserting or removing a step shifts what the later ones must expect.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int index;
    } steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 2},
        {Qt::Key_Tab, Qt::ControlModifier, 0}, // round again
        {Qt::Key_PageUp, Qt::ControlModifier, 2},
        {Qt::Key_PageDown, Qt::ControlModifier, 0},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
        // Shift+Tab as some platforms deliver it: Tab with Shift.
        {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, 0},
        {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, 2},
    };
    for (const auto &step : steps) {
        // The focus widget is asked for anew at each step, because turning a page can move the
        // focus; the keys have to work from wherever it lands.
        QTest::keyClick(QApplication::focusWidget(), step.key, step.modifiers);
        EXPECT_EQ(window.tabs->currentIndex(), step.index)
            << QKeySequence(step.key | step.modifiers).toString().toStdString();
    }
    // Turning tabs must not reach a button or the close callback as well.
    EXPECT_TRUE(window.pressed.isEmpty());
}
