// The launcher's build of the preferences window: the selected product's HTTP list
// only, each row's name on two lines, the second the product's name.

#include "Common/AppPreference.h"
#include "Common/IotTypes.h"
#include "Lobwire/PreferenceWinController.h"
#include "LobgateTestSupport.h"

#include <gtest/gtest.h>

using namespace lobgatetest;

TEST(LauncherPreferenceWinTest, TheSelectedProductsListWithTwoLineNames)
{
    LauncherScope scope(QStringLiteral(LOBGATE_BUNDLE_DIR), [] { return QStringLiteral("00001"); });
    const auto destination = [](const QString &name, const QString &object) {
        DestinationInfoPtr info = DestinationInfo::create();
        info->setNbpType(DestinationInfo::kHttpType);
        info->setHttpDestinationName(name);
        info->setNbpZone(QStringLiteral("127.0.0.1:8631"));
        info->setNbpObject(object);
        info->setNbpProduct(QStringLiteral("00001"));
        return info;
    };
    const DestinationInfoPtr own = destination(QStringLiteral("Press room"), QStringLiteral("LobpressPrinter"));
    AppPreference::sharedInstance().saveDestinationInfoList({own}, QStringLiteral("destinations_http00001"));
    AppPreference::sharedInstance().saveDestinationInfoList({destination(QStringLiteral("Other"), QStringLiteral("X"))},
                                                            QStringLiteral("destinations_http00002"));
    AppPreference::sharedInstance().saveDestinationInfoList({destination(QStringLiteral("Main"), QStringLiteral("Y"))},
                                                            AppPreference::kDestinationsHttpKey);

    PreferenceWinController controller;
    controller.showWindow();
    const auto &rows = controller.windowState().destinations;
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.front().name, QStringLiteral("Press room (127.0.0.1:8631)\n") + lobsuite::iotName(*own));
}
