#pragma once
// The launcher's open script: three lines that tell the product application to
// open the hand-off file and then the documents,
//   tell application "<application path>"
//   open {POSIX file "<hand-off file>",POSIX file "<document>",...}
//   end tell
// each ended by a line feed. A string literal is the text in double quotes with
// each backslash and double quote preceded by a backslash (scriptStringLiteral).

#include <QString>
#include <QStringList>

namespace lobgate {

struct OpenScript
{
    QString applicationPath;
    QStringList paths; ///< the hand-off file first, then the documents

    /// The script text.
    QString text() const;
};

} // namespace lobgate
