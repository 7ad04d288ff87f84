// Special keywords: units, magnifications, line width, punch, crease, scale to fit,
// outline emphasis, graphics treatment, printer mode and job passwords.

#include "Lobpress/options/PrintOptionConverter.h"

#include "Lobpress/options/DecimalText_p.h"
#include "Lobpress/options/EncryptionLibrary.h"
#include "Lobpress/options/PrintOptionConverter_p.h"
#include "platform/Bundle.h"
#include "platform/SystemLog.h"

#include <cmath>
#include <cstring>

using namespace optionconv;
using decimaltext::Rounding;

namespace {

// The server's length unit is 1/14400 inch, so one millimetre is about 566.93 units.
constexpr double kUnitsPerInch = 14400.0;
constexpr double kMmPerInch = 25.4;
constexpr double kFullScalePercent = 100.0;
constexpr double kMagnificationStep = 10.0; // the server counts tenths of a percent
// Kept as float, so the line width conversions run in single precision from end to end.
constexpr float kThousandths = 1000.0f;
constexpr int kMaxCreases = 5;

} // namespace

QString PrintOptionConverter::convertMmToCep(const QString &mm)
{
    const double units = decimaltext::toDouble(mm) * kUnitsPerInch / kMmPerInch;
    return decimaltext::toText(
        decimaltext::round(decimaltext::parse(decimaltext::formatF(units)), 0, Rounding::HalfAwayFromZero));
}

// The result has two decimals, so "1440" gives "2.54". Neighbouring units can share a text: 1441
// is also shown as 2.54 and would go back as 1440.
QString PrintOptionConverter::convertCepToMm(const QString &cep)
{
    const double mm = decimaltext::toDouble(cep) * kMmPerInch / kUnitsPerInch;
    return decimaltext::toFixed(decimaltext::parse(decimaltext::formatF(mm)), 2);
}

// The server counts tenths of a percent away from full size, so 100 is 0, "141.4" is 414 and
// "70.7" is -293. Rounding to one decimal comes before the cut, because the double product can
// land just short of a whole step and would otherwise lose it. The cut itself drops a remaining
// fraction: 100.05 gives 0.5 steps and ends as 0.
QString PrintOptionConverter::convertMagToVKTL(const QString &percent)
{
    const double steps = (decimaltext::toDouble(percent) - kFullScalePercent) * kMagnificationStep;
    const decimaltext::Decimal rounded = decimaltext::round(decimaltext::parse(decimaltext::formatF(steps)), 1,
                                                            Rounding::HalfAwayFromZero);
    // The integer part, cut toward zero like "%d" of the rounded number.
    return decimaltext::toText(decimaltext::Decimal{rounded.mantissa / (rounded.scale ? 10 : 1), 0, rounded.valid});
}

// The inverse keeps one decimal, which is exactly one step: "-293" gives "70.7" and "0" gives
// "100.0".
QString PrintOptionConverter::convertVKTLToMag(const QString &vktl)
{
    const double percent = double(decimaltext::toInteger(vktl)) / kMagnificationStep + kFullScalePercent;
    return decimaltext::toFixed(decimaltext::parse(decimaltext::formatF(percent)), 1);
}

// Thousandths of the given unit as a whole number: "0.25" becomes 250. Halves are rounded away
// from zero by lround.
QString PrintOptionConverter::convertLineWidthToCanonical(const QString &mm)
{
    const float width = float(decimaltext::toDouble(mm));
    return decimal(std::lround(width * kThousandths));
}

// Writes three decimals, so "250" becomes "0.250" and "12500" becomes "12.500". The replacement
// makes sure the separator is a dot, which the way back expects.
QString PrintOptionConverter::convertLineWidthToInternal(const QString &thousandths)
{
    const float width = float(decimaltext::toInteger(thousandths)) / kThousandths;
    return QString::asprintf("%05.3f", double(width)).replace(u',', u'.');
}

// Describes the same creases as seen from the opposite edge of the paper. First the numbering is
// reversed, then each position is measured from the other side. With length 168378, creases at
// 50000 and 60000 become 108378 and 118378, so the rising order is kept. Without a paper length
// the numbering is still reversed, but the positions stay as they are.
void PrintOptionConverter::swapCreaseKeyword(QVariantMap &dict)
{
    static const QStringList kGroups = {QStringLiteral("CreasePosition"), QStringLiteral("CreaseDirection"),
                                        QStringLiteral("CreasePressureLevel")};
    // Position, direction and pressure of a crease move together; swapping one group alone would
    // attach its values to a different crease.
    const auto swapCreases = [&](int a, int b) {
        for (const QString &group : kGroups)
            swapKeywordValue(dict, group + decimal(a), group + decimal(b));
    };
    if (hasValue(dict, QStringLiteral("CreaseNum"))) {
        // The pairs are taken from the outside inwards, and with three or five creases the middle
        // one keeps its number. A single crease, or a count outside 2 to 5, needs no swap here.
        switch (integerValue(dict.value(QStringLiteral("CreaseNum")))) {
        case 2: swapCreases(1, 2); break;
        case 3: swapCreases(1, 3); break;
        case 4:
            swapCreases(1, 4);
            swapCreases(2, 3);
            break;
        case 5:
            swapCreases(1, 5);
            swapCreases(2, 4);
            break;
        default: break;
        }
    }
    const QString lengthKey = QStringLiteral("ChgPrintPaperSizeLength");
    if (!hasValue(dict, lengthKey))
        return;
    const long long length = integerValue(dict.value(lengthKey));
    // All five slots are checked, whatever CreaseNum says, and those without a value are passed
    // over.
    for (int i = 1; i <= kMaxCreases; ++i) {
        const QString key = QStringLiteral("CreasePosition") + decimal(i);
        if (!hasValue(dict, key))
            continue;
        const long long position = integerValue(dict.value(key));
        // A crease beyond the sheet has no position from the other edge; it goes to
        // that edge instead of wrapping around to a four-billion-unit distance.
        long long fromOtherEdge = 0;
        // The built-in returns true when the difference does not fit into a long long, as with a
        // huge length and a negative position. The position is then removed, since no usable
        // number exists for it.
        if (__builtin_sub_overflow(length, position, &fromOtherEdge)) {
            platform::log::write(QStringLiteral("### # ") + key + QStringLiteral(" out of range, refused"));
            dict.remove(key);
            continue;
        }
        if (fromOtherEdge < 0) {
            platform::log::write(QStringLiteral("### # ") + key + QStringLiteral(" beyond the paper length, set to 0"));
            fromOtherEdge = 0;
        }
        dict.insert(key, decimal(fromOtherEdge));
    }
}

// Takes the fitting value of the active pane and stores it under the shared key, with False for
// the other modes. It has to run while the two pane keys are still there: after
// convertToCanonicalImpositionKeyword has removed them, it would overwrite Fitting with False.
void PrintOptionConverter::saveScaleToFitValue(QVariantMap &dict)
{
    const QString mode = text(dict.value(QStringLiteral("ImpositionMode_ImpositionCustomMode")));
    QVariant fitting = QStringLiteral("False");
    if (mode == QLatin1String("Nup") && dict.contains(QStringLiteral("ImpositionNup_Fitting")))
        fitting = dict.value(QStringLiteral("ImpositionNup_Fitting"));
    else if (mode == QLatin1String("Booklet") && dict.contains(QStringLiteral("ImpositionBooklet_Fitting")))
        fitting = dict.value(QStringLiteral("ImpositionBooklet_Fitting"));
    dict.insert(QStringLiteral("Fitting"), fitting);
}

// Hands the shared value back to the pane that the joined mode names. That key is written by
// convertToInternalImpositionKeyword, so on data from the server this has to come after it. For
// Off and Template neither pane is changed.
void PrintOptionConverter::setupScaleToFitValue(QVariantMap &dict)
{
    const QString modeKey = QStringLiteral("ImpositionMode_ImpositionCustomMode");
    if (!dict.contains(modeKey) || !dict.contains(QStringLiteral("Fitting")))
        return;
    const QString mode = text(dict.value(modeKey));
    if (mode == QLatin1String("Nup"))
        dict.insert(QStringLiteral("ImpositionNup_Fitting"), dict.value(QStringLiteral("Fitting")));
    else if (mode == QLatin1String("Booklet"))
        dict.insert(QStringLiteral("ImpositionBooklet_Fitting"), dict.value(QStringLiteral("Fitting")));
}

// The on/off switch is derived from the level: "Emphasis0" means off, and any other text means on.
void PrintOptionConverter::convertToCanonicalOutlineEmphasisLevel(QVariantMap &dict)
{
    const bool off = text(dict.value(QStringLiteral("OutlineEmphasisLevel"))) == QLatin1String("Emphasis0");
    dict.insert(QStringLiteral("OutlineEmphasis"), off ? QStringLiteral("False") : QStringLiteral("True"));
}

// The level is the same keyword on both sides, so the way back derives the switch again and
// ignores the value that came in.
void PrintOptionConverter::convertToInternalOutlineEmphasisLevel(QVariantMap &dict)
{
    convertToCanonicalOutlineEmphasisLevel(dict);
}

// Splits the joined value in two: JobText becomes Job and Text, JobImage becomes Job and Image.
// "System" and unknown values both become System and Image. Without the joined key, existing base
// and mode values are left alone.
void PrintOptionConverter::convertToCanonicalGraphicsTreatmentEx(QVariantMap &dict)
{
    if (!dict.contains(QStringLiteral("GraphicsTreatmentEx")))
        return;
    const QString ex = text(dict.value(QStringLiteral("GraphicsTreatmentEx")));
    QString base = QStringLiteral("System"), mode = QStringLiteral("Image");
    if (ex == QLatin1String("JobImage")) {
        base = QStringLiteral("Job");
    } else if (ex == QLatin1String("JobText")) {
        base = QStringLiteral("Job");
        mode = QStringLiteral("Text");
    }
    dict.insert(QStringLiteral("GraphicsTreatmentBase"), base);
    dict.insert(QStringLiteral("GraphicsTreatmentMode"), mode);
}

// A System base wins whatever the mode says, so System with Text comes back as plain System. Any
// other base gives JobText for Text and JobImage for the rest. Both keys are required.
void PrintOptionConverter::convertToInternalGraphicsTreatmentEx(QVariantMap &dict)
{
    const QString baseKey = QStringLiteral("GraphicsTreatmentBase"), modeKey = QStringLiteral("GraphicsTreatmentMode");
    if (!dict.contains(baseKey) || !dict.contains(modeKey))
        return;
    QString ex = QStringLiteral("JobImage");
    if (text(dict.value(baseKey)) == QLatin1String("System"))
        ex = QStringLiteral("System");
    else if (text(dict.value(modeKey)) == QLatin1String("Text"))
        ex = QStringLiteral("JobText");
    dict.insert(QStringLiteral("GraphicsTreatmentEx"), ex);
}

// The 1200 dpi settings have keys of their own, and outside Contone600dpi their values replace
// those under the general keys. A missing 1200 dpi key leaves the general one unchanged.
void PrintOptionConverter::convertToCanonicalPrinterMode(QVariantMap &dict)
{
    if (text(dict.value(QStringLiteral("PrinterMode"))) == QLatin1String("Contone600dpi"))
        return;
    if (dict.contains(QStringLiteral("IQImageSettingToText1200dpi")))
        dict.insert(QStringLiteral("IQImageSettingToText"), dict.value(QStringLiteral("IQImageSettingToText1200dpi")));
    if (dict.contains(QStringLiteral("IndividualGraphicsScreen1200dpi")))
        dict.insert(QStringLiteral("IndividualGraphicsScreen"),
                    dict.value(QStringLiteral("IndividualGraphicsScreen1200dpi")));
}

namespace {

// No side is the beginning of another, so a joined value can match one side at most and the order
// does not matter.
const QStringList &punchSides()
{
    static const QStringList sides = {QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Top"),
                                      QStringLiteral("Bottom"), QStringLiteral("MixSize")};
    return sides;
}

// MixSize combines with the fixed hole counts but not with HolesMulti.
bool isPunchHoles(const QString &side, const QString &holes)
{
    static const QStringList kHoles = {QStringLiteral("Holes2"), QStringLiteral("Holes3"), QStringLiteral("Holes4"),
                                       QStringLiteral("HolesMulti")};
    if (!kHoles.contains(holes))
        return false;
    return !(side == QLatin1String("MixSize") && holes == QLatin1String("HolesMulti"));
}

} // namespace

// Splits the joined value at the end of the side name: "LeftHoles2" gives Left and Holes2. Both
// parts are set together, so a known side with an unknown hole count, such as "LeftHoles5", gives
// None for both and not a half-filled pair.
void PrintOptionConverter::convertToCanonicalPunch(QVariantMap &dict)
{
    const QString joinedKey = QStringLiteral("Punch_PunchHoles");
    if (!dict.contains(joinedKey))
        return;
    const QString joined = text(dict.value(joinedKey));
    QString punch = QStringLiteral("None"), holes = QStringLiteral("None");
    for (const QString &side : punchSides()) {
        if (joined.startsWith(side) && isPunchHoles(side, joined.mid(side.size()))) {
            punch = side;
            holes = joined.mid(side.size());
            break;
        }
    }
    dict.insert(QStringLiteral("Punch"), punch);
    dict.insert(QStringLiteral("PunchHoles"), holes);
    dict.remove(joinedKey);
}

// Joins the pair under the same rule that split it. A side without holes, or holes without a known
// side, becomes None. If either key is missing, nothing is joined or removed.
void PrintOptionConverter::convertToInternalPunch(QVariantMap &dict)
{
    const QString punchKey = QStringLiteral("Punch"), holesKey = QStringLiteral("PunchHoles");
    if (!dict.contains(punchKey) || !dict.contains(holesKey))
        return;
    const QString punch = text(dict.value(punchKey)), holes = text(dict.value(holesKey));
    const bool known = punchSides().contains(punch) && isPunchHoles(punch, holes);
    dict.insert(QStringLiteral("Punch_PunchHoles"), known ? punch + holes : QStringLiteral("None"));
    dict.remove(punchKey);
    dict.remove(holesKey);
}

// This list decides what convertJobPasswords processes, so a further password keyword has to be
// added here to be converted. The reference is to a static list and stays valid.
const QStringList &PrintOptionConverter::jobPasswordKeywords()
{
    static const QStringList keys = {QStringLiteral("SecurityPrintPassword"), QStringLiteral("RscPassword"),
                                     QStringLiteral("AuthJobPassword")};
    return keys;
}

// Encodes the passwords for the server or decodes them for the panes, in place. One failure does
// not stop the loop: the remaining keys are still converted, and failedKeys names those that were
// not. The caller has to check ok before sending, because the message for the encoding direction
// tells the user that the job was not sent.
OptionConversionResult PrintOptionConverter::convertJobPasswords(QVariantMap &dict, bool toCanonical)
{
    OptionConversionResult result;
    for (const QString &key : jobPasswordKeywords()) {
        if (!hasValue(dict, key))
            continue;
        // Bind on first need: a worker thread may convert before any pane host exists.
        if (!encryption::isBound())
            encryption::loadEncDec(platform::Bundle::main().resourcePath().toUtf8().constData());
        // A copy of its own that can be modified, so that it can be overwritten right after the
        // call.
        QByteArray input = text(dict.value(key)).toUtf8();
        // The calls below are given no length, so the size has to be the one the encryption
        // interface defines. Zero filling leaves the text terminated from the start.
        char buffer[encryption::kBufferSize] = {};
        const int32_t rc = toCanonical ? encryption::encode(input.constData(), buffer)
                                       : encryption::decode(input.constData(), buffer);
        std::memset(input.data(), 0, size_t(input.size()));
        if (rc != 0) {
            platform::log::write(toCanonical ? QStringLiteral("### ### encode error")
                                             : QStringLiteral("### ### decode error"));
            // Whatever the failed call may have written is discarded, so an empty text replaces
            // the old value under this key.
            buffer[0] = '\0';
            result.ok = false;
            result.failedKeys << key;
        }
        dict.insert(key, QString::fromUtf8(buffer));
        // This has to follow the insert, which reads its text from the buffer.
        std::memset(buffer, 0, sizeof buffer);
    }
    if (!result.ok) {
        result.message = toCanonical
                             ? QStringLiteral("The job password could not be encrypted, so the job was not sent. "
                                              "Check that the encryption key is set up, or use a shorter password.")
                             : QStringLiteral("A saved job password could not be decrypted; please enter it again.");
    }
    return result;
}
