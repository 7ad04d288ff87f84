#pragma once
// The PPD reader the plug-in host opens for the product's PPD and hands to the
// option-pane plug-ins: PpdFile plus a few synthetic option descriptions that the
// PPD itself does not carry.

#include "Lobpress/options/PpdFile.h"

class PpdFileExt : public PpdFile
{
public:
    static std::unique_ptr<PpdFileExt> initWithContentsOfFile(const QString &path);
    explicit PpdFileExt(ppd_file_s *ppdFile) : PpdFile(ppdFile) {}

    // Synthetic option descriptions: "uiType" (number), "defaultValue" (text) and,
    // where the option has a fixed list, "options" (texts).
    static QVariantMap _dictionaryOfOVRIPMode();
    static QVariantMap _dictionaryOf__OVSaveFile_FileType__();
    static QVariantMap _dictionaryOf__OVSaveFile_DPI__();
    static QVariantMap _dictionaryOf__OVSRGBAuto__();
    static QVariantMap _dictionaryOf__OVSRGBAutoType__();

    /// The application's localized text of "Main:Option"; the key when untranslated.
    static QString localizedOptionKeyword(const QString &mainKeyword, const QString &optionKeyword);

private:
    PpdFileExt() = default;
    QVariantMap m_extOptions;
};
