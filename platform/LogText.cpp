/*
 * Turns outside text into a bounded, escaped piece of one log line. networkText() walks the UTF-16
 * units, joins surrogate pairs into code points and hands each to appendEscaped(), which asks
 * isPlain() about characters that have no short escape. The limit counts source characters, so
 * escapes can make the result longer than maxChars.
 */
#include "platform/LogText.h"

namespace platform::log {

namespace {

bool isPlain(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return false;
    default: return true;
    }
}

void appendEscaped(QString &out, char32_t c)
{
    switch (c) {
    case U'\n': out += QStringLiteral("\\n"); return;
    case U'\r': out += QStringLiteral("\\r"); return;
    case U'\t': out += QStringLiteral("\\t"); return;
    // Escaping the backslash itself keeps a typed \n in the input distinct from a real line end.
    case U'\\': out += QStringLiteral("\\\\"); return;
    case U'"': out += QStringLiteral("\\\""); return;
    default: break;
    }
    if (isPlain(c)) {
        out += QString::fromUcs4(&c, 1);
        return;
    }
    if (c < 0x100)
        out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    else if (c < 0x10000)
        out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
    else
        out += QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0'));
}

} // namespace

QString networkText(const QString &text, qsizetype maxChars)
{
    Q_ASSERT(maxChars >= 0);
    QString out;
    out.reserve(std::min(text.size(), maxChars) + 2);
    qsizetype index = 0;
    qsizetype kept = 0;
    while (index < text.size() && kept < maxChars) {
        const QChar unit = text.at(index);
        char32_t c = unit.unicode();
        // A surrogate pair is one character; a lone surrogate is escaped by its unit.
        if (unit.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(unit, text.at(index + 1));
            ++index;
        }
        ++index;
        ++kept;
        appendEscaped(out, c);
    }
    if (index < text.size()) {
        // Characters, as kept: a surrogate pair is one.
        qsizetype more = 0;
        // The low half of a pair adds 0, so a rest of "a" plus one pair counts 2, not 3.
        for (qsizetype rest = index; rest < text.size(); ++rest)
            more += text.at(rest).isLowSurrogate() && rest > index && text.at(rest - 1).isHighSurrogate() ? 0 : 1;
        out += QStringLiteral("...(cut: %1 more)").arg(more);
    }
    return out;
}

} // namespace platform::log
