#pragma once
// Texts from outside in log lines. A server's reply, a printer or service name found
// on the network, a tool's output: any of them may hold line ends (which would forge
// log lines of their own), terminal control sequences (which reach a terminal when
// the log goes to standard error) or megabytes. Every such text goes into a log line
// through networkText(), which escapes it and bounds it; the line's own format and
// our texts do not.
//
//   platform::log::writef(QStringLiteral("printer_%d: \"%@\""), {QString::number(i), log::networkText(entry)});

#include <QString>

namespace platform::log {

/// The most characters of one outside text a log line keeps.
inline constexpr qsizetype kMaxNetworkTextChars = 256;

/// \a text fit for one log line: at most \a maxChars of its characters (a cut text
/// ends in "...(cut: N more)"), and every character that is not plain
/// printable text written as an escape: "\n", "\r", "\t", "\\", "\"", and "\xNN" or
/// "\uNNNN" for the other control, format and separator characters (ESC, BEL, DEL,
/// the C1 controls, bidirectional overrides, the Unicode line separators) and for
/// a lone surrogate.
QString networkText(const QString &text, qsizetype maxChars = kMaxNetworkTextChars);

} // namespace platform::log
