/*
 * Builds the message in one pass over the format, so placeholder-like text inside an argument is
 * inserted as it stands and never expanded.
 */
#include "Common/ui/PlaceholderText.h"

#include <QRegularExpression>

QString fillPlaceholders(const QString &format, const QStringList &arguments)
{
    static const QRegularExpression placeholder(QStringLiteral("%(%|@|l?[diu]|s)"));
    QString out;
    qsizetype from = 0;
    qsizetype next = 0;
    auto it = placeholder.globalMatch(format);
    // "%d of %@, 100%%" with the single argument "3" gives "3 of , 100%".
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(format).mid(from, m.capturedStart() - from);
        if (m.captured(1) == QLatin1String("%"))
            out += QLatin1Char('%');
        else if (next < arguments.size())
            out += arguments.at(next++);
        else
            ++next;
        from = m.capturedEnd();
    }
    out += QStringView(format).mid(from);
    return out;
}
