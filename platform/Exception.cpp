/*
 * Joins name and reason into the what() text once, at construction.
 */
#include "platform/Exception.h"

namespace platform {

// m_what is built from the members because the parameters are already moved from.
Exception::Exception(QString name, QString reason, QVariantMap userInfo)
    : m_name(std::move(name)),
      m_reason(std::move(reason)),
      m_userInfo(std::move(userInfo)),
      m_what((m_name + QStringLiteral(": ") + m_reason).toStdString())
{}

void raise(const QString &name, const QString &reason, const QVariantMap &userInfo)
{
    throw Exception(name, reason, userInfo);
}

} // namespace platform
