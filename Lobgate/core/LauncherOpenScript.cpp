#include "Lobgate/core/LauncherOpenScript.h"

namespace lobgate {

namespace {

const QString kTellPrefix = QStringLiteral("tell application ");
const QString kOpenPrefix = QStringLiteral("open {");
const QString kOpenSuffix = QStringLiteral("}");
const QString kPosixFile = QStringLiteral("POSIX file ");
const QString kEndTell = QStringLiteral("end tell");
constexpr QChar kQuote = u'"';
constexpr QChar kBackslash = u'\\';
constexpr QChar kItemSeparator = u',';
constexpr QChar kLineEnd = u'\n';

} // namespace

QString scriptStringLiteral(const QString &text)
{
    QString literal;
    literal.reserve(text.size() + 2);
    literal.append(kQuote);
    for (const QChar c : text) {
        if (c == kQuote || c == kBackslash)
            literal.append(kBackslash);
        literal.append(c);
    }
    literal.append(kQuote);
    return literal;
}

QString OpenScript::text() const
{
    QStringList items;
    for (const QString &path : paths)
        items.append(kPosixFile + scriptStringLiteral(path));
    return kTellPrefix + scriptStringLiteral(applicationPath) + kLineEnd + kOpenPrefix + items.join(kItemSeparator)
           + kOpenSuffix + kLineEnd + kEndTell + kLineEnd;
}

} // namespace lobgate
