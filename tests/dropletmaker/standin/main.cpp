// A stand-in application for the droplet maker's tests: it runs the program it is
// given as its child, as Lobpress starts Lobforge, and ends with the child's status.

#include <QCoreApplication>
#include <QProcess>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return 2;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(arguments.first(), arguments.mid(1));
    if (!child.waitForStarted() || !child.waitForFinished(-1))
        return 3;
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 4;
}
