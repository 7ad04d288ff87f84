#pragma once
// Small questions about the variant values that stand for the platform's objects.

#include <QVariant>

namespace platform {

/// Whether the value is an integer number object: no boolean, no real. Records
/// read from property lists use it where a field must be an <integer>.
inline bool isInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return true;
    default: return false;
    }
}

/// Whether the value is a number object. Booleans count: the platform keeps them
/// in its number class, and stored settings rely on reading them as 1 and 0.
inline bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: return true;
    default: return isInteger(value);
    }
}

} // namespace platform
