/*
 * Swaps both characters in one pass, so no character is traded twice.
 */
#include "Common/ClassicName.h"

QString classicName(const QString &fileName)
{
    QString name = fileName;
    for (QChar &c : name) {
        if (c == u':')
            c = u'/';
        else if (c == u'/')
            c = u':';
    }
    return name;
}
