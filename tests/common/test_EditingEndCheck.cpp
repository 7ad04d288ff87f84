#include "Common/ui/EditingEndCheck.h"

#include "FieldTesting.h"
#include "platform/Alert.h"

#include "platform/widgets/MessageBoxPresenter.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using fieldtest::settle;
using fieldtest::typeText;

const QString kRefused = QStringLiteral("bad");

// A check that refuses the text "bad", as a formatter refuses a short text.
EditingEndCheck *refuseBad(QLineEdit *field)
{
    return new EditingEndCheck(field, [field]() -> std::optional<EditingRefusal> {
        if (field->text() == kRefused)
            return EditingRefusal{QStringLiteral("Not that."), false};
        return std::nullopt;
    });
}

struct Fixture
{
    platform::ScriptedAlertPresenter alerts;
    fieldtest::Window window;
    QLineEdit *field = window.add(new QLineEdit(QStringLiteral("good")));
    QLineEdit *next = window.add(new QLineEdit);
    EditingEndCheck *check = refuseBad(field);

    bool startEditing()
    {
        if (!window.show())
            return false;
        field->setFocus(Qt::TabFocusReason);
        field->selectAll();
        typeText(field, kRefused);
        return field->hasFocus();
    }
};

TEST(EditingEndCheck, ARefusedTextKeepsTheFocusWithOneAlert)
{
    Fixture f;
    ASSERT_TRUE(f.startEditing());
    QTest::keyClick(f.field, Qt::Key_Tab);
    settle();
    ASSERT_EQ(f.alerts.requests().size(), 1u);
    EXPECT_EQ(f.alerts.requests().front().informativeText, QStringLiteral("Not that."));
    EXPECT_TRUE(f.alerts.requests().front().sheet);
    EXPECT_EQ(f.alerts.requests().front().window, f.window.widget());
    EXPECT_TRUE(f.field->hasFocus());
    EXPECT_EQ(f.field->text(), kRefused) << "the user's text stays to be corrected";
    f.field->setText(QStringLiteral("better"));
    QTest::keyClick(f.field, Qt::Key_Tab);
    settle();
    EXPECT_TRUE(f.next->hasFocus());
    EXPECT_EQ(f.alerts.requests().size(), 1u);
}

// The alert itself takes the focus (a real sheet does): that is no new end of
// editing, for this field or for the one the focus went to.
TEST(EditingEndCheck, FocusMovedByTheAlertStartsNoSecondAlert)
{
    Fixture f;
    ASSERT_TRUE(f.startEditing());
    f.alerts.onAlert = [&](const platform::AlertRequest &) {
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(f.field, &out);
        f.next->setFocus(Qt::OtherFocusReason);
        QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(f.field, &in);
    };
    QTest::keyClick(f.field, Qt::Key_Tab);
    for (int i = 0; i < 5; ++i)
        settle();
    EXPECT_EQ(f.alerts.requests().size(), 1u);
    EXPECT_TRUE(f.field->hasFocus());
}

// Two fields that both refuse their text must not hand the focus and the alert
// back and forth.
TEST(EditingEndCheck, TwoRefusingFieldsDoNotPingPong)
{
    Fixture f;
    refuseBad(f.next);
    f.next->setText(kRefused);
    ASSERT_TRUE(f.startEditing());
    QTest::keyClick(f.field, Qt::Key_Tab);
    for (int i = 0; i < 5; ++i)
        settle();
    EXPECT_EQ(f.alerts.requests().size(), 1u);
    EXPECT_TRUE(f.field->hasFocus());
}

// Leaving the window ends editing once: one alert, and the field goes back to
// the text it had when editing began; coming back starts no alert.
TEST(EditingEndCheck, LeavingTheWindowEndsOnceWithTheLastGoodText)
{
    Fixture f;
    ASSERT_TRUE(f.startEditing());
    QSignalSpy ended(f.check, &EditingEndCheck::editingEnded);
    fieldtest::Window other;
    other.add(new QLineEdit);
    ASSERT_TRUE(other.show());
    for (int i = 0; i < 3; ++i)
        settle();
    ASSERT_EQ(f.alerts.requests().size(), 1u);
    EXPECT_EQ(f.field->text(), QStringLiteral("good"));
    EXPECT_EQ(ended.count(), 1);

    f.window.widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.widget()));
    other.widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(other.widget()));
    settle();
    EXPECT_EQ(f.alerts.requests().size(), 1u);
}

// With the programs' own presenter: a real message box, modal to the field's
// window only, takes the focus while it shows; answering it once is enough.
TEST(EditingEndCheck, ARealSheetOnTheFieldsWindowShowsOnce)
{
    Fixture f;
    platform::MessageBoxPresenter boxes;
    platform::setAlertPresenter(&boxes);
    int shown = 0;
    QWidget *boxWindow = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    QPointer<QMessageBox> seen;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == seen || !box->isVisible())
            return;
        seen = box;
        ++shown;
        boxWindow = box->parentWidget();
        modality = box->windowModality();
        box->defaultButton()->click();
    });
    answer.start(0);
    ASSERT_TRUE(f.startEditing());
    QTest::keyClick(f.field, Qt::Key_Tab);
    ASSERT_TRUE(fieldtest::waitFor([&] { return shown == 1 && !QApplication::activeModalWidget(); }));
    // The window manager activates the window again when its sheet goes; the
    // offscreen platform leaves that to us.
    f.window.widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.widget()));
    for (int i = 0; i < 5; ++i)
        settle();
    answer.stop();
    platform::setAlertPresenter(&f.alerts);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(boxWindow, f.window.widget());
    EXPECT_EQ(modality, Qt::WindowModal);
    EXPECT_TRUE(f.field->hasFocus());
}

TEST(EditingEndCheck, NoCheckWhenTheWindowIsHiddenOrAPopupOpens)
{
    Fixture f;
    ASSERT_TRUE(f.startEditing());
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(f.field, &popup);
    settle();
    EXPECT_TRUE(f.alerts.requests().empty()) << "a context menu is no end of editing";

    f.window.widget()->hide();
    settle();
    EXPECT_TRUE(f.alerts.requests().empty());
    EXPECT_TRUE(f.check->shouldEndEditing()) << "a hidden field may always end";
    EXPECT_EQ(f.field->text(), kRefused);
}

TEST(EditingEndCheck, EditingBeginsOnlyWhenTheFocusComesFromElsewhere)
{
    Fixture f;
    QSignalSpy began(f.check, &EditingEndCheck::editingBegan);
    ASSERT_TRUE(f.startEditing());
    EXPECT_EQ(began.count(), 1);
    QTest::keyClick(f.field, Qt::Key_Tab); // refused: the focus comes back
    settle();
    EXPECT_EQ(began.count(), 1);
    EXPECT_EQ(f.check->lastGoodText(), QStringLiteral("good"));
}

// Cancel, the close button and Escape close the window whatever the field holds:
// the check is for leaving the field to work elsewhere in the window. A hand's
// click (press, the press's queued work, release) is checked after its release.
TEST(EditingEndCheck, CancelCloseAndEscapeCloseTheWindowWithoutTheCheck)
{
    fieldtest::expectEveryWayOutCloses(
        [] {
            auto *field = new QLineEdit(QStringLiteral("good"));
            refuseBad(field);
            return field;
        },
        [](QLineEdit *field) {
            field->selectAll();
            typeText(field, kRefused);
        });
}

TEST(EditingEndCheck, AHandClickOnAnotherFieldChecksAfterTheRelease)
{
    platform::ScriptedAlertPresenter alerts;
    auto *field = new QLineEdit(QStringLiteral("good"));
    fieldtest::CancelDialog window(field);
    refuseBad(field);
    ASSERT_TRUE(window.showWithFocusInField());
    field->selectAll();
    typeText(field, kRefused);
    QLineEdit *next = window.next();
    const QPoint centre = next->rect().center();
    QTest::mousePress(next, Qt::LeftButton, Qt::NoModifier, centre);
    settle();
    settle();
    EXPECT_TRUE(alerts.requests().empty()) << "no check while the button is held";
    QTest::mouseRelease(next, Qt::LeftButton, Qt::NoModifier, centre);
    settle();
    settle();
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_TRUE(window.dialog()->isVisible());

    // An instant click on the other field is checked just the same.
    QTest::mouseClick(next, Qt::LeftButton, Qt::NoModifier, centre);
    settle();
    settle();
    EXPECT_EQ(alerts.requests().size(), 2u);
    EXPECT_TRUE(field->hasFocus());
}

} // namespace
