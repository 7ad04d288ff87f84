/*
 * Builds fixed descriptions of options as maps, opens a PPD through the inherited reader, and
 * looks up localized texts for option choices. The description functions pass their kind, default
 * and choices to one shared helper and touch neither a PPD nor any shared state.
 */
#include "Lobpress/options/PpdFileExt.h"

#include "Common/BundleSupport.h"

namespace {

QVariantMap optionDescription(int uiType, const QString &defaultValue, const QStringList &options = QStringList())
{
    QVariantMap description{{QStringLiteral("uiType"), uiType}, {QStringLiteral("defaultValue"), defaultValue}};
    // An empty list leaves the key out, so a reader must test for "options" first; the DPI
    // description, a pick-one with default "600", comes without it.
    if (!options.isEmpty())
        description.insert(QStringLiteral("options"), options);
    return description;
}

} // namespace

std::unique_ptr<PpdFileExt> PpdFileExt::initWithContentsOfFile(const QString &path)
{
    // std::make_unique cannot reach the private default constructor, hence the plain new.
    std::unique_ptr<PpdFileExt> file(new PpdFileExt());
    if (!file->openFile(path))
        return nullptr;
    return file;
}

QVariantMap PpdFileExt::_dictionaryOfOVRIPMode()
{
    return optionDescription(PickOne, QStringLiteral("CPSI"), {QStringLiteral("CPSI"), QStringLiteral("APPE")});
}

QVariantMap PpdFileExt::_dictionaryOf__OVSaveFile_FileType__()
{
    return optionDescription(PickOne, QStringLiteral("None"),
                             {QStringLiteral("None"), QStringLiteral("TIFF"), QStringLiteral("PDF")});
}

QVariantMap PpdFileExt::_dictionaryOf__OVSaveFile_DPI__()
{
    return optionDescription(PickOne, QStringLiteral("600"));
}

QVariantMap PpdFileExt::_dictionaryOf__OVSRGBAuto__()
{
    return optionDescription(Boolean, QStringLiteral("False"));
}

QVariantMap PpdFileExt::_dictionaryOf__OVSRGBAutoType__()
{
    return optionDescription(PickOne, QStringLiteral("sRGBAutoAdjust"),
                             {QStringLiteral("sRGBAutoAdjust"), QStringLiteral("sRGBAutoPerson"),
                              QStringLiteral("sRGBAutoScene"), QStringLiteral("sRGBAutoOnSitePhoto")});
}

QString PpdFileExt::localizedOptionKeyword(const QString &mainKeyword, const QString &optionKeyword)
{
    return BSLocalizedString(mainKeyword + QLatin1Char(':') + optionKeyword);
}
