/*
 * Composes the AppleScript source of a droplet from the saved settings. dropletScript() first
 * obtains the two parts that can fail, the option text and the application's classic path, and
 * gives up with a log entry if one is missing, so no half-written script is returned. It then
 * writes the handler line by line through addLine(), with the profile, destination and options
 * passed through quoted() and the switch terms added at the end of the "drop files" command.
 */
#include "Lobpress/window/DropletScript.h"

#include "Common/TextUtilities.h"
#include "Lobpress/options/PrintOptionConverter.h"
#include "platform/Plist.h"
#include "platform/SystemLog.h"

#include <QStringList>

namespace lobpress::window {

namespace {

constexpr QChar kLineEnd = u'\r';
constexpr QChar kIndent = u'\t';
constexpr QChar kQuote = u'"';

/// The droplet's own variable that holds the dropped items: aliases made from them
/// in a bundle droplet, the list as it arrived in an older one.
const QString kAliasListName = QStringLiteral("thisItemList");
// Has to match the parameter in the "on open" line, just as the name above has to match the lines
// that build the alias list. A change in one place alone would leave the script using an undefined
// variable.
const QString kArrivedListName = QStringLiteral("theList");

/// The droplet names no tab of the option window: it always opens on the first.
constexpr int kCurrentTab = 0;

const QString kFirstTermJoin = QStringLiteral(" with ");
const QString kMiddleTermJoin = QStringLiteral(" , ");
const QString kLastTermJoin = QStringLiteral(" and ");

/// Appends one line: `depth` TABs, the text, CR.
void addLine(QString &script, int depth, const QString &text = QString())
{
    // Depth 0 with no text leaves a bare CR, which is how the blank lines are made.
    script += QString(depth, kIndent);
    script += text;
    script += kLineEnd;
}

// Adds the outer quotes after escaping, so they stay plain: 6" wide becomes "6\" wide" with its
// quotes.
QString quoted(const QString &text)
{
    return kQuote + escape(text) + kQuote;
}

} // namespace

std::optional<QString> dropletOptionText(const std::optional<QVariantMap> &canonical)
{
    // A missing map is treated as an empty one and still goes through xmlDescription(), so the
    // script gets a dictionary either way.
    const QVariantMap tags = canonical ? PrintOptionConverter::sharedInstance().toInputMgrFormat(*canonical)
                                       : QVariantMap();
    QString text = xmlDescription(tags);
    // Tests for null rather than empty, because a null string is the sign that the values could
    // not be written.
    if (text.isNull())
        return std::nullopt;
    return text;
}

QString dropletSwitchTerms(const DropletSwitches &switches)
{
    QStringList terms;
    if (switches.useServerSettings)
        terms << QStringLiteral("useServerSettings");
    if (switches.writeToFile)
        terms << QStringLiteral("writeToFile");
    if (switches.applyToAllFiles)
        terms << QStringLiteral("applyToAllFiles");
    if (switches.direct)
        terms << QStringLiteral("direct");
    if (switches.passPrintOrderDlg)
        terms << QStringLiteral("passPrintOrderDlg");

    QString joined;
    // Four terms a, b, c and d give " with a , b , c and d". The first position is tested before
    // the last, so a single term gets " with " and not " and ". The joins bring their own spaces,
    // and the result can be appended directly to the command.
    for (qsizetype i = 0; i < terms.size(); ++i) {
        if (i == 0)
            joined += kFirstTermJoin;
        else if (i == terms.size() - 1)
            joined += kLastTermJoin;
        else
            joined += kMiddleTermJoin;
        joined += terms[i];
    }
    return joined;
}

std::optional<QString> dropletScript(const DropletScriptInput &input)
{
    const std::optional<QString> options = dropletOptionText(input.printOption);
    if (!options) {
        // Asked only for the log, and of the values before their conversion to tags. If it names
        // no reason, the general wording below is used.
        const std::optional<QString> reason = platform::plist::unwritableReason(
            input.printOption.value_or(QVariantMap()));
        platform::log::writef(
            QStringLiteral("### ## droplet script: the option values have no property-list form (%@)"),
            {reason.value_or(QStringLiteral("no plist form"))});
        return std::nullopt;
    }
    const QString application = toClassicPath(input.applicationPath);
    // An empty classic path is taken to mean that there is no application to address.
    if (application.isEmpty()) {
        platform::log::writef(QStringLiteral("### ## droplet script: no application at \"%@\""),
                              {input.applicationPath});
        return std::nullopt;
    }
    // The command must name the list that this kind of droplet fills: the aliases collected in the
    // loop below, or the handler's own parameter.
    const QString &itemList = input.bundleDroplet ? kAliasListName : kArrivedListName;

    QString script;
    addLine(script, 0, QStringLiteral("on open (theList)"));
    addLine(script, 0);
    addLine(script, 1, QStringLiteral("set theProfile to ") + quoted(input.profileTitle));
    addLine(script, 1, QStringLiteral("set thePrinter to ") + quoted(input.destinationText));
    addLine(script, 1, QStringLiteral("set theTabIndex to %1").arg(kCurrentTab));
    addLine(script, 1, QStringLiteral("set theOption to \"\""));
    addLine(script, 1, QStringLiteral("set theOption to theOption & ") + quoted(*options));
    // Makes the droplet send its commands without waiting for a reply, so it is not held up while
    // the application works. The block has to enclose the whole "tell" block.
    addLine(script, 1, QStringLiteral("ignoring application responses"));
    if (input.bundleDroplet) {
        addLine(script, 1, QStringLiteral("set thisItemList to {}"));
        addLine(script, 1, QStringLiteral("repeat with thisObj in theList"));
        // Appends to the list, so the items keep the order in which they were dropped.
        addLine(script, 2, QStringLiteral("set end of thisItemList to thisObj as alias"));
        addLine(script, 1, QStringLiteral("end repeat"));
    }
    // The path must come back exactly: a yen sign in a folder's name stays itself.
    addLine(script, 1, QStringLiteral("tell application ") + scriptStringLiteral(application));
    addLine(script, 2, QStringLiteral("activate"));
    // With only the direct switch on, the line ends in "currentTab theTabIndex with direct"; with
    // no switch on, it ends after theTabIndex.
    addLine(script, 2,
            QStringLiteral("drop files every item of ") + itemList
                + QStringLiteral(" option theOption printer thePrinter profile theProfile currentTab theTabIndex")
                + dropletSwitchTerms(input.switches));
    // The blocks close in the reverse of the order they were opened: tell, ignoring, then the
    // handler.
    addLine(script, 1, QStringLiteral("end tell"));
    addLine(script, 1, QStringLiteral("end ignoring"));
    addLine(script, 0);
    addLine(script, 0, QStringLiteral("end open"));
    return script;
}

} // namespace lobpress::window
