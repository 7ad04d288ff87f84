#include "Lobpress/options/PpdFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <array>
#include <cstring>

// The PPD API is deprecated in libcups in favour of the IPP destination API, but
// the product's options live in a PPD file and no other API reads one; the
// warnings are silenced here, the only file that includes the header.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace {

/// A PPD keyword holds at most 40 characters; longer ones name no option.
constexpr int kMaxKeywordLength = PPD_MAX_NAME - 1;
using KeywordBuffer = std::array<char, PPD_MAX_NAME>;

const char kTrue[] = "True";

/// Whether a LanguageVersion names (simplified) Chinese.
bool isChinese(const char *languageVersion)
{
    const QByteArray language = QByteArray(languageVersion ? languageVersion : "").trimmed();
    return language.compare("Chinese", Qt::CaseInsensitive) == 0
           || language.compare("SimplifiedChinese", Qt::CaseInsensitive) == 0;
}

/// The legacy encoding of a PPD's texts by its LanguageVersion. libcups converts
/// the encodings it knows to UTF-8 and passes the others (LanguageEncoding None,
/// as Chinese PPDs declare) through as bytes.
platform::TextEncoding legacyEncodingOfLanguage(const char *languageVersion)
{
    const QByteArray language = QByteArray(languageVersion ? languageVersion : "").trimmed();
    if (isChinese(languageVersion))
        return platform::TextEncoding::GBK;
    if (language.compare("Japanese", Qt::CaseInsensitive) == 0)
        return platform::TextEncoding::ShiftJIS;
    return platform::TextEncoding::ISOLatin1;
}
const char kUndecodableKeyword[] = "xxx";

/// The keyword as an ASCII C string in the buffer; false when it is null, longer
/// than a PPD keyword or not ASCII.
bool _getCString(const QString &text, KeywordBuffer &buffer)
{
    if (text.isNull() || text.size() > kMaxKeywordLength)
        return false;
    int i = 0;
    for (const QChar ch : text) {
        if (ch.unicode() == 0 || ch.unicode() > 0x7f)
            return false;
        buffer[i++] = static_cast<char>(ch.unicode());
    }
    buffer[i] = '\0';
    return true;
}

bool _boolValueFromChars(const char *chars)
{
    return chars && std::strcmp(chars, kTrue) == 0;
}

} // namespace

PpdFile::PpdFile() = default;

PpdFile::PpdFile(ppd_file_s *ppdFile)
{
    attach(ppdFile, false);
}

PpdFile::~PpdFile()
{
    if (m_ppdFile && m_isOpendBySelf)
        ppdClose(m_ppdFile);
}

std::unique_ptr<PpdFile> PpdFile::initWithContentsOfFile(const QString &path)
{
    std::unique_ptr<PpdFile> file(new PpdFile());
    if (!file->openFile(path))
        return nullptr;
    return file;
}

bool PpdFile::openFile(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    ppd_file_t *ppd = ppdOpenFile(QFile::encodeName(path).constData());
    if (!ppd) {
        int line = 0;
        (void)ppdLastError(&line); // read so that the next open starts clean
        return false;
    }
    attach(ppd, true);
    return true;
}

void PpdFile::attach(ppd_file_s *ppdFile, bool owned)
{
    m_ppdFile = ppdFile;
    m_isOpendBySelf = owned && ppdFile;
    // libcups converts every text of the PPD to UTF-8 while it parses (whatever the
    // LanguageEncoding line says, ISO Latin-1 when there is none) and then reports
    // "UTF-8" as the file's encoding, so UTF-8 is the only right reading here.
    m_stringEncoding = ppdFile ? platform::TextEncoding::UTF8 : platform::TextEncoding::ASCII;
    if (!ppdFile)
        return;
    // The file's own LanguageEncoding line (kept as an attribute) says when its
    // texts were passed through: "None" with a Chinese LanguageVersion is GBK even
    // where the bytes also form UTF-8 ("纸" is D6 BD, U+05BD in UTF-8).
    const ppd_attr_t *declared = ppdFindAttr(ppdFile, "LanguageEncoding", nullptr);
    if (declared && declared->value && std::strcmp(declared->value, "None") == 0 && isChinese(ppdFile->lang_version)) {
        m_stringEncoding = platform::TextEncoding::GBK;
        return;
    }
    // Deciding per text would misread a short legacy text whose bytes happen to
    // form UTF-8: the whole file is in one encoding.
    if (hasTextsOutsideUtf8())
        m_stringEncoding = legacyEncodingOfLanguage(ppdFile->lang_version);
}

bool PpdFile::hasTextsOutsideUtf8() const
{
    const auto invalid = [](const char *chars) {
        if (!chars)
            return false;
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString text = decoder.decode(QByteArrayView(chars)); // decodes only when taken
        Q_UNUSED(text);
        return decoder.hasError();
    };
    const auto groupInvalid = [&](const ppd_group_t &group) {
        if (invalid(group.text))
            return true;
        for (int i = 0; i < group.num_options; ++i) {
            const ppd_option_t &option = group.options[i];
            if (invalid(option.text) || invalid(option.defchoice))
                return true;
            for (int c = 0; c < option.num_choices; ++c)
                if (invalid(option.choices[c].choice) || invalid(option.choices[c].text))
                    return true;
        }
        return false;
    };
    if (invalid(m_ppdFile->product))
        return true;
    for (int g = 0; g < m_ppdFile->num_groups; ++g) {
        const ppd_group_t &group = m_ppdFile->groups[g];
        if (groupInvalid(group))
            return true;
        for (int sub = 0; sub < group.num_subgroups; ++sub)
            if (groupInvalid(group.subgroups[sub]))
                return true;
    }
    return false;
}

QString PpdFile::_stringFromChars(const char *chars) const
{
    if (!chars)
        return QString();
    const QByteArray bytes(chars);
    if (m_stringEncoding == platform::TextEncoding::ASCII) {
        for (const char c : bytes)
            if (static_cast<unsigned char>(c) > 0x7f)
                return QString();
        return QString::fromLatin1(bytes);
    }
    QString text;
    if (m_stringEncoding == platform::TextEncoding::UTF8) {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = decoder.decode(bytes);
        if (decoder.hasError())
            return QString();
    } else {
        const std::optional<QString> decoded = platform::decode(bytes, m_stringEncoding);
        if (!decoded)
            return QString();
        text = *decoded;
    }
    if (text.isNull())
        text = QLatin1String(""); // an empty PPD text is a value, not nil
    return text;
}

ppd_option_s *PpdFile::_ppd_option(const QString &mainKeyword) const
{
    KeywordBuffer keyword{};
    if (!m_ppdFile || !_getCString(mainKeyword, keyword))
        return nullptr;
    return ppdFindOption(m_ppdFile, keyword.data());
}

QString PpdFile::product() const
{
    return m_ppdFile ? _stringFromChars(m_ppdFile->product) : QString();
}

QString PpdFile::mainAlias(const QString &mainKeyword) const
{
    const ppd_option_t *option = _ppd_option(mainKeyword);
    return option ? _stringFromChars(option->text) : QString();
}

QVariant PpdFile::defaultOptionChoice(const QString &mainKeyword) const
{
    return defaultChoiceOf(_ppd_option(mainKeyword));
}

QVariant PpdFile::defaultChoiceOf(const ppd_option_t *option) const
{
    if (!option)
        return QVariant();
    if (option->ui == PPD_UI_BOOLEAN)
        return QVariant(_boolValueFromChars(option->defchoice));
    const QString choice = _stringFromChars(option->defchoice);
    return choice.isNull() ? QVariant() : QVariant(choice);
}

int PpdFile::uiType(const QString &mainKeyword) const
{
    const ppd_option_t *option = _ppd_option(mainKeyword);
    return option ? static_cast<int>(option->ui) : Boolean;
}

QStringList PpdFile::optionKeywords(const QString &mainKeyword) const
{
    QStringList keywords;
    const ppd_option_t *option = _ppd_option(mainKeyword);
    if (!option)
        return keywords;
    for (int i = 0; i < option->num_choices; ++i) {
        const QString keyword = _stringFromChars(option->choices[i].choice);
        keywords << (keyword.isNull() ? QString::fromLatin1(kUndecodableKeyword) : keyword);
    }
    return keywords;
}

QStringList PpdFile::optionAliases(const QString &mainKeyword) const
{
    QStringList aliases;
    const ppd_option_t *option = _ppd_option(mainKeyword);
    if (!option)
        return aliases;
    for (int i = 0; i < option->num_choices; ++i) {
        const ppd_choice_t &choice = option->choices[i];
        const QString text = _stringFromChars(choice.text);
        aliases << (text.isNull() ? _stringFromChars(choice.choice) : text);
    }
    return aliases;
}

QString PpdFile::optionAlias(const QString &mainKeyword, const QString &forOptionKeyword) const
{
    if (forOptionKeyword.isNull())
        return QString();
    const int index = optionKeywords(mainKeyword).indexOf(forOptionKeyword);
    if (index < 0)
        return QString();
    return optionAliases(mainKeyword).value(index);
}

QVariantMap PpdFile::defaultValueDictionary() const
{
    QVariantMap defaults;
    if (!m_ppdFile)
        return defaults;
    auto addOptions = [&](const ppd_group_t &group) {
        for (int i = 0; i < group.num_options; ++i) {
            const ppd_option_t &option = group.options[i];
            const QString keyword = _stringFromChars(option.keyword);
            if (keyword.isNull())
                continue;
            // This option's own default: libcups keeps an option declared in two
            // groups twice, and the later declaration is the one that counts here.
            defaults.insert(keyword, defaultChoiceOf(&option));
        }
    };
    for (int g = 0; g < m_ppdFile->num_groups; ++g) {
        const ppd_group_t &group = m_ppdFile->groups[g];
        addOptions(group);
        for (int s = 0; s < group.num_subgroups; ++s)
            addOptions(group.subgroups[s]);
    }
    return defaults;
}

bool PpdFile::isExists(const QString &mainKeyword) const
{
    return _ppd_option(mainKeyword) != nullptr;
}

bool PpdFile::isExists(const QString &mainKeyword, const QString &optionKeyword) const
{
    const ppd_option_t *option = _ppd_option(mainKeyword);
    KeywordBuffer choice{};
    if (!option || option->num_choices <= 0 || !_getCString(optionKeyword, choice))
        return false;
    for (int i = 0; i < option->num_choices; ++i)
        if (std::strcmp(option->choices[i].choice, choice.data()) == 0)
            return true;
    return false;
}

int PpdFile::markOption(const QString &mainKeyword, const QString &forOptionKeyword)
{
    KeywordBuffer keyword{};
    KeywordBuffer choice{};
    if (!m_ppdFile || !_getCString(mainKeyword, keyword) || !_getCString(forOptionKeyword, choice))
        return 0;
    return ppdMarkOption(m_ppdFile, keyword.data(), choice.data());
}

QVariant PpdFile::findMarkedChoice(const QString &mainKeyword) const
{
    KeywordBuffer keyword{};
    if (!m_ppdFile || !_getCString(mainKeyword, keyword))
        return QVariant();
    const ppd_choice_t *choice = ppdFindMarkedChoice(m_ppdFile, keyword.data());
    if (!choice)
        return QVariant();
    if (choice->option && choice->option->ui == PPD_UI_BOOLEAN)
        return QVariant(_boolValueFromChars(choice->choice));
    const QString text = _stringFromChars(choice->choice);
    return text.isNull() ? QVariant() : QVariant(text);
}

#pragma GCC diagnostic pop
