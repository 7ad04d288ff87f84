#include "Common/StringEscapeConverter.h"

#include <QVariantMap>

std::unique_ptr<StringEscapeConverter> StringEscapeConverter::emptyConverter()
{
    return std::make_unique<StringEscapeConverter>();
}

void StringEscapeConverter::replace(const QString &original, const QString &escaped)
{
    // Kept even when the plain text is already there: the earlier pair wins the
    // escape scan, and this one may still win the reverse scan.
    m_pairs.emplace_back(original, escaped);
}

QString StringEscapeConverter::escape(const QString &text) const
{
    return scan(text, true);
}

QString StringEscapeConverter::unEscape(const QString &text) const
{
    return scan(text, false);
}

QString StringEscapeConverter::scan(const QString &text, bool toEscaped) const
{
    QString out;
    out.reserve(text.size());
    qsizetype position = 0;
    while (position < text.size()) {
        bool matched = false;
        for (const auto &[original, escaped] : m_pairs) {
            const QString &from = toEscaped ? original : escaped;
            const QString &to = toEscaped ? escaped : original;
            // An empty text would match everywhere without moving on.
            if (from.isEmpty() || from.size() > text.size() - position)
                continue;
            if (QStringView(text).sliced(position, from.size()) == from) {
                out += to;
                position += from.size();
                matched = true;
                break;
            }
        }
        if (!matched)
            out += text[position++];
    }
    return out;
}

QVariantList StringEscapeConverter::replacePattern() const
{
    QVariantList table;
    for (const auto &[original, escaped] : m_pairs)
        table.append(QVariantMap{{QStringLiteral("original"), original}, {QStringLiteral("escaped"), escaped}});
    return table;
}
