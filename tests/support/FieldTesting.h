#pragma once
// Driving line edits as a user would, for the tests of formatters and fields:
// typing (per code point, as the keyboard sends it), pasting over the selection,
// committing input-method text, tabbing on, and a shown, active window to do it in.
// Pictures of the fields go to the build folder, for a person to look at, once
// their layout has been checked.

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "LayoutChecks.h"
#include "platform/Alert.h"

#include <functional>

#include <gtest/gtest.h>

namespace fieldtest {

/// Types \a text into the focused \a field, one key event per code point.
inline void typeText(QWidget *field, const QString &text)
{
    for (const uint c : text.toUcs4()) {
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, one, Qt::NoModifier);
    }
}

/// Puts \a text on the clipboard and pastes it with the keyboard shortcut.
inline void pasteText(QWidget *field, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

/// Commits \a text as an input method does when a composition ends.
inline void commitInput(QWidget *field, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(field, &event);
}

/// Lets queued work (restored selections, end-of-editing checks) run.
inline void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

/// Clicks \a widget as a hand on a mouse does: the press, then the queued work
/// of the press runs, then the release. QTest::mouseClick sends both at once,
/// which no user can do.
inline void handClick(QWidget *widget)
{
    const QPoint centre = widget->rect().center();
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, centre);
    settle();
    settle();
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, centre);
}

/// Waits, within a bound, until \a condition holds; answers whether it did.
template <class Condition> bool waitFor(Condition condition)
{
    constexpr int kBoundMs = 5000;
    return QTest::qWaitFor(condition, kBoundMs);
}

/// Makes the shown \a window the active one for the widgets too, and answers
/// whether it is. A window shown again after a hide can stay the platform's focus
/// window while the widgets have no active window (the offscreen platform does
/// not report the hide), and then activating it changes nothing: the activation
/// goes to a window of our own first and comes back.
inline bool activate(QWidget *window)
{
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return false;
    if (QApplication::activeWindow() == window)
        return true;
    QWidget elsewhere;
    elsewhere.resize(40, 40);
    elsewhere.show();
    elsewhere.activateWindow();
    if (!waitFor([&elsewhere] { return QApplication::activeWindow() == &elsewhere; }))
        return false;
    elsewhere.hide();
    window->activateWindow();
    return waitFor([window] { return QApplication::activeWindow() == window; });
}

/// A dialog with a field under test, a second field and Cancel (which rejects),
/// for what ends a window while a field refuses to end its editing: Cancel
/// clicked by hand, the close button, Escape.
class CancelDialog
{
public:
    explicit CancelDialog(QLineEdit *field) : m_field(field)
    {
        auto *layout = new QVBoxLayout(&m_dialog);
        field->setParent(&m_dialog);
        layout->addWidget(field);
        m_next = new QLineEdit(&m_dialog);
        layout->addWidget(m_next);
        m_cancel = new QPushButton(QStringLiteral("Cancel"), &m_dialog);
        layout->addWidget(m_cancel);
        QObject::connect(m_cancel, &QPushButton::clicked, &m_dialog, &QDialog::reject);
    }

    /// Shows the dialog, active, with the focus in the field; false when the
    /// platform would not.
    bool showWithFocusInField()
    {
        m_dialog.show();
        m_dialog.activateWindow();
        if (!QTest::qWaitForWindowActive(&m_dialog))
            return false;
        m_field->setFocus(Qt::TabFocusReason);
        return m_field->hasFocus();
    }

    /// The three ways out, by name: "Cancel clicked by hand", "the close button", "Escape".
    static QStringList waysOut()
    {
        return {QStringLiteral("Cancel clicked by hand"), QStringLiteral("the close button"), QStringLiteral("Escape")};
    }
    void leaveBy(const QString &way)
    {
        if (way == waysOut().at(0))
            handClick(m_cancel);
        else if (way == waysOut().at(1))
            m_dialog.close();
        else
            QTest::keyClick(m_field, Qt::Key_Escape);
        settle();
        settle();
    }

    QDialog *dialog() { return &m_dialog; }
    QLineEdit *next() { return m_next; }
    QPushButton *cancel() { return m_cancel; }

private:
    QDialog m_dialog;
    QLineEdit *m_field;
    QLineEdit *m_next = nullptr;
    QPushButton *m_cancel = nullptr;
};

/// For each way out of a CancelDialog around a new field from \a make, the focus in
/// it (and \a prepare run on it, when given): the dialog closes, rejected, with no
/// alert of the field's.
inline void expectEveryWayOutCloses(const std::function<QLineEdit *()> &make,
                                    const std::function<void(QLineEdit *)> &prepare = {})
{
    for (const QString &way : CancelDialog::waysOut()) {
        SCOPED_TRACE(way.toStdString());
        platform::ScriptedAlertPresenter alerts;
        QLineEdit *field = make();
        CancelDialog window(field);
        ASSERT_TRUE(window.showWithFocusInField());
        if (prepare)
            prepare(field);
        window.leaveBy(way);
        EXPECT_TRUE(alerts.requests().empty());
        EXPECT_FALSE(window.dialog()->isVisible());
        EXPECT_EQ(window.dialog()->result(), QDialog::Rejected);
    }
}

/// A shown, active window with a vertical layout; fields are added to it.
class Window
{
public:
    Window()
    {
        m_window.setLayout(new QVBoxLayout);
        m_window.resize(360, 40);
    }

    template <class W> W *add(W *widget)
    {
        m_window.layout()->addWidget(widget);
        return widget;
    }

    /// Shows and activates the window; false when the platform would not.
    bool show()
    {
        m_window.show();
        m_window.activateWindow();
        return QTest::qWaitForWindowActive(&m_window);
    }

    QWidget *widget() { return &m_window; }

    /// Saves the window's picture as <build>/test-pictures/<name>.png, after
    /// checking what the picture is for: every field and label has room, lies
    /// inside the window and covers none of the others.
    void savePicture(const QString &name)
    {
        layoutcheck::expectCleanLayout(&m_window, layoutcheck::shownChildren(&m_window));
        const QString dir = QStringLiteral(LOBPRESS_BINARY_DIR "/test-pictures");
        QDir().mkpath(dir);
        const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        const QPixmap picture = m_window.grab();
        EXPECT_FALSE(picture.isNull());
        EXPECT_TRUE(picture.save(path)) << path.toStdString();
    }

private:
    QWidget m_window;
};

} // namespace fieldtest
