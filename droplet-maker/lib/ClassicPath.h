#pragma once
// Classic paths back to POSIX paths: the reverse of toClassicPath()
// (Common/TextUtilities.h), for the application a droplet's script names.

#include <QString>

namespace lobforge {

/// The POSIX path of a classic path ("Volume:folder:item", a final ":" for a
/// folder): the volume is the root volume or a mounted one of that name. Empty
/// when the text is no classic path or names no mounted volume.
QString posixPathFromClassic(const QString &classicPath);

} // namespace lobforge
