#pragma once
// The three alert forms every window and job step uses. They run application-modal
// through the platform's alert presenter (platform::runAlert); call them on the main
// thread.

#include "platform/Alert.h"

#include <QString>
#include <exception>

namespace platform {
class Exception;
}

/// Title: the exception's name; message: the localized "Exception: %@" with the
/// localized reason in place of "%@". Nothing for null.
void ExceptionAlert(const platform::Exception *exception);
void ExceptionAlert(const platform::Exception &exception);
/// Any other exception shows as name "Exception" with its what() as the reason.
void ExceptionAlert(const std::exception &exception);

/// An alert without title showing the message as plain text. Nothing for a null text.
void WarningAlert(const QString &message);

/// An alert with the given title and message. Nothing when the message is null.
void SimpleAlert(const QString &title, const QString &message);

/// A warning-style alert request (message and informative text only when given),
/// for the caller to run with platform::runAlert.
platform::AlertRequest SimpleAlertObject(const QString &informativeText, const QString &messageText);
