// The pop-up button: pressing shows its menu just below its lower left corner and
// holds the button down until the menu closes; the chosen item runs. Real widgets
// on the offscreen platform.

#include "Lobpress/window/ui/ButtonWithPopUpMenu.h"

#include <QDir>
#include <QHBoxLayout>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The build folder macro must expand to a string literal, because it is joined to the rest of the
// path at compile time.
const QString kRenders = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/window/renders");

class PopUpButtonTest : public ::testing::Test
{
protected:
    // The window must be exposed before a test starts, since the menu's place is compared in
    // global coordinates. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        auto *layout = new QHBoxLayout(&window);
        button = new ButtonWithPopUpMenu(QStringLiteral("Save Settings etc"), &window);
        layout->addWidget(button);
        menu = new QMenu(button);
        saveFavorite = menu->addAction(QStringLiteral("Save Favorite..."));
        saveDroplet = menu->addAction(QStringLiteral("Save as Droplet..."));
        button->setMenu(menu);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The window owns the button, and the button owns the menu and its actions, so the raw
    // pointers below need no deletion.
    QWidget window;
    ButtonWithPopUpMenu *button = nullptr;
    QMenu *menu = nullptr;
    QAction *saveFavorite = nullptr;
    QAction *saveDroplet = nullptr;
};

TEST_F(PopUpButtonTest, PressingShowsTheMenuAtTheLowerLeftCornerAndTheChosenItemRuns)
{
    QSignalSpy chosen(saveDroplet, &QAction::triggered);
    // Only a press is sent, with no release. The call has to return while the menu is open, so the
    // menu may not block in a loop of its own.
    QTest::mousePress(button, Qt::LeftButton);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(button->isDown()) << "held down while the menu is open";
    // The offset is added in the button's own coordinates, before the sum is mapped to the screen.
    EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height()) + ButtonWithPopUpMenu::kMenuOffset));

    ASSERT_TRUE(QDir().mkpath(kRenders));
    EXPECT_TRUE(window.grab().save(kRenders + QStringLiteral("/ButtonWithPopUpMenu.png")));
    EXPECT_TRUE(menu->grab().save(kRenders + QStringLiteral("/ButtonWithPopUpMenu-menu.png")));

    // The action's rectangle is in the menu's coordinates, which is why the click goes to the menu
    // and not to the window.
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(saveDroplet).center());
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(button->isDown());
}

TEST_F(PopUpButtonTest, ClosingTheMenuWithoutAChoiceRunsNothingAndLetsTheButtonUp)
{
    QSignalSpy favorite(saveFavorite, &QAction::triggered);
    QSignalSpy droplet(saveDroplet, &QAction::triggered);
    // The second round shows that closing with Escape leaves the button able to open its menu
    // again.
    for (int round = 0; round < 2; ++round) { // the button comes up each time
        QTest::mousePress(button, Qt::LeftButton);
        ASSERT_TRUE(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_Escape);
        EXPECT_FALSE(menu->isVisible());
        EXPECT_FALSE(button->isDown());
    }
    EXPECT_EQ(favorite.count() + droplet.count(), 0);
}

TEST_F(PopUpButtonTest, WithoutAMenuItIsAPlainButton)
{
    // With no menu set, a full press and release must give one ordinary click signal.
    button->setMenu(nullptr);
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(menu->isVisible());
}

} // namespace
