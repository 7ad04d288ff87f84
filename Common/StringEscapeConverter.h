#pragma once
// A table-driven escape converter: pairs of a plain text and the text that stands
// for it in the escaped form. The escaping input formatters and the option string
// build one each.

#include <QString>
#include <QVariantList>
#include <memory>
#include <utility>
#include <vector>

class StringEscapeConverter
{
public:
    /// A new converter with an empty table.
    static std::unique_ptr<StringEscapeConverter> emptyConverter();

    StringEscapeConverter() = default;

    /// Appends the pair at the end of the table. A pair whose plain text is already
    /// in the table is not replaced: the earlier pair keeps priority.
    void replace(const QString &original, const QString &escaped);

    /// Scans the text from the start; at each position the first pair (in table
    /// order) whose plain text matches wins, else the character is copied. The
    /// first match wins, not the longest: add the longer of overlapping texts first.
    QString escape(const QString &text) const;
    /// The same scan with escaped and plain texts swapped.
    QString unEscape(const QString &text) const;

    /// The table as dictionaries with the keys "original" and "escaped", in order.
    QVariantList replacePattern() const;

private:
    QString scan(const QString &text, bool toEscaped) const;

    std::vector<std::pair<QString, QString>> m_pairs; // (original, escaped)
};
