#pragma once
// One name of a classic path (toClassicPath, Common/TextUtilities.h). Classic paths
// join names with ":", so a ":" inside a name is written "/", as classic names
// write it; no Linux file name holds a "/", so every name comes back.

#include <QString>

/// ":" and "/" trade places. The trade is its own inverse, so the same call turns
/// a classic name back into the file name.
QString classicName(const QString &fileName);
