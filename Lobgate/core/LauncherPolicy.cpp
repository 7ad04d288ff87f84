#include "Lobgate/core/LauncherPolicy.h"

namespace lobgate {

VariantPolicy launcherPolicy()
{
    VariantPolicy policy;
    // Its records name their product and may be AppleTalk printers.
    policy.recordsKeepProduct = true;
    policy.recordsMayBeAppleTalk = true;
    // Its settings are per product: one launcher serves every product it ships.
    policy.settingsPerProduct = true;
    policy.resourcesFollowDestinationProduct = true;
    policy.infoEntryPerVersion = true;
    policy.optionWindowTitleNamesSuite = true;
    policy.serverEncoding = kLauncherServerEncoding;
    // Its destinations are found over HTTP only and have no proxy or login.
    policy.proxyAndLoginShown = false;
    policy.offersAppleTalk = false;
    policy.printerListPerProduct = true;
    policy.showsPrinterProduct = true;
    policy.chooserRemembersRow = true;
    policy.chooserRefusesDuplicate = false;
    policy.logsWindowActions = true;
    policy.selectPrinterButtonKey = "select";
    policy.noPrinterListReplyMessageKey = "msgNetworkHasBeenDisconnectedDuringTransfer";
    // Its print-order window shows the newest document first and confirms an empty list.
    policy.printOrderReversed = true;
    policy.printOrderConfirmsEmptyList = true;
    return policy;
}

} // namespace lobgate
