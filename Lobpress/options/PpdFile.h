#pragma once
// Read access to a printer's PPD file through libcups: its options, their texts,
// choices, defaults and user-interface kinds, and marking of choices.
//
// Values: texts are QString (null for nil); a default or marked choice of a
// boolean option is a bool (true exactly for "True"), of the other kinds the
// choice keyword as text; an invalid QVariant is nil.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

#include "platform/TextEncoding.h"

struct ppd_file_s;
struct ppd_option_s;

class PpdFile
{
public:
    /// User-interface kinds of an option.
    enum UiType { Boolean = 0, PickOne = 1, PickMany = 2 };

    /// Opens and owns the PPD at the path; null when there is no file or libcups
    /// cannot parse it.
    static std::unique_ptr<PpdFile> initWithContentsOfFile(const QString &path);
    /// Reads an already parsed PPD without owning it (may be null: no PPD).
    explicit PpdFile(ppd_file_s *ppdFile);
    static std::unique_ptr<PpdFile> initWithPpdFile(ppd_file_s *ppdFile) { return std::make_unique<PpdFile>(ppdFile); }
    virtual ~PpdFile();
    PpdFile(const PpdFile &) = delete;
    PpdFile &operator=(const PpdFile &) = delete;

    bool isValid() const { return m_ppdFile != nullptr; }
    /// The encoding texts are decoded with. libcups hands the texts of the encodings
    /// it knows over as UTF-8; a PPD whose texts it left as they stand in the file
    /// (any of them not valid UTF-8, as with "LanguageEncoding: None") is read in
    /// its language's encoding: GBK for Chinese, code page 932 for Japanese, ISO
    /// Latin-1 for every other language.
    platform::TextEncoding stringEncoding() const { return m_stringEncoding; }

    QString product() const;
    QString mainAlias(const QString &mainKeyword) const;
    QVariant defaultOptionChoice(const QString &mainKeyword) const;
    /// 0 boolean, 1 pick-one, 2 pick-many; 0 also for an option that does not exist.
    int uiType(const QString &mainKeyword) const;
    /// Choice keywords in PPD order; "xxx" for one that does not decode.
    QStringList optionKeywords(const QString &mainKeyword) const;
    /// Choice texts in PPD order; the keyword for a text that does not decode.
    QStringList optionAliases(const QString &mainKeyword) const;
    /// Text of the choice whose keyword is exactly the option keyword; null when none.
    QString optionAlias(const QString &mainKeyword, const QString &forOptionKeyword) const;
    /// Option keyword -> default of every option, groups then their subgroups.
    QVariantMap defaultValueDictionary() const;
    bool isExists(const QString &mainKeyword) const;
    bool isExists(const QString &mainKeyword, const QString &optionKeyword) const;
    /// Marks the choice; answers the number of conflicts libcups counts (0 for a
    /// null argument, which marks nothing).
    int markOption(const QString &mainKeyword, const QString &forOptionKeyword);
    QVariant findMarkedChoice(const QString &mainKeyword) const;

protected:
    PpdFile();
    bool openFile(const QString &path);

private:
    void attach(ppd_file_s *ppdFile, bool owned);
    ppd_option_s *_ppd_option(const QString &mainKeyword) const;
    QVariant defaultChoiceOf(const ppd_option_s *option) const;
    QString _stringFromChars(const char *chars) const;
    bool hasTextsOutsideUtf8() const;

    ppd_file_s *m_ppdFile = nullptr;
    platform::TextEncoding m_stringEncoding = platform::TextEncoding::ASCII;
    bool m_isOpendBySelf = false;
};
