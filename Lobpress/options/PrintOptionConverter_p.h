#pragma once
// Private helpers shared by the files of PrintOptionConverter.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace optionconv {

/// A value "present and non-empty": not null, and not empty text.
bool hasValue(const QVariantMap &dict, const QString &key);
/// The value as text (booleans as "True"/"False").
QString text(const QVariant &value);
/// Integer value of a text or number, 0 for anything else.
long long integerValue(const QVariant &value);
/// true for a text equal to "True" ignoring case, else the value's truth.
bool boolValueIfString(const QVariant &value);
/// "%d" of an integer, written as text.
QString decimal(long long value);
/// The integer of the text from its first decimal digit on; invalid without a digit.
QVariant suffixNumberOf(const QString &text);
/// Keys whose values never reach a log line.
bool isSecretKey(const QString &key);

} // namespace optionconv
