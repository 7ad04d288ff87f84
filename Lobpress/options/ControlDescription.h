#pragma once
// One option control's description: the dictionary, keyed by control name in the
// control-description plist of a pane, that names the option's main keyword, the
// kind of control, its texts, choices, icons and rules. This class reads the keys
// with their defaults; the option control view builds its widgets from it.
// Headless: no widgets here, so the engine and its tests can read descriptions too.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace platform {
class Bundle;
}

/// The kinds of control a description can ask for.
enum class ControlKind {
    None, ///< no control_type: group icon and group title only
    CheckBox,
    TextFieldNumber,
    TextFieldText,
    SecureTextFieldText,
    Slider,
    RadioButton,
    HRadioButton,
    PopupButton,
    DatePicker,
    Unknown, ///< a control_type text that names none of the above
};

/// Text fields' validation kinds, chosen by "text_type".
enum TextFieldUnit : unsigned {
    kUnitEmail = 7,
    kUnitAscii = 8,
    kUnitPageNumbers = 9,
    kUnitFreeText = 10,
};

namespace controldesc {
inline constexpr int kDefaultHeadWidth = 36;
inline constexpr int kDefaultMaxDigit = 256;
inline constexpr int kParagraphIndent = 18;
inline constexpr int kSliderDefaultMin = 0;
inline constexpr int kSliderDefaultMax = 100;
inline constexpr int kSliderDefaultValue = 50;
/// More blank rows than a screen holds many times over are a mistake, and their
/// height would not fit a widget.
inline constexpr int kMaxBlankLineCount = 1000;
inline constexpr const char *kDefaultGroupIcon = "group_icon";
/// The strings table that holds a pane's control texts.
inline constexpr const char *kStringsTable = "UI";
} // namespace controldesc

class ControlDescription
{
public:
    ControlDescription() = default;
    explicit ControlDescription(QVariantMap dictionary);

    const QVariantMap &dictionary() const { return m_dict; }
    bool isEmpty() const { return m_dict.isEmpty(); }
    bool has(const QString &key) const { return m_dict.contains(key); }

    /// The entry as text (numbers and booleans written out); null when absent.
    QString text(const QString &key) const;
    /// Whether the entry is present and not an empty text.
    bool hasText(const QString &key) const;
    /// The boolean rule of descriptions: a plist boolean or number, or a text that
    /// begins with Y, y, T, t or a digit 1 to 9. Absent: false.
    bool flag(const QString &key) const;
    /// The leading integer of a number or text entry; `fallback` when absent.
    int integer(const QString &key, int fallback) const;
    QVariantMap dictionaryEntry(const QString &key) const;
    QStringList textList(const QString &key) const;

    QString mainKeyword() const { return text(QStringLiteral("mainKeyword")); }
    QString controlType() const { return text(QStringLiteral("control_type")); }
    ControlKind kind() const { return m_kind; }
    /// Text, number and secure field types (by prefix, as values are read and written).
    bool isTextType() const { return m_isTextType; }

    /// "defchoice", else "default" (null when neither).
    QString initialValue() const;
    /// "default" when present and not empty, else null.
    QString defaultValue() const;

    QVariantList choices() const;
    int choiceCount() const { return int(m_choices.size()); }
    QString choiceValue(int index) const;
    QString choiceText(int index) const;
    bool choiceIsSeparator(int index) const;
    /// Index of the first choice with the value; -1 when none.
    int indexOfChoice(const QString &value) const;

    /// Field limits: "max_digit" when above 0, else 256; "max_byte" when above 0, else none.
    int maxDigit() const;
    std::optional<int> maxByte() const;
    /// The validation unit of a text field from "text_type".
    unsigned textUnit() const;
    /// Head column width for an already localized head text: 0 without a head text.
    int headWidth(const QString &localizedHead) const;
    int indent() const { return flag(QStringLiteral("isParagraph")) ? controldesc::kParagraphIndent : 0; }
    /// "blank_line_count"; a count beyond kMaxBlankLineCount either way is refused (0).
    int blankLineCount() const;
    QStringList otherControls() const { return textList(QStringLiteral("other_controls")); }

    /// The title for a pane: "text_<pane>" when a pane is named and has that entry,
    /// else "text"; untranslated (the caller localizes it).
    QString titleKey(const QString &paneName) const;

    static ControlKind kindOf(const QString &controlType);

private:
    /// A choice as the controls read it: its value and text written out (null when
    /// absent) and whether it only separates the choices around it.
    struct Choice
    {
        QString value;
        QString text;
        bool hasValue = false;
        bool separator = false;
    };

    // Read once when the description is made: a control asks for its kind and its
    // choices again and again while it builds and while the rules validate it.
    QVariantMap m_dict;
    ControlKind m_kind = ControlKind::None;
    bool m_isTextType = false; ///< asked by every read of the control's value
    QList<Choice> m_choices;
};

/// Localizes description texts through a pane bundle's "UI" strings table; a key
/// without translation (or without bundle) shows as itself.
QString localizedControlText(const platform::Bundle *bundle, const QString &key);

/// The date-value rule: "now" the current time, "now<seconds>" that far from now,
/// any other "now..." the current time, else seconds since 1970 (fractions allowed).
/// Date values held as dates are taken as they are.
QDateTime descriptionDate(const QVariant &value, const QDateTime &now = QDateTime::currentDateTimeUtc());
/// A date as whole seconds since 1970 ("%d").
QString descriptionDateText(const QDateTime &date);

/// Where a pane bundle's control descriptions live when the host application names
/// them: the "OVPOD" plist of the application whose PlugIns folder holds the pane.
/// Empty when the application names none or the file is missing.
QString controlDescriptionPathForPane(const QString &paneBundlePath);
/// The control descriptions of a pane bundle: the host's OVPOD plist, else the
/// bundle's own UI.plist. Empty when neither reads.
QVariantMap readControlDescriptions(const platform::Bundle *paneBundle);

/// "checkbox" when the named description's defchoice is "True" or "False" and it
/// has exactly two choices; else "unknown".
QString getMainKeywordType(const QVariantMap &descriptions, const QString &key);
