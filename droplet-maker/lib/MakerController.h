#pragma once
// The droplet maker's one run: find the application that launched it, read the
// droplet's target path and script from the files its user defaults name (or from
// the fallback files in our own Resources folder), write the droplet, and quit
// 0.1 s later whatever happened. Failures go to the log; the exit status tells the
// launching application whether the droplet was written (kExitWritten) or not
// (kExitNotWritten), since something else may stand at the target.

#include <QObject>
#include <QString>

namespace lobforge {

class MakerController : public QObject
{
    Q_OBJECT
public:
    static inline const QString kAppletPathKey = QStringLiteral("Applet path");
    static inline const QString kAppletScriptKey = QStringLiteral("Applet script");
    static inline const QString kPathResourceName = QStringLiteral("path");
    static inline const QString kScriptResourceName = QStringLiteral("Script");
    static inline const QString kTextType = QStringLiteral("txt");
    /// How long the program lingers after its work.
    static constexpr int kTerminateDelayMs = 100;
    static constexpr int kExitWritten = 0;
    static constexpr int kExitNotWritten = 1;

    using QObject::QObject;

    /// The whole run; ends with promptToTerminate().
    void applicationDidFinishLaunching();
    /// Quits the application kTerminateDelayMs later.
    void promptToTerminate();
    /// Quits with kExitWritten when this run wrote the droplet, else kExitNotWritten.
    void terminateApp();

private:
    bool m_written = false;
};

} // namespace lobforge
