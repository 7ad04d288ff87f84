#pragma once
// The "drop files" command that droplets send: its argument-dictionary keys, the
// script terms that set them and the type each value must have. The sender words
// the command by terms, the running Lobpress receives the keys and the option
// window reads them; all of them spell the names from here.

#include <QString>
#include <QStringView>

namespace lobpress::drop {

/// The dropped documents: a list of absolute paths (the command's direct parameter).
inline const QString FilePathListKey = QStringLiteral("filePathList");
/// The run's destination in its text form.
inline const QString ToPrinterKey = QStringLiteral("toPrinter");
/// The title of the profile selected when the window is shown.
inline const QString ProfileNameKey = QStringLiteral("profileName");
/// The option values: an XML property list in the server tag form.
inline const QString PrintOptionKey = QStringLiteral("printOption");
/// Carried by every droplet (always 0) and used by nothing: checked, then left out.
inline const QString CurrentTabKey = QStringLiteral("currentTab");
/// The switches; a switch the command does not carry counts as off.
inline const QString UseServerSettingKey = QStringLiteral("isUseServerSetting");
inline const QString WriteToFileKey = QStringLiteral("isWriteToFile");
inline const QString SameSettingForNextKey = QStringLiteral("isSameSettingForNext");
inline const QString PrintWithoutDialogKey = QStringLiteral("isPrintWithoutDlg");
inline const QString PassPrintOrderDialogKey = QStringLiteral("isPassPrintOrderDlg");

/// The error a drop command is answered with when the running Lobpress does not take
/// it now (busy with other documents); the error's text says why, for the user. The
/// sender may try again later; every other error is final.
inline const QString RefusedErrorName = QStringLiteral("com.orvanel.Lobpress.Error.DropRefused");

/// What a parameter's value must be.
enum class ValueType { Text, Switch, Integer };

/// One labelled parameter of the command: the term a script writes, the key it sets.
struct Parameter
{
    const char *term;
    const QString &key;
    ValueType type;
};

/// Every labelled parameter, in the order a droplet writes them.
inline const Parameter Parameters[] = {
    {"printer", ToPrinterKey, ValueType::Text},
    {"profile", ProfileNameKey, ValueType::Text},
    {"option", PrintOptionKey, ValueType::Text},
    {"currentTab", CurrentTabKey, ValueType::Integer},
    {"useServerSettings", UseServerSettingKey, ValueType::Switch},
    {"writeToFile", WriteToFileKey, ValueType::Switch},
    {"applyToAllFiles", SameSettingForNextKey, ValueType::Switch},
    {"direct", PrintWithoutDialogKey, ValueType::Switch},
    {"passPrintOrderDlg", PassPrintOrderDialogKey, ValueType::Switch},
};

/// The parameter a script term names, or null.
inline const Parameter *parameterForTerm(QStringView term)
{
    for (const Parameter &p : Parameters) {
        if (term == QLatin1String(p.term))
            return &p;
    }
    return nullptr;
}

/// The parameter that sets a dictionary key, or null (also for FilePathListKey).
inline const Parameter *parameterForKey(QStringView key)
{
    for (const Parameter &p : Parameters) {
        if (key == p.key)
            return &p;
    }
    return nullptr;
}

} // namespace lobpress::drop
