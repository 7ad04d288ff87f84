#include "Lobpress/jobs/taskInfo.h"

#include "Common/StringEscapeConverter.h"
#include "Common/TextUtilities.h"
#include "Lobpress/jobs/JobTexts_p.h"
#include "Lobpress/options/PrintOptionConverter.h"
#include "platform/Exception.h"
#include "platform/LoginName.h"
#include "platform/Values.h"

#include <QFileInfo>
#include <QMetaType>

namespace {

const QString kJobNameKey = QStringLiteral("JJN");
const QString kUserNameKey = QStringLiteral("JUN");
const QString kCalibrationJobKey = QStringLiteral("CALIB_JOB");
// Characters a Windows file name cannot hold become this in a calibration job's name.
const QString kWindowsReplacement = QStringLiteral(" ");

// The option controls escape backslashes, double quotes and line ends; the server
// wants the plain text back.
const StringEscapeConverter &optionValueUnescaper()
{
    static const StringEscapeConverter converter = [] {
        StringEscapeConverter c;
        c.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
        c.replace(QStringLiteral("\""), QStringLiteral("\\\""));
        c.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
        return c;
    }();
    return converter;
}

// Booleans give 1 or 0, other numbers their integer part.
QString integerText(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
        return QString::number(static_cast<qint32>(value.toDouble()));
    return QString::number(static_cast<qint32>(value.toLongLong()));
}

bool isEmptyValue(const QVariant &value)
{
    return !value.isValid() || value.isNull() || value.toString().isEmpty();
}

// In the TAB form an entry ends at a TAB, and the reader splits lines too: a value
// holding either would end its entry early and start entries of its own.
bool breaksTabForm(const QString &text)
{
    return text.contains(u'\t') || text.contains(u'\r') || text.contains(u'\n');
}

QString withoutBreaks(QString text)
{
    return text.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
}

// The option the user would recognise: the canonical keyword whose text holds the
// break, else the server's tag.
[[noreturn]] void refuseForTabForm(const QString &tag, const QVariantMap &canonical)
{
    QString option = tag;
    for (auto it = canonical.cbegin(); it != canonical.cend(); ++it) {
        if (it->metaType().id() == QMetaType::QString
            && breaksTabForm(optionValueUnescaper().unEscape(it->toString()))) {
            option = it.key();
            break;
        }
    }
    platform::raise(jobtext::text(QStringLiteral("Invalid option")),
                    jobtext::format(QStringLiteral("fmtOptionBreaksJobFile"), option));
}

} // namespace

taskInfo::taskInfo() : m_destination(DestinationInfo::create()) {}

void taskInfo::copyFromParam(const QString &path, const DestinationInfoPtr &destination,
                             const std::optional<QVariantMap> &printOption, bool serverSettingPriority, bool saveToFile)
{
    if (!path.isNull())
        m_srcFilePath = path;
    if (destination)
        m_destination = destination->copy();
    if (printOption)
        m_printOption = *printOption;
    m_isServerSettingPriority = serverSettingPriority;
    m_isSaveToFile = saveToFile;
}

QByteArray taskInfo::buildPrintOptionChars(const QString &separator, const QString &extraString,
                                           platform::TextEncoding encoding) const
{
    return buildPrintOptionChars(separator, extraString, encoding, [](const QVariantMap &canonical) {
        return PrintOptionConverter::sharedInstance().toInputMgrFormat(canonical);
    });
}

QByteArray taskInfo::buildPrintOptionChars(const QString &separator, const QString &extraString,
                                           platform::TextEncoding encoding, const TagConverter &toTags) const
{
    const bool httpForm = separator == kHttpSeparator;
    const QVariantMap tags = m_printOption.isEmpty() ? QVariantMap() : toTags(m_printOption);

    QString text;
    for (auto it = tags.cbegin(); it != tags.cend(); ++it) {
        const QString &key = it.key();
        const QVariant &value = it.value();
        if (key == kUserNameKey && isEmptyValue(value))
            continue;
        if (value.metaType().id() == QMetaType::QString) {
            QString plain = optionValueUnescaper().unEscape(value.toString());
            if (httpForm && !plain.isEmpty())
                plain = urlEncodedString(plain, encoding);
            else if (!httpForm && breaksTabForm(plain))
                refuseForTabForm(key, m_printOption);
            text += key + QLatin1Char('=') + plain + separator;
        } else if (platform::isNumber(value)) {
            text += key + QLatin1Char('=') + integerText(value) + separator;
        } else {
            text += key + QLatin1Char('=') + value.toString() + separator;
        }
    }

    QString jobName = QFileInfo(m_srcFilePath).fileName();
    if (tags.contains(kCalibrationJobKey))
        jobName = toAllowedForWindows(jobName, kWindowsReplacement);
    QString userName = platform::loginName();
    if (httpForm) {
        jobName = urlEncodedString(jobName, encoding);
        userName = urlEncodedString(userName, encoding);
    } else {
        // The document's name is not the user's option text: a break in it becomes a
        // blank rather than refusing the document.
        jobName = withoutBreaks(jobName);
        userName = withoutBreaks(userName);
    }
    // The job-name entry always ends in "&", in the TAB form too: the server's
    // parser expects it so.
    if (isEmptyValue(tags.value(kJobNameKey)))
        text += QStringLiteral("JJN=") + jobName + QLatin1Char('&');
    if (isEmptyValue(tags.value(kUserNameKey)))
        text += QStringLiteral("JUN=") + userName;
    if (!extraString.isNull())
        text += extraString;

    return platform::encodeLossy(text, encoding);
}

QString taskInfo::_encodingToTagValue(platform::TextEncoding encoding)
{
    int codePage = 0;
    switch (encoding) {
    case platform::TextEncoding::ASCII: codePage = 20127; break;
    case platform::TextEncoding::JapaneseEUC: codePage = 20932; break;
    case platform::TextEncoding::UTF8: codePage = 65001; break;
    case platform::TextEncoding::ISOLatin1: codePage = 28591; break;
    case platform::TextEncoding::ShiftJIS: codePage = 932; break;
    case platform::TextEncoding::WindowsCP1252: codePage = 1252; break;
    case platform::TextEncoding::MacRoman: codePage = 10000; break;
    case platform::TextEncoding::DOSLatin1: codePage = 850; break;
    case platform::TextEncoding::GBK: codePage = 936; break;
    case platform::TextEncoding::MacJapanese: codePage = 10001; break;
    }
    return QString::number(codePage);
}
