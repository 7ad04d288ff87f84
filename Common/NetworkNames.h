#pragma once
// Names and addresses that come from the network (a print server's printer list,
// DNS-SD service and host names) end up in destination records, in their one-line
// text form (TAB-separated fields, one record a line in droplets and the hand-off
// file) and in the windows. A hostile peer may put control characters (TAB, line
// ends, ESC), invisible format characters (a right-to-left override that shows
// "fdp.exe" as "exe.pdf") or huge texts into them; these rules keep them out.
//
// A name that is sent back to the server or stored is taken as it stands or left
// out (isAcceptableNetworkName): a name made fit would name something the server
// does not have. Only texts that are shown and nothing more may be made fit
// (sanitizedNetworkName).

#include <QString>
#include <QStringView>

namespace lobpress {

/// The longest name or address taken from the network, in UTF-16 code units (a
/// DNS name is at most 255 bytes; no printer name comes near it).
inline constexpr qsizetype kMaxNetworkNameLength = 255;

/// Whether the text holds a control character: Unicode Cc (the C0 set with TAB and
/// the line ends, DEL, the C1 set), a format character (Cf: bidirectional
/// overrides and isolates, zero-width characters, the byte-order mark) or a line
/// or paragraph separator.
bool hasControlCharacters(QStringView text);

/// Whether a name from the network may be taken as it is: no control character
/// and at most kMaxNetworkNameLength long.
bool isAcceptableNetworkName(QStringView text);

/// The text without its control characters.
QString withoutControlCharacters(QStringView text);

/// A text from the network made fit to show: without its control characters and
/// cut to kMaxNetworkNameLength (never inside a surrogate pair). Not for a name
/// that goes back to the server: that one is acceptable or left out.
QString sanitizedNetworkName(QStringView text);

} // namespace lobpress
