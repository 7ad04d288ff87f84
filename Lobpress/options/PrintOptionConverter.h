#pragma once
// Conversion of a job's print options between their three forms:
//   - internal PPD-keyword form: as the option controls hold the values (joined keys
//     such as "Punch_PunchHoles", sizes in mm, magnifications in percent);
//   - canonical PPD-keyword form: job record and saved settings (sizes in 1/14400 inch,
//     job passwords encrypted);
//   - server tag form: option string, favorite files, droplet scripts.
// Internal <-> canonical is a fixed normalisation (class operations, in place);
// canonical <-> tag is driven by the convert-table plist of the main bundle.
//
// Everything here is headless and may run on any thread: the only shared state is
// the parsed convert table, kept behind one lock and replaced when its file changes.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

/// The outcome of a normalisation that can fail in a way the user must hear about.
/// Today that is only a job password that could not be encrypted (or decrypted): the
/// job must then not be queued, since the server would get an empty password.
struct OptionConversionResult
{
    bool ok = true;
    /// The option keywords whose value could not be converted (e.g. "SecurityPrintPassword").
    QStringList failedKeys;
    /// A sentence for the user, empty when ok.
    QString message;

    explicit operator bool() const { return ok; }
};

class PrintOptionConverter
{
public:
    /// The process-wide converter (made on first use; thread-safe).
    static PrintOptionConverter &sharedInstance();

    // --- convert table driven: canonical <-> server tag -------------------------

    /// Canonical dictionary -> new tag dictionary. Keywords without a table entry and
    /// values that do not convert are dropped (and logged, never with a password).
    QVariantMap toInputMgrFormat(const QVariantMap &canonical) const;
    /// Tag dictionary -> new canonical dictionary.
    QVariantMap toPpdKeywordFormat(const QVariantMap &tags) const;

    /// The convert table (empty map when the plist is missing). Parsed once and
    /// reused while its file keeps its modification time and size.
    QVariantMap convertTable() const;
    /// Path of the convert table in use (the main bundle's resource named by
    /// "convertTableFileName" of miscellaneous.plist, "ConvertTable" by default).
    QString convertTablePath() const;
    /// Points the converter at another table file (tests, tools). Empty: back to the bundle's.
    void setConvertTablePath(const QString &path);

    /// The tag value of one option through the table; null when it does not convert.
    QVariant inputMgrTagValue(const QString &mainKeyword, const QVariant &value) const;

    // Table steps, public for the callers that convert one value at a time.
    QVariant _addNumber(const QVariant &a, const QVariant &b) const;
    QString _inputMgrTagKey(const QVariantMap &entry) const;
    QString _findMainKeyword(const QVariantMap &table, const QString &tagName) const;
    QVariant _optionKeyword(const QVariantMap &entry, const QVariant &tagValue) const;
    QVariant _inputMgrTagValue(const QVariantMap &entry, const QVariant &value) const;
    QVariant _suffixNumber(const QString &text) const;

    static void _extraProcessToInputMgrFormat(const QVariantMap &canonical, const QVariantMap &table,
                                              QVariantMap &tags);
    static void _extraProcessToPpdKeywordFormat(const QVariantMap &tags, const QVariantMap &table,
                                                QVariantMap &canonical);
    /// true when the dictionary has NO "MediaTypeWeightValue" entry.
    static bool mediaTypeWeightValueExist(const QVariantMap &dict);

    // --- fixed normalisation: internal <-> canonical (in place) ------------------

    /// Internal -> canonical. Returns a failure (and leaves the password empty) when a
    /// job password could not be encrypted; callers must not queue the job then.
    static OptionConversionResult convertToCanonicalPpdKeyword(QVariantMap &dict, bool convertCustomFlg = true);
    /// Canonical -> internal. A password that does not decrypt is left empty and
    /// reported in the result.
    static OptionConversionResult convertToInternalPpdKeyword(QVariantMap &dict);

    static void joinKeyword(QVariantMap &dict, const QString &joinedMainKeyword);
    static void splitKeyword(QVariantMap &dict, const QString &joinedMainKeyword);
    static void swapKeywordValue(QVariantMap &dict, const QString &key1, const QString &key2);

    // --- special keywords ---------------------------------------------------------

    static QString convertMmToCep(const QString &mm);                      ///< mm -> 1/14400 inch
    static QString convertCepToMm(const QString &cep);                     ///< 1/14400 inch -> mm ("%.2f")
    static QString convertMagToVKTL(const QString &percent);               ///< 105.5 -> "55"
    static QString convertVKTLToMag(const QString &vktl);                  ///< "55" -> "105.5"
    static QString convertLineWidthToCanonical(const QString &mm);         ///< "0.25" -> "250"
    static QString convertLineWidthToInternal(const QString &thousandths); ///< "250" -> "0.250"
    static void swapCreaseKeyword(QVariantMap &dict);
    static void saveScaleToFitValue(QVariantMap &dict);
    static void setupScaleToFitValue(QVariantMap &dict);
    static void convertToCanonicalOutlineEmphasisLevel(QVariantMap &dict);
    static void convertToInternalOutlineEmphasisLevel(QVariantMap &dict);
    static void convertToCanonicalGraphicsTreatmentEx(QVariantMap &dict);
    static void convertToInternalGraphicsTreatmentEx(QVariantMap &dict);
    static void convertToCanonicalPrinterMode(QVariantMap &dict);
    static void convertToCanonicalPunch(QVariantMap &dict);
    static void convertToInternalPunch(QVariantMap &dict);
    /// Encrypts (toCanonical) or decrypts every non-empty job password in place.
    static OptionConversionResult convertJobPasswords(QVariantMap &dict, bool toCanonical);
    /// The job-password option keywords.
    static const QStringList &jobPasswordKeywords();

    // --- imposition -------------------------------------------------------------

    static void convertToCanonicalImpositionKeyword(QVariantMap &dict);
    static void convertToInternalImpositionKeyword(QVariantMap &dict);
    static QString getImpositionFinishedSheetDirection(const QString &paperType);
    static void restoreDefaultSettigImposition(QVariantMap &dict, const QString &impositionMode);
    /// {"typeNum","height","width"} as texts (1/14400 inch); empty map for an unknown type.
    static QVariantMap getCepSizeFromPaperSizeType(const QString &paperType);
    static void convertImpositionSheetSize(QVariantMap &dict);

    PrintOptionConverter(const PrintOptionConverter &) = delete;
    PrintOptionConverter &operator=(const PrintOptionConverter &) = delete;

private:
    PrintOptionConverter();
    ~PrintOptionConverter();
    struct Private;
    std::unique_ptr<Private> d;
};
