// Option values from outside (favorites, droplet scripts, the drop command's option
// text) through the bundle's convert table and every unit conversion. The input is
// key=value pairs, one a line or TAB-separated as in a favorite.

#include "FuzzSupport.h"
#include "ConvertFuzzing.h"

#include "Lobpress/options/DecimalText.h"
#include "Lobpress/options/PrintOptionConverter.h"

#include <QRegularExpression>

namespace {

// Gives the same raw text to each conversion, whether or not it is a number. Only integerOfDouble
// and formatF work on a parsed value.
void numberSteps(const QString &value)
{
    using PC = PrintOptionConverter;
    (void)PC::convertMmToCep(value);
    (void)PC::convertCepToMm(value);
    (void)PC::convertMagToVKTL(value);
    (void)PC::convertVKTLToMag(value);
    (void)PC::convertLineWidthToCanonical(value);
    (void)PC::convertLineWidthToInternal(value);
    (void)PC::getCepSizeFromPaperSizeType(value);
    (void)PC::getImpositionFinishedSheetDirection(value);

    (void)decimaltext::toDouble(value);
    (void)decimaltext::toInteger(value);
    (void)decimaltext::integerOfDouble(decimaltext::toDouble(value));
    (void)decimaltext::formatF(decimaltext::toDouble(value));
    (void)decimaltext::parsePattern(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    // Static, so the pattern is built once and not for every input.
    static const QRegularExpression separators(QStringLiteral("[\\n\\t]"));
    QVariantMap values;
    // Invalid UTF-8 becomes replacement characters, so any bytes give a text.
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    for (const QString &pair : text.split(separators, Qt::SkipEmptyParts)) {
        // Only the first equals sign splits: "a=b=c" gives key "a" and value "b=c". Without one
        // the whole piece is the key and the value is null; "=5" gives an empty key.
        const qsizetype equals = pair.indexOf(u'=');
        const QString key = equals < 0 ? pair : pair.left(equals);
        const QString value = equals < 0 ? QString() : pair.mid(equals + 1);
        // A repeated key keeps its last value in the map, but numberSteps still sees each one.
        values.insert(key, value);
        numberSteps(value);
    }
    fuzz::convertBothWays(values);

    using PC = PrintOptionConverter;
    // These steps change the map in place and share this one copy, so each works on what the
    // earlier ones left and their order decides what is covered.
    QVariantMap special = values;
    PC::swapCreaseKeyword(special);
    PC::saveScaleToFitValue(special);
    PC::setupScaleToFitValue(special);
    PC::convertToCanonicalOutlineEmphasisLevel(special);
    PC::convertToInternalOutlineEmphasisLevel(special);
    PC::convertToCanonicalGraphicsTreatmentEx(special);
    PC::convertToInternalGraphicsTreatmentEx(special);
    PC::convertToCanonicalPrinterMode(special);
    PC::convertToCanonicalPunch(special);
    PC::convertToInternalPunch(special);
    PC::convertToCanonicalImpositionKeyword(special);
    PC::convertToInternalImpositionKeyword(special);
    PC::convertImpositionSheetSize(special);
    return 0;
}
