#pragma once
// The icons that stand for the kinds of destination: the desktop theme's icon for
// the HFS file type the destination windows name ("htps" an HTTP destination,
// "atlk" an AppleTalk one), the style's own icon when the theme has none.

#include <QIcon>
#include <QString>

/// The icon of a destination kind by its HFS file type; the style's file icon for
/// any other type.
QIcon destinationTypeIcon(const QString &hfsFileType);
