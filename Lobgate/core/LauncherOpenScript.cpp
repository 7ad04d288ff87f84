#include "Lobgate/core/LauncherOpenScript.h"

#include "Common/TextUtilities.h"

namespace lobgate {

namespace {

const QString kTellPrefix = QStringLiteral("tell application ");
const QString kOpenPrefix = QStringLiteral("open {");
const QString kOpenSuffix = QStringLiteral("}");
const QString kPosixFile = QStringLiteral("POSIX file ");
const QString kEndTell = QStringLiteral("end tell");
constexpr QChar kItemSeparator = u',';
constexpr QChar kLineEnd = u'\n';

} // namespace

QString OpenScript::text() const
{
    QStringList items;
    for (const QString &path : paths)
        items.append(kPosixFile + scriptStringLiteral(path));
    return kTellPrefix + scriptStringLiteral(applicationPath) + kLineEnd + kOpenPrefix + items.join(kItemSeparator)
           + kOpenSuffix + kLineEnd + kEndTell + kLineEnd;
}

} // namespace lobgate
