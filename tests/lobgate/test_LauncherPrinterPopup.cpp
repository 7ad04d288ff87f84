// The launcher's printer popup as a user meets it, under the offscreen platform:
// the real launcher (its wiring, window and destination chooser sheet) with two
// saved destinations of its first product. Whatever way the user chooses (a pick in
// the popup, a row chosen in the chooser and OK, the chooser cancelled), the popup
// names the destination Next then hands to the product in the hand-off file.

#include "Common/AppPreference.h"
#include "Lobgate/core/LauncherDefaults.h"
#include "Lobgate/core/LobgateController.h"
#include "Lobgate/ui/LobgateWindow.h"
#include "Lobgate/ui/LobgateWiring.h"
#include "LobgateTestSupport.h"
#include "Lobwire/ChooserSheetConroller.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace lobgatetest;

namespace {

constexpr int kBoundMs = 20000;
const QString kCode = QStringLiteral("00001");
const QString kAlpha = QStringLiteral("Alpha");
const QString kBeta = QStringLiteral("Beta");

} // namespace

TEST(LauncherPrinterPopupTest, ThePopupNamesWhatNextHandsOver)
{
    LauncherScope scope(QStringLiteral(LOBGATE_BUNDLE_DIR));
    AppPreference::sharedInstance().saveDestinationInfoList(
        {httpDestination(kAlpha, QStringLiteral("127.0.0.1:8631"), kCode, QStringLiteral("AlphaPrinter")),
         httpDestination(kBeta, QStringLiteral("127.0.0.1:8632"), kCode, QStringLiteral("BetaPrinter"))},
        lobgate::destinationsHttpKey(kCode));
    platform::UserDefaults::standard().setObject(lobgate::destinationsHttpIndexKey(kCode), 0);

    lobgate::LobgateApplication launcher = lobgate::makeLobgate();
    lobgate::LobgateController &controller = *launcher.controller;
    LobgateWindow &window = *launcher.window;
    const QString handOffFolder = testenv::freshDirectory(QStringLiteral("popup-handoff"));
    controller.setHandOff(lobgate::PrinterListHandOff(handOffFolder));
    QStringList scripts;
    controller.setScriptRunner([&scripts](const QString &text) {
        scripts.append(text);
        return lobgate::ScriptOutcome{true, QString()};
    });
    controller.setTerminate([] {});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(controller.selectedProductCode(), kCode);

    // The destination's name in the hand-off file Next writes (its last field).
    const auto nextHandsOver = [&]() -> QString {
        if (!window.nextButton()->isEnabled())
            return QString();
        QTest::mouseClick(window.nextButton(), Qt::LeftButton);
        return handedOverDestinationName(scripts.value(scripts.size() - 1));
    };
    const auto pickInPopup = [&window](const QString &title) {
        const int index = window.printerPopup()->findText(title);
        ASSERT_GE(index, 0);
        window.printerPopup()->setCurrentIndex(index);
        emit window.printerPopup()->activated(index);
    };
    const auto inChooser = [&window](int row, const char *button) {
        QTest::mouseClick(window.settingButton(), Qt::LeftButton);
        auto *chooser = qobject_cast<QDialog *>(ChooserSheetConroller::sharedInstance().window());
        ASSERT_NE(chooser, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([chooser] { return chooser->isVisible(); }, kBoundMs));
        ChooserSheetConroller::sharedInstance().setSelectedRows(ChooserSheetConroller::Table::DstList, {row});
        QTest::mouseClick(chooser->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([chooser] { return !chooser->isVisible(); }, kBoundMs));
    };

    EXPECT_EQ(window.printerPopup()->currentText(), kAlpha);
    EXPECT_EQ(nextHandsOver(), kAlpha);
    const struct
    {
        const char *name;
        std::function<void()> act;
        QString shows;
    } steps[] = {
        {"Beta picked in the popup", [&] { pickInPopup(kBeta); }, kBeta},
        {"Alpha chosen in the chooser, OK", [&] { inChooser(0, "_okButton"); }, kAlpha},
        {"Beta chosen in the chooser, Cancel", [&] { inChooser(1, "_cancelButton"); }, kAlpha},
        {"Beta chosen in the chooser, OK", [&] { inChooser(1, "_okButton"); }, kBeta},
        {"Beta picked again in the popup", [&] { pickInPopup(kBeta); }, kBeta},
        {"Alpha picked in the popup", [&] { pickInPopup(kAlpha); }, kAlpha},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(window.printerPopup()->currentText(), step.shows);
        EXPECT_EQ(nextHandsOver(), step.shows);
        // The chooser opens next time on the row the popup names.
        EXPECT_EQ(lobgate::selectedDstListIndex(kCode), window.printerPopup()->currentIndex());
    }
}
