#pragma once
// Where the launcher Lobgate's build of the shared records, services and windows
// differs from the main application's, each difference named once. The shared
// code asks variantPolicy() (Common/BuildVariant) by name instead of asking which
// program it is, so that what a difference covers can be read here in one place.
// The defaults are the main application's; the launcher sets its own values once
// at start (lobgate::launcherPolicy), and tests set a policy with ScopedBuildVariant.

#include "platform/TextEncoding.h"

struct VariantPolicy
{
    // --- Destination records ------------------------------------------------------------

    /// A record keeps its printer's product code: read from the eleventh field of its
    /// text form, taken over from the printer chosen in the HTTP dialog, and two
    /// records of different products are not the same printer.
    bool recordsKeepProduct = false;
    /// A record may be an AppleTalk printer (its type says so, and its popup name is
    /// "zone:printer"); otherwise every record counts as an HTTP destination.
    bool recordsMayBeAppleTalk = false;

    // --- Settings -----------------------------------------------------------------------

    /// The HTTP destination list is the selected product's (its key ends with the
    /// product code): the preferences window and the option window's destination
    /// popup show that list only.
    bool settingsPerProduct = false;
    /// The PPD, panes tree and convert table file names and the device type follow
    /// the product of the current destination instead of the application's entry.
    bool resourcesFollowDestinationProduct = false;
    /// The program's entry in miscellaneous.plist holds one entry per version of it.
    bool infoEntryPerVersion = false;
    /// The option window's title names the suite before the entry's suffix.
    bool optionWindowTitleNamesSuite = false;
    /// The encoding of the texts sent to print servers.
    platform::TextEncoding serverEncoding = platform::TextEncoding::UTF8;

    // --- Destination windows ------------------------------------------------------------

    /// The HTTP dialogs have proxy and login rows (without them no record uses a proxy).
    bool proxyAndLoginShown = true;
    /// The add-destination window looks up AppleTalk printers besides HTTP ones.
    bool offersAppleTalk = true;
    /// A server's printer list is read per product: each name keeps its product code,
    /// which gives the printer its device type; the HTTP dialog refuses a list that
    /// names another product, and the add-destination window tells a server without
    /// a printer list apart from one without a printer it supports, logging the reply.
    bool printerListPerProduct = false;
    /// Lists and captions name each printer's product: the chooser's product and
    /// logical-printer captions (kept as they are for one row outside HTTP mode), an
    /// AppleTalk printer's type column in the add-destination window, and the
    /// preferences window's second line.
    bool showsPrinterProduct = false;
    /// The chooser puts back, and on OK stores, the chosen row of the product's list.
    bool chooserRemembersRow = false;
    /// The chooser's Add refuses a printer of a server that the list holds already.
    bool chooserRefusesDuplicate = true;
    /// Logs the user's clicks in the preferences window and replies nobody waits for.
    bool logsWindowActions = false;
    /// The localized-string key of the HTTP dialog's button that takes the chosen printer.
    const char *selectPrinterButtonKey = "OK";
    /// The localized-string key of the alert when a server gave no printer-list reply.
    const char *noPrinterListReplyMessageKey = "msgHttpCantGetPrinterList";

    // --- Print-order window -------------------------------------------------------------

    /// The table lists the documents in the reverse of the order they were given.
    bool printOrderReversed = false;
    /// OK stays enabled with an emptied list, so that it can be confirmed.
    bool printOrderConfirmsEmptyList = false;
};
