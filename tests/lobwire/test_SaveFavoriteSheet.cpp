// The save-favorite sheet through its real widgets: what it shows when it opens,
// Save with a name or comment the rules refuse (the alert on the sheet, the focus
// back in the field, nothing reported), Save and Cancel, and its picture.

#include "Common/BundleSupport.h"
#include "Lobwire/FavoriteItem.h"
#include "Lobwire/SaveFavoriteWindowController.h"
#include "Lobwire/ui/SaveFavoriteWindow.h"
#include "platform/Alert.h"
#include "platform/TextEncoding.h"
#include "support/TestEnvironment.h"
#include "support/LayoutChecks.h"
#include "support/ScreenTesting.h"

#include <QDir>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

// Drives the save-favorite sheet with clicks and key presses and records what its save callback
// receives. The fixture shows a parent window and gives the controller a factory; open() then
// shows the sheet with a proposed name and comment. A Save the rules accept adds an entry to the
// saved list, while a refused one leaves an alert with the scripted presenter, so the two together
// tell how a click ended. One controller serves several showings within a test, so a new showing
// must not carry over the old texts. The locale helper further down lets a test tell characters,
// locale bytes and stored bytes apart.
struct Saved
{
    QString name, comment;
};

class SaveFavoriteSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.resize(640, 420);
        parent.setWindowTitle(QStringLiteral("Option window"));
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        // Set once for the fixture; the controller calls it when it needs a window, and the test
        // fetches the result through controller.window().
        controller.setWindowFactory([this] { return std::make_unique<SaveFavoriteWindow>(controller); });
    }

    // Can be called again after the sheet has closed. The assertions in here end this helper only,
    // not the calling test.
    void open(const QString &name, const QString &comment)
    {
        controller.showSheet(
            &parent,
            [this](SaveFavoriteWindowController &c) {
                // Copies the texts while the callback runs, since the next showing puts others
                // into the same controller.
                saved.push_back({c.name(), c.comment()});
            },
            name, comment);
        sheet = qobject_cast<SaveFavoriteWindow *>(controller.window());
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    }

    // Goes through key events instead of setText, so the field's formatter and signals act as they
    // do for a user. With an empty text the Backspace alone does the work and leaves the field
    // empty.
    void retype(QLineEdit *field, const QString &text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    // Members are destroyed in reverse order, so the controller goes before the widget its sheet
    // is a child of.
    QWidget parent;
    platform::ScriptedAlertPresenter alerts;
    SaveFavoriteWindowController controller;
    SaveFavoriteWindow *sheet = nullptr;
    std::vector<Saved> saved;
};

TEST_F(SaveFavoriteSheetTest, UsableOnTheSmallAndTheLargeScreen)
{
    for (const QSize size : {testenv::kSmallScreen, testenv::kLargeScreen}) {
        const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(name.toStdString());
        // The option window it opens on stands at the screen's corner.
        QWidget optionWindow;
        // The sheet's place is judged against this window's screen, so the window has to stand
        // there before the sheet opens.
        testenv::showOnScreen(optionWindow, size, QSize(640, 420));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&optionWindow));
        controller.showSheet(
            &optionWindow, [](SaveFavoriteWindowController &) {}, QStringLiteral("Weekly report"),
            QStringLiteral("Duplex, stapled"));
        auto *shown = qobject_cast<SaveFavoriteWindow *>(controller.window());
        ASSERT_TRUE(shown);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        // More than 3 counted controls are asked for, so an almost empty sheet can't pass.
        EXPECT_GT(layoutcheck::expectSheetUsableOnItsWindowsScreen(shown, &optionWindow), 3);
        const QString renders = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/lobwire/renders");
        QDir().mkpath(renders);
        EXPECT_TRUE(shown->grab().save(renders + QStringLiteral("/SaveFavoriteSheet-") + name + ".png"));
        QTest::mouseClick(shown->cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(shown->isVisible());
        // The sheet outlives the window it was on, for the next to show it.
        shown->setParent(nullptr);
    }
}

TEST_F(SaveFavoriteSheetTest, OpensWindowModalOnItsCallerWithTheProposedNameAndComment)
{
    open(QStringLiteral("Weekly report"), QStringLiteral("Duplex, stapled, two copies for the archive"));
    EXPECT_EQ(sheet->window()->windowTitle(), BSLocalizedString(QStringLiteral("Save Favorite")));
    EXPECT_EQ(sheet->parentWidget(), &parent);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->nameTitle()->text(), BSLocalizedString(QStringLiteral("Favorite name")) + QStringLiteral(":"));
    EXPECT_EQ(sheet->commentTitle()->text(), BSLocalizedString(QStringLiteral("Comment")) + QStringLiteral(":"));
    EXPECT_EQ(sheet->okButton()->text(), BSLocalizedString(QStringLiteral("Save")));
    EXPECT_EQ(sheet->cancelButton()->text(), BSLocalizedString(QStringLiteral("Cancel")));
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Weekly report"));
    EXPECT_EQ(sheet->commentField()->text(), QStringLiteral("Duplex, stapled, two copies for the archive"));
    EXPECT_FALSE(sheet->nameField()->placeholderText().isEmpty());
    // Focus arrives through the event loop, so this retries instead of checking once.
    QTRY_VERIFY(sheet->nameField()->hasFocus());

    const QString renders = QStringLiteral(LOBPRESS_BINARY_DIR) + QStringLiteral("/tests/lobwire/renders");
    QDir().mkpath(renders);
    EXPECT_TRUE(sheet->grab().save(renders + QStringLiteral("/SaveFavorite.png")));

    // The next showing takes the default favorite's name: both fields start empty.
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    open(FavoriteItem::defaultFavoriteName(), QStringLiteral("the defaults"));
    EXPECT_EQ(sheet->nameField()->text(), QString());
    // A comment was passed in, yet it is dropped together with the default favorite's name.
    EXPECT_EQ(sheet->commentField()->text(), QString());
    EXPECT_TRUE(saved.empty());
}

TEST_F(SaveFavoriteSheetTest, SaveReportsTheNameAndCommentAsTyped)
{
    open(QStringLiteral("Old"), QString());
    retype(sheet->nameField(), QStringLiteral("Monthly"));
    retype(sheet->commentField(), QStringLiteral("for the board"));
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, QStringLiteral("Monthly"));
    EXPECT_EQ(saved[0].comment, QStringLiteral("for the board"));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(alerts.requests().empty());
}

TEST_F(SaveFavoriteSheetTest, ANameOrCommentTheRulesRefuseKeepsTheSheetOpen)
{
    // The name cases leave the comment empty. The last case has an acceptable name and 256
    // one-byte characters as its comment, so the comment alone is refused. The two reserved names
    // have a message of their own, "Invalid favorite name2".
    const struct
    {
        const char *name;
        QString typedName;
        QString comment; ///< set through the controller: the field's formatter stops typing at the limit
        QString messageKey;
        // Chooses the field that must get the focus back after the alert.
        bool commentInError;
    } cases[] = {
        {"empty name", QString(), QString(), QStringLiteral("Invalid favorite name"), false},
        {"only blanks", QStringLiteral("   "), QString(), QStringLiteral("Invalid favorite name"), false},
        {"a slash", QStringLiteral("a/b"), QString(), QStringLiteral("Invalid favorite name"), false},
        {"a leading period", QStringLiteral(".a"), QString(), QStringLiteral("Invalid favorite name"), false},
        {"the default favorite", FavoriteItem::defaultFavoriteName(), QString(),
         QStringLiteral("Invalid favorite name2"), false},
        {"the current-setting row", FavoriteItem::currentSettingName(), QString(),
         QStringLiteral("Invalid favorite name2"), false},
        {"a comment too long", QStringLiteral("Fine"), QString(256, u'c'), QStringLiteral("Invalid favorite comment"),
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The presenter is shared by all the cases; without this the count of one below would hold
        // for the first case only.
        alerts.clear();
        open(QStringLiteral("Proposed"), QString());
        retype(sheet->nameField(), c.typedName);
        // Set after the name is typed and before Save, so Save sees both.
        if (!c.comment.isEmpty())
            controller.setCommentText(c.comment);
        if (c.commentInError) // the name field would otherwise keep the focus anyway
            sheet->nameField()->setFocus();
        QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
        ASSERT_EQ(alerts.requests().size(), 1u);
        EXPECT_EQ(alerts.requests()[0].informativeText, BSLocalizedString(c.messageKey));
        // The alert must be attached to this sheet and not stand as a window of its own.
        EXPECT_TRUE(alerts.requests()[0].sheet);
        EXPECT_EQ(alerts.requests()[0].window.data(), sheet);
        EXPECT_TRUE(sheet->isVisible());
        QLineEdit *inError = c.commentInError ? sheet->commentField() : sheet->nameField();
        // The focus may come back only after the alert has been handled, hence the retry.
        QTRY_VERIFY(inError->hasFocus());
        EXPECT_TRUE(saved.empty());
        // The refused Save left the sheet open; closing it lets the next case start with a new
        // showing.
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(sheet->isVisible());
    }
    // Looked at once more because the last Cancel came after the check inside the loop.
    EXPECT_TRUE(saved.empty());
}

TEST_F(SaveFavoriteSheetTest, CancelAndEscapeReportNothing)
{
    open(QStringLiteral("Weekly"), QStringLiteral("x"));
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    open(QStringLiteral("Weekly"), QStringLiteral("x"));
    // Sent to the sheet itself and not to its Cancel button, so the key must work without the
    // button having the focus.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(saved.empty());
}

TEST_F(SaveFavoriteSheetTest, TheFieldsStopAtTheirByteLimits)
{
    open(QString(), QString());
    // Each n is one byte, so bytes and characters agree here, and what is typed beyond the limit
    // must be left out.
    QTest::keyClicks(sheet->nameField(), QString(30, u'n'));
    EXPECT_EQ(sheet->nameField()->text(), QString(FavoriteItem::kMaxNameLength, u'n'));
    QTest::keyClicks(sheet->commentField(), QString(FavoriteItem::kMaxCommentLength + 3, u'c'));
    EXPECT_EQ(sheet->commentField()->text().size(), FavoriteItem::kMaxCommentLength);
    // Save accepts a name and a comment of exactly the limit, so the limits themselves are allowed
    // lengths.
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, QString(FavoriteItem::kMaxNameLength, u'n'));
}

/// Types \a count times \a c, one key event each, as a keyboard sends it.
void typeRepeated(QWidget *field, QChar c, int count)
{
    // The key code stays unknown and the character travels as the event's text, so a letter such
    // as é needs no key of its own.
    for (int i = 0; i < count; ++i)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A process in a locale of its own encoding for a while: made with localedef in a
// folder of the test's (the machine need not have it installed).
class ScopedCTypeLocale
{
public:
    // Each early return leaves the locale as it was and m_active false, so the caller must ask
    // isActive() before relying on the encoding.
    ScopedCTypeLocale(const char *source, const char *charmap, const QString &name)
        : m_saved(std::setlocale(LC_CTYPE, nullptr))
    {
        const QString folder = testenv::freshDirectory(QStringLiteral("locales"));
        const QString localedef = testenv::findProgram(QStringLiteral("localedef"));
        if (localedef.isEmpty())
            return;
        QProcess make;
        make.start(localedef, {QStringLiteral("-i"), QString::fromLatin1(source), QStringLiteral("-f"),
                               QString::fromLatin1(charmap), folder + QLatin1Char('/') + name});
        // Covers a program that didn't start, one that took over a minute and one that ended with
        // an error code.
        if (!make.waitForFinished(60000) || make.exitCode() != 0)
            return;
        // LOCPATH has to be set before setlocale, which looks there for the new locale. If the
        // name isn't found, setlocale returns null and changes nothing.
        qputenv("LOCPATH", folder.toLocal8Bit());
        m_active = std::setlocale(LC_CTYPE, name.toLocal8Bit().constData()) != nullptr;
    }
    // Runs however the test ends, a skip or a failed ASSERT included, so the tests after it get
    // the former locale back.
    ~ScopedCTypeLocale()
    {
        std::setlocale(LC_CTYPE, m_saved.c_str());
        qunsetenv("LOCPATH");
    }
    bool isActive() const { return m_active; }

private:
    // A copy, because a later setlocale call may overwrite the string the first one returned.
    std::string m_saved;
    bool m_active = false;
};

// In a locale whose encoding is not the favorite file's, the comment field stops
// typing where the check on Save stops: both count the bytes the file will hold.
TEST_F(SaveFavoriteSheetTest, TheCommentCountsAsItIsStoredWhateverTheLocale)
{
    // Lives until the test ends, so both showings below run in this locale.
    ScopedCTypeLocale latin1("en_US", "ISO-8859-1", QStringLiteral("en_US.ISO-8859-1"));
    // Making the locale is not enough: the platform layer must report it as well. If it still
    // answered UTF-8, the two measures would agree and the test would show nothing.
    if (!latin1.isActive() || platform::defaultCStringEncoding() != platform::TextEncoding::ISOLatin1)
        GTEST_SKIP() << "no ISO-8859-1 locale could be made here";
    ASSERT_EQ(FavoriteItem::commentEncoding(), platform::TextEncoding::UTF8);
    open(QStringLiteral("Accents"), QString());
    // One byte each in the locale, two in the file.
    const QChar accented(0x00E9);
    // Half of these fit, since é is one byte (E9) in ISO-8859-1 but two (C3 A9) in UTF-8. The
    // division rounds down: a limit of 255 bytes would take 127 of them, 254 bytes, as one more
    // would need 256.
    typeRepeated(sheet->commentField(), accented, FavoriteItem::kMaxCommentLength);
    const QString typed = sheet->commentField()->text();
    EXPECT_EQ(typed, QString(FavoriteItem::kMaxCommentLength / 2, accented));
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    // The text the field let through must also pass the check on Save; if the two counted
    // differently, an alert would appear here.
    EXPECT_TRUE(alerts.requests().empty());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].comment, typed);
    // The name keeps its own measure, the locale's, in the field and on Save alike.
    open(QString(), QString());
    typeRepeated(sheet->nameField(), accented, FavoriteItem::kMaxNameLength + 3);
    // By the locale's measure é is one byte, so the name takes the full number of characters, not
    // half as the comment did.
    EXPECT_EQ(sheet->nameField()->text(), QString(FavoriteItem::kMaxNameLength, accented));
    // checkName returns an error or nothing; nothing means the name is accepted.
    EXPECT_FALSE(FavoriteItem::checkName(sheet->nameField()->text()).has_value());
}

TEST(SaveFavoriteSheetInstall, TheSharedSheetGetsItsView)
{
    // Must come before loadWindow, since the shared controller gets its view from what this
    // installs.
    installSaveFavoriteWindow();
    SaveFavoriteWindowController &shared = SaveFavoriteWindowController::sharedInstance();
    EXPECT_EQ(&shared, &SaveFavoriteWindowController::sharedInstance());
    // Loads the window without showing it, so no parent window is needed.
    shared.loadWindow();
    EXPECT_TRUE(qobject_cast<SaveFavoriteWindow *>(shared.window()));
}

} // namespace
