// The three result enumerations: a text's position in its list, from 1.

#include "Common/WebService/PrintService/PrintServiceTypes.h"

// ---- enumerations ----------------------------------------------------------------

namespace {
// The list is built on the first call and handed out by reference afterwards. Its order is the
// numbering: "OK" is 1 and "RscExist" is 3, so a new text inserted before the end renumbers those
// after it.
const QStringList &cmsResTexts()
{
    static const QStringList t{QStringLiteral("OK"),
                               QStringLiteral("Error"),
                               QStringLiteral("RscExist"),
                               QStringLiteral("CalibTrayAssignError"),
                               QStringLiteral("CalibStockAssignError"),
                               QStringLiteral("CalibPrtPapsizeTooSmall")};
    return t;
}

const QStringList &resourceTexts()
{
    // The pieces join into one literal before the split, so each line but the last must end in a
    // space; without it two names would fuse and every later number drop by one. A doubled space
    // would add an empty entry.
    static const QStringList t =
        QStringLiteral(
            "OK Error RscSetMaxEntry RscMaxEntry RscSetNotExist RscExist RscNotExist RscModifyNG RscUsing DiskFull "
            "IllegalData RscLocked PatternNotExist UnmatchPatch UnknError Unsupperted Aborted AllocateError "
            "InifileError PressCovNonR PressCovNonG PressCovNonB PressCovNonW PressCovNonC PressCovNonM PressCovNonY "
            "PressCovNonK PrinterCovNonW PrinterCovNonC PrinterCovNonM PrinterCovNonY PrinterCovNonK "
            "PressNumberDifferent PrinterNumberDifferent IllegalParam IllegalProfile ReadError WriteError DataError "
            "IllegalDataFormat AdditionalCMYK InndevDataError OutdevDataError RetryError RetryErrorDetail IccMwpError "
            "FileCannotFeedBack MesfileError FbdeltaeToomuch FbprofFormatError IccVersionError")
            .split(QLatin1Char(' '));
    return t;
}

const QStringList &serviceTexts()
{
    // Numbers do not carry over between the lists: "DiskFull" is 17 here but 10 among the resource
    // texts, and "Error" closes this list at 41 where the other two have it at 2.
    static const QStringList t =
        QStringLiteral(
            "OK InitializeError OutOfMemory ExceedClientCount DuplicateClientUniqueId HostNotAllowed JobNotFound "
            "JobOperationNotAllowed AlreadyRipped InvalidJobStatus ScheduleOperationError "
            "ScheduleColorManagementError ScheduleFontDownloadError FileNotFound FileLockError IniFileError DiskFull "
            "UnknownUserName UserAlreadyExist BadUserName BadPassword PasswordMismatch ExceedUserCount "
            "TooLongUserName TooLongPassword BadUserComment PatliteDefAccess UnknownPatlite PatliteAlreadyExist "
            "PatliteBadHost StopScheduling CategoryExisted CategorySelected AppleTalkNeedRebootAfp "
            "AppleTalkNeedRebootDriver CollectLogDuplicated JobProcError TagAlreadyExist ExceedTagCount "
            "RequestDuplicated Error")
            .split(QLatin1Char(' '));
    return t;
}

qint32 enumOf(const QStringList &texts, const QString &text)
{
    // indexOf gives -1 for a text not in the list, so adding 1 yields both the count from 1 and
    // the 0 that stands for unlisted.
    return qint32(texts.indexOf(text) + 1); // exact and case-sensitive; 0 when unlisted
}

QString textOf(const QStringList &texts, qint32 value)
{
    // The range test comes before at(), which must not be given an index outside the list; 0,
    // negative and too large values give an empty text.
    return value >= 1 && value <= texts.size() ? texts.at(value - 1) : QString(QLatin1String(""));
}
} // namespace

// Each pair below binds one list to both directions, so a listed text survives the round trip; an
// unlisted one becomes 0 and comes back empty.
PrintService_ServiceResult PrintService_ServiceResult_enumFromString(const QString &t)
{
    return enumOf(serviceTexts(), t);
}
QString PrintService_ServiceResult_stringFromEnum(PrintService_ServiceResult v)
{
    return textOf(serviceTexts(), v);
}
PrintService_CmsResResult PrintService_CmsResResult_enumFromString(const QString &t)
{
    return enumOf(cmsResTexts(), t);
}
QString PrintService_CmsResResult_stringFromEnum(PrintService_CmsResResult v)
{
    return textOf(cmsResTexts(), v);
}
PrintService_ResourceResult PrintService_ResourceResult_enumFromString(const QString &t)
{
    return enumOf(resourceTexts(), t);
}
QString PrintService_ResourceResult_stringFromEnum(PrintService_ResourceResult v)
{
    return textOf(resourceTexts(), v);
}
