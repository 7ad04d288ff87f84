#pragma once
// The text of a droplet's script: the open handler that the droplet maker compiles
// and that, when documents are dropped on the droplet, tells Lobpress to "drop files"
// with the destination, profile, options and switches saved here.
//
// The text is exact to the byte: lines end with CR (the last one too), leading TABs
// indent the handler's body, and the only LF characters are the line ends inside
// the option values' property list. Every text placed between double quotes is
// escaped (a double quote gets a backslash, a backslash and a yen sign each become
// two backslashes), the application's path included: a folder name with a quote
// in it must not end the string early.

#include <QString>
#include <QVariantMap>
#include <optional>

namespace lobpress::window {

/// The five boxes whose terms follow "drop files", in the order they are written.
struct DropletSwitches
{
    bool useServerSettings = false; ///< "Use settings in file or server"
    bool writeToFile = false;       ///< "Output to File"
    bool applyToAllFiles = false;   ///< "Print the following files with the same settings"
    bool direct = false;            ///< "Direct print without displaying settings window."
    bool passPrintOrderDlg = false; ///< "Print without order settings window."
};

/// Everything a droplet's script is made of, as the option window and the Save
/// Applet panel hold it.
struct DropletScriptInput
{
    QString profileTitle;    ///< the selected profile item's title
    QString destinationText; ///< the destination's text form (fields TAB-separated)
    /// The option values in the canonical form; nullopt while the server's
    /// settings are used (the script then carries an empty dictionary).
    std::optional<QVariantMap> printOption;
    DropletSwitches switches;
    /// The main application's bundle (POSIX path; written in its classic form).
    QString applicationPath;
    /// Droplets are application bundles (system 10.6 on): the handler first turns
    /// each dropped item into an alias.
    bool bundleDroplet = true;
};

/// The option values as the script carries them: the server tag form of `canonical`
/// (through the convert table) as an XML property list; an empty dictionary's
/// property list for nullopt. nullopt when the values have no property-list form.
std::optional<QString> dropletOptionText(const std::optional<QVariantMap> &canonical);

/// " with a", " with a and b", " with a , b and c" ...; empty when no box is on.
QString dropletSwitchTerms(const DropletSwitches &switches);

/// The script text; nullopt when the option values have no property-list form or
/// nothing exists at the application's path (neither can be written into a
/// script that works).
std::optional<QString> dropletScript(const DropletScriptInput &input);

} // namespace lobpress::window
