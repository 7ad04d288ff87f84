#pragma once
// Exceptions that carry a name and a reason, as job steps, file operations and
// sheets raise them. Both are localized texts or localization keys; the step's
// boundary catches them and shows them with ExceptionAlert.

#include <QString>
#include <QVariantMap>
#include <exception>
#include <string>

namespace platform {

class Exception : public std::exception
{
public:
    Exception(QString name, QString reason, QVariantMap userInfo = {});

    const QString &name() const { return m_name; }
    const QString &reason() const { return m_reason; }
    const QVariantMap &userInfo() const { return m_userInfo; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_name;
    QString m_reason;
    QVariantMap m_userInfo;
    std::string m_what;
};

/// Throws a platform::Exception; the idiom of "raise name: reason".
[[noreturn]] void raise(const QString &name, const QString &reason, const QVariantMap &userInfo = {});

} // namespace platform
