#pragma once
// Filling the placeholders of a localized message: each "%@", "%d", "%ld", "%u",
// "%i" or "%s" takes the next argument as text, "%%" is a percent sign. Messages
// come from strings tables that translators write, so they are never handed to
// printf: a placeholder without an argument becomes empty and nothing else is read.

#include <QString>
#include <QStringList>

QString fillPlaceholders(const QString &format, const QStringList &arguments);
