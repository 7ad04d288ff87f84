/*
 * Looks up job texts in two tables and fills in their placeholder.
 */
#include "Lobpress/jobs/JobTexts_p.h"

#include "Common/BundleSupport.h"
#include "platform/Bundle.h"

namespace {
const QString kJobsTable = QStringLiteral("Jobs");
const QString kPlaceholder = QStringLiteral("%@");
} // namespace

namespace jobtext {

QString text(const QString &key)
{
    const QString localized = BSLocalizedString(key);
    // Getting the key back counts as not found, so a translation equal to its key also goes on to
    // the Jobs table.
    if (localized != key)
        return localized;
    return BSPrincipalBundle().localizedString(key, QString(), kJobsTable);
}

QString format(const QString &key, const QString &argument)
{
    QString result = text(key);
    // Only the first placeholder is replaced; without one the argument is dropped.
    const qsizetype at = result.indexOf(kPlaceholder);
    if (at >= 0)
        result.replace(at, kPlaceholder.size(), argument);
    return result;
}

} // namespace jobtext
