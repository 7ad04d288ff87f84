/*
 * Builds warning-style alert requests from exceptions or plain strings and hands them to
 * platform::runAlert, except in SimpleAlertObject, which leaves the running to its caller. The
 * exception overloads all end in showException, which localizes the reason; texts given to
 * WarningAlert and SimpleAlert go into the request unchanged. Nothing is kept between calls.
 */
#include "Common/Alerts.h"

#include "Common/BundleSupport.h"
#include "platform/Exception.h"

namespace {

const QString kExceptionFormatKey = QStringLiteral("Exception: %@");
const QString kGenericExceptionName = QStringLiteral("Exception");

void showException(const QString &name, const QString &reason)
{
    platform::AlertRequest request;
    request.style = platform::AlertStyle::Warning;
    request.messageText = name;
    // The reason is itself a localization key; substitute it by hand rather than
    // through a format, so that a "%" in it stays plain text.
    request.informativeText =
        BSLocalizedString(kExceptionFormatKey).replace(QStringLiteral("%@"), BSLocalizedString(reason));
    platform::runAlert(request);
}

} // namespace

void ExceptionAlert(const platform::Exception *exception)
{
    if (exception)
        showException(exception->name(), exception->reason());
}

void ExceptionAlert(const platform::Exception &exception)
{
    ExceptionAlert(&exception);
}

void ExceptionAlert(const std::exception &exception)
{
    // The dynamic type decides: a platform::Exception caught as a std::exception still shows its
    // own name and reason instead of the generic ones.
    if (const auto *own = dynamic_cast<const platform::Exception *>(&exception)) {
        ExceptionAlert(own);
        return;
    }
    showException(kGenericExceptionName, QString::fromLocal8Bit(exception.what()));
}

void WarningAlert(const QString &message)
{
    // Only a null string is silent; an empty but non-null one still raises an alert.
    if (message.isNull())
        return;
    platform::AlertRequest request;
    request.style = platform::AlertStyle::Warning;
    request.informativeText = message;
    platform::runAlert(request);
}

void SimpleAlert(const QString &title, const QString &message)
{
    if (message.isNull())
        return;
    platform::AlertRequest request;
    request.style = platform::AlertStyle::Warning;
    request.messageText = title;
    request.informativeText = message;
    platform::runAlert(request);
}

platform::AlertRequest SimpleAlertObject(const QString &informativeText, const QString &messageText)
{
    platform::AlertRequest request;
    request.style = platform::AlertStyle::Warning;
    // A null argument leaves the request's own default in place, whereas an empty string is
    // assigned over it.
    if (!messageText.isNull())
        request.messageText = messageText;
    if (!informativeText.isNull())
        request.informativeText = informativeText;
    return request;
}
