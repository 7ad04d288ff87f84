#pragma once
// What the end-to-end tests and the launcher's benchmark share: a private copy of a
// built application bundle (Lobpress.app itself, or Lobgate.app with its product
// application) that runs under a bus identifier of the caller's own with a program
// of the caller's as its executable (so that runs side by side never meet on the
// bus, and the program starts exactly as the application does), documents dropped on
// the drop area as the window system delivers them, and waits that serve events
// until their condition holds.

#include "Lobgate/ui/DragAndDropView.h"
#include "platform/Plist.h"
#include "platform/sessionbus/DocumentSender.h"
#include "support/SpinUntil.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <csignal>
#include <unistd.h>

namespace lobgatetest {

/// The product the private copies replace, as the shipped iotTypes.plist names it.
inline const QString kCopiedProduct = QStringLiteral("Tessaro 60");
/// The launcher's first product, the one it offers first and the local print
/// server's printer list is for (its code, 00001, in front of the printer).
inline const QString kFirstProduct = QStringLiteral("Tessaro 1200");
inline const QString kFirstProductName = QStringLiteral("Tessaro 1200/2200 Press");
inline const QString kCopiedProductName = QStringLiteral("Tessaro 60/160 Press");
inline const QString kCopiedProductCode = QStringLiteral("00002");

using testenv::spinUntil;

inline bool serviceRegistered(const QString &name)
{
    const QDBusReply<bool> reply = QDBusConnection::sessionBus().interface()->isServiceRegistered(name);
    return reply.isValid() && reply.value();
}

/// Ends an instance left running under `identifier` by a failed run: asked to quit,
/// and ended by its process id when it is still there after `boundMs`. Answers
/// whether the identifier is free again.
inline bool endInstance(const QString &identifier, int boundMs)
{
    if (!serviceRegistered(identifier))
        return true;
    const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(identifier);
    lobpress::SendOptions options;
    options.bundleIdentifier = identifier;
    lobpress::DocumentSender(options).sendQuit();
    if (!spinUntil([&] { return !serviceRegistered(identifier); }, boundMs) && pid.isValid())
        ::kill(pid_t(pid.value()), SIGTERM);
    return spinUntil([&] { return !serviceRegistered(identifier); }, boundMs);
}

/// `target` as a link to `source` (a copy when no link can be made); the source's
/// own file is never changed.
inline bool linkOrCopy(const QString &source, const QString &target)
{
    QFile::remove(target);
    return ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0
           || QFile::copy(source, target);
}

struct PrivateLauncher
{
    QString launcher;          ///< the copy of Lobgate.app; empty when it could not be made
    QString productExecutable; ///< the copied product's executable (the caller's program)
};

/// The tree `source` mirrored at `target` (folders made, files linked, so modes and
/// owners stay).
inline bool mirrorTree(const QString &source, const QString &target)
{
    QDirIterator it(source, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString path = target + u'/' + QDir(source).relativeFilePath(entry.filePath());
        const bool done = entry.isDir() && !entry.isSymLink() ? QDir().mkpath(path)
                                                              : linkOrCopy(entry.filePath(), path);
        if (!done)
            return false;
    }
    return true;
}

/// The mirrored application bundle `app` under `identifier` with `program` as its
/// executable; answers the executable's path (empty when it could not be placed).
inline QString placeProgram(const QString &app, const QString &identifier, const QString &program)
{
    const QString info = app + QStringLiteral("/Contents/Info.plist");
    std::optional<QVariantMap> dictionary = platform::plist::readDictionary(info);
    // The link goes first: writing through it would change the built bundle.
    if (!dictionary || !QFile::remove(info))
        return {};
    dictionary->insert(QStringLiteral("CFBundleIdentifier"), identifier);
    if (!platform::plist::writeFile(info, *dictionary))
        return {};
    const QString executable = app + QStringLiteral("/Contents/MacOS/")
                               + dictionary->value(QStringLiteral("CFBundleExecutable")).toString();
    return linkOrCopy(program, executable) ? executable : QString();
}

/// Lobgate.app (`source`) mirrored below `folder`, the copied product's Info.plist
/// (`productName`'s, by default kCopiedProduct's) under `identifier`, its executable
/// `program`.
inline PrivateLauncher privateLauncher(const QString &source, const QString &folder, const QString &identifier,
                                       const QString &program, const QString &productName = kCopiedProduct)
{
    const QString launcher = folder + QStringLiteral("/Lobgate.app");
    if (!mirrorTree(source, launcher))
        return {};
    const QString product = launcher + QStringLiteral("/Contents/Resources/OV Lobsuite for ") + productName
                            + QStringLiteral(".app");
    const QString executable = placeProgram(product, identifier, program);
    if (executable.isEmpty())
        return {};
    return {launcher, executable};
}

/// Drags the files over the view and drops them, as the window system delivers it.
/// `highlightedWhileOver`: whether the view showed the drag while it was over it.
inline void dropFiles(DragAndDropView *view, const QStringList &paths, bool *highlightedWhileOver = nullptr)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    const QPointF where = QRectF(view->rect()).center();
    QDragEnterEvent enter(where.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &enter);
    if (highlightedWhileOver)
        *highlightedWhileOver = view->isDragging();
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &drop);
}

} // namespace lobgatetest
