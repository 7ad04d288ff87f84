// The save-favorite sheet through its real widgets: what it shows when it opens,
// Save with a name or comment the rules refuse (the alert on the sheet, the focus
// back in the field, nothing reported), Save and Cancel, and its picture.

#include "Common/BundleSupport.h"
#include "Lobwire/FavoriteItem.h"
#include "Lobwire/SaveFavoriteWindowController.h"
#include "Lobwire/ui/SaveFavoriteWindow.h"
#include "platform/Alert.h"
#include "support/LayoutChecks.h"
#include "support/ScreenTesting.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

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
        controller.setWindowFactory([this] { return std::make_unique<SaveFavoriteWindow>(controller); });
    }

    void open(const QString &name, const QString &comment)
    {
        controller.showSheet(
            &parent,
            [this](SaveFavoriteWindowController &c) {
                saved.push_back({c.name(), c.comment()});
            },
            name, comment);
        sheet = qobject_cast<SaveFavoriteWindow *>(controller.window());
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    }

    void retype(QLineEdit *field, const QString &text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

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
        testenv::showOnScreen(optionWindow, size, QSize(640, 420));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&optionWindow));
        controller.showSheet(
            &optionWindow, [](SaveFavoriteWindowController &) {}, QStringLiteral("Weekly report"),
            QStringLiteral("Duplex, stapled"));
        auto *shown = qobject_cast<SaveFavoriteWindow *>(controller.window());
        ASSERT_TRUE(shown);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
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
    QTRY_VERIFY(sheet->nameField()->hasFocus());

    const QString renders = QStringLiteral(LOBPRESS_BINARY_DIR) + QStringLiteral("/tests/lobwire/renders");
    QDir().mkpath(renders);
    EXPECT_TRUE(sheet->grab().save(renders + QStringLiteral("/SaveFavorite.png")));

    // The next showing takes the default favorite's name: both fields start empty.
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    open(FavoriteItem::defaultFavoriteName(), QStringLiteral("the defaults"));
    EXPECT_EQ(sheet->nameField()->text(), QString());
    EXPECT_EQ(sheet->commentField()->text(), QString());
    EXPECT_TRUE(saved.empty());
}

TEST_F(SaveFavoriteSheetTest, SaveReportsTheNameAndCommentAsTyped)
{
    open(QStringLiteral("Old"), QString());
    retype(sheet->nameField(), QStringLiteral("Monthly"));
    retype(sheet->commentField(), QStringLiteral("for the board"));
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, QStringLiteral("Monthly"));
    EXPECT_EQ(saved[0].comment, QStringLiteral("for the board"));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(alerts.requests().empty());
}

TEST_F(SaveFavoriteSheetTest, ANameOrCommentTheRulesRefuseKeepsTheSheetOpen)
{
    const struct
    {
        const char *name;
        QString typedName;
        QString comment; ///< set through the controller: the field's formatter stops typing at the limit
        QString messageKey;
        bool commentInError;
    } cases[] = {
        {"empty name", QString(), QString(), QStringLiteral("Invalid favorite name"), false},
        {"only blanks", QStringLiteral("   "), QString(), QStringLiteral("Invalid favorite name"), false},
        {"a slash", QStringLiteral("a/b"), QString(), QStringLiteral("Invalid favorite name"), false},
        {"a leading period", QStringLiteral(".a"), QString(), QStringLiteral("Invalid favorite name"), false},
        {"the default favorite", FavoriteItem::defaultFavoriteName(), QString(),
         QStringLiteral("Invalid favorite name2"), false},
        {"a comment too long", QStringLiteral("Fine"), QString(256, u'c'), QStringLiteral("Invalid favorite comment"),
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        open(QStringLiteral("Proposed"), QString());
        retype(sheet->nameField(), c.typedName);
        if (!c.comment.isEmpty())
            controller.setCommentText(c.comment);
        if (c.commentInError) // the name field would otherwise keep the focus anyway
            sheet->nameField()->setFocus();
        QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
        ASSERT_EQ(alerts.requests().size(), 1u);
        EXPECT_EQ(alerts.requests()[0].informativeText, BSLocalizedString(c.messageKey));
        EXPECT_TRUE(alerts.requests()[0].sheet);
        EXPECT_EQ(alerts.requests()[0].window.data(), sheet);
        EXPECT_TRUE(sheet->isVisible());
        QLineEdit *inError = c.commentInError ? sheet->commentField() : sheet->nameField();
        QTRY_VERIFY(inError->hasFocus());
        EXPECT_TRUE(saved.empty());
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(sheet->isVisible());
    }
    EXPECT_TRUE(saved.empty());
}

TEST_F(SaveFavoriteSheetTest, CancelAndEscapeReportNothing)
{
    open(QStringLiteral("Weekly"), QStringLiteral("x"));
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    open(QStringLiteral("Weekly"), QStringLiteral("x"));
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(saved.empty());
}

TEST_F(SaveFavoriteSheetTest, TheFieldsStopAtTheirByteLimits)
{
    open(QString(), QString());
    QTest::keyClicks(sheet->nameField(), QString(30, u'n'));
    EXPECT_EQ(sheet->nameField()->text(), QString(FavoriteItem::kMaxNameLength, u'n'));
    QTest::keyClicks(sheet->commentField(), QString(FavoriteItem::kMaxCommentLength + 3, u'c'));
    EXPECT_EQ(sheet->commentField()->text().size(), FavoriteItem::kMaxCommentLength);
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, QString(FavoriteItem::kMaxNameLength, u'n'));
}

TEST(SaveFavoriteSheetInstall, TheSharedSheetGetsItsView)
{
    installSaveFavoriteWindow();
    SaveFavoriteWindowController &shared = SaveFavoriteWindowController::sharedInstance();
    EXPECT_EQ(&shared, &SaveFavoriteWindowController::sharedInstance());
    shared.loadWindow();
    EXPECT_TRUE(qobject_cast<SaveFavoriteWindow *>(shared.window()));
}

} // namespace
