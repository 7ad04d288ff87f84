// Saves a droplet as the option window's Save Applet panel does (its controller,
// AppPreference's hand-off, the droplet maker of the main bundle), for the droplets'
// end-to-end test. Placed inside a copy of Lobpress.app, it is the application that
// starts the droplet maker, so the maker finds that bundle as it finds Lobpress.
//
//   SaveApplet FOLDER NAME DESTINATION
//
// The direct-print and skip-order boxes are on, the option values are 2 copies and
// a droplet already at the target is replaced (the replace question is answered
// with Replace). Ends 0 when the droplet was written, 1 when it was not, 2 on bad
// arguments.

#include "Lobpress/window/SaveAppletController.h"
#include "platform/Alert.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>

namespace {

enum Status { Written = 0, NotWritten = 1, BadArguments = 2 };
constexpr int kArgumentCount = 3;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() != kArgumentCount)
        return BadArguments;

    platform::ScriptedAlertPresenter alerts;
    alerts.queueAnswer(platform::AlertFirstButtonReturn); // Replace

    lobpress::window::AppletSource source;
    source.profileTitle = QStringLiteral("Droplet \"profile\"");
    source.destinationText = arguments.at(2);
    source.printOption = QVariantMap{{QStringLiteral("Copies"), QStringLiteral("2")}};

    lobpress::window::SaveAppletController controller(platform::UserDefaults::standard());
    bool checked = false;
    int status = NotWritten;
    QObject::connect(&controller, &lobpress::window::SaveAppletController::dropletChecked, &app,
                     [&](const QString &, bool written) {
                         checked = true;
                         status = written ? Written : NotWritten;
                         QCoreApplication::quit();
                     });
    controller.saveApplet(nullptr, [source] { return source; });
    controller.clickedPrintWithoutSettingsWindow(true);
    controller.clickedPassPrintOrderDlg(true);
    controller.setFolderText(arguments.at(0));
    controller.setNameText(arguments.at(1));
    controller.savePanelOk();
    if (!checked)
        app.exec();
    return status;
}
