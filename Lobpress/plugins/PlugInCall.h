#pragma once
// Every call into plug-in code goes through callPlugIn: whatever the plug-in
// throws (a std::exception, our platform exception, or any other object) stops at
// this boundary with one log line naming the plug-in, the step and the exception,
// so one broken bundle never takes the other panes or the program with it.

#include <QString>
#include <utility>

namespace lobpress::plugins {

/// Log-line prefix of a plug-in call that threw.
inline const QString kPlugInFailedLine = QStringLiteral("### ## plug-in %1 failed in %2: %3");

/// Describes the exception being handled; call only inside a catch block.
QString describeCurrentException();

/// Writes the log line for the exception being handled; call only inside a catch block.
void logPlugInFailure(const QString &plugIn, const char *step);

/// Runs `call` (plug-in code); false when it threw, after logging it.
template <typename Call> bool callPlugIn(const QString &plugIn, const char *step, Call &&call)
{
    try {
        std::forward<Call>(call)();
        return true;
    } catch (...) {
        logPlugInFailure(plugIn, step);
        return false;
    }
}

} // namespace lobpress::plugins
