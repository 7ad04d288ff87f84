#pragma once
// Droplet script texts as Lobpress writes them (CR line ends, TAB indents, the
// escaped values), for the tests of the compiler, the droplet maker and the
// droplets. Built line by line from the values a droplet carries.

#include <QString>
#include <QStringList>

namespace droplettest {

struct DropletValues
{
    QString profile;     ///< P, escaped
    QString destination; ///< D, escaped
    QString options;     ///< O, escaped
    QString application; ///< A
    QStringList switches;
    bool bundleForm = true; ///< 10.6 and later: the repeat block and thisItemList
};

/// A double quote gets a backslash; a backslash and a yen sign become two backslashes.
inline QString escaped(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c == u'"')
            out += QStringLiteral("\\\"");
        else if (c == u'\\' || c == QChar(0x00a5))
            out += QStringLiteral("\\\\");
        else
            out += c;
    }
    return out;
}

inline QString switchTerms(const QStringList &terms)
{
    QString out;
    for (qsizetype i = 0; i < terms.size(); ++i) {
        if (i == 0)
            out += QStringLiteral(" with ");
        else if (i == terms.size() - 1)
            out += QStringLiteral(" and ");
        else
            out += QStringLiteral(" , ");
        out += terms.at(i);
    }
    return out;
}

inline QString dropletScript(const DropletValues &v)
{
    const QString list = v.bundleForm ? QStringLiteral("thisItemList") : QStringLiteral("theList");
    QStringList lines{
        QStringLiteral("on open (theList)"),
        QString(),
        QStringLiteral("\tset theProfile to \"%1\"").arg(v.profile),
        QStringLiteral("\tset thePrinter to \"%1\"").arg(v.destination),
        QStringLiteral("\tset theTabIndex to 0"),
        QStringLiteral("\tset theOption to \"\""),
        QStringLiteral("\tset theOption to theOption & \"%1\"").arg(v.options),
        QStringLiteral("\tignoring application responses"),
    };
    if (v.bundleForm) {
        lines << QStringLiteral("\tset thisItemList to {}") << QStringLiteral("\trepeat with thisObj in theList")
              << QStringLiteral("\t\tset end of thisItemList to thisObj as alias") << QStringLiteral("\tend repeat");
    }
    lines << QStringLiteral("\ttell application \"%1\"").arg(v.application) << QStringLiteral("\t\tactivate")
          << QStringLiteral("\t\tdrop files every item of ") + list
                 + QStringLiteral(" option theOption printer thePrinter profile theProfile currentTab theTabIndex")
                 + switchTerms(v.switches)
          << QStringLiteral("\tend tell") << QStringLiteral("\tend ignoring") << QString()
          << QStringLiteral("end open");
    return lines.join(u'\r') + u'\r';
}

/// A string literal of the launcher's script: a backslash before each backslash and quote.
inline QString literal(const QString &text)
{
    QString out = text;
    out.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + out + u'"';
}

/// The launcher's open script: LF line ends, each path a string literal.
inline QString openScript(const QString &application, const QStringList &paths)
{
    QStringList items;
    for (const QString &p : paths)
        items << QStringLiteral("POSIX file ") + literal(p);
    return QStringLiteral("tell application %1\nopen {%2}\nend tell\n").arg(literal(application), items.join(u','));
}

} // namespace droplettest
