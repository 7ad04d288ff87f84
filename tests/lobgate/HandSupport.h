#pragma once
// What the hands at the windows of the end-to-end runs share (printhand/ in the
// product, launcherhand/ in the launcher): the line each appends to the report file
// the test names, the top-level window of a class, and how an alert is noted.

#include <QApplication>
#include <QFile>
#include <QMessageBox>

namespace hand {

/// Appends `line` to the report file at `path`.
inline void note(const QString &path, const QByteArray &line)
{
    QFile report(path);
    if (report.open(QIODevice::Append))
        report.write(line + '\n');
}

/// The application's top-level window of class T, if there is one.
template <typename T> T *topLevel()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<T *>(widget))
            return window;
    return nullptr;
}

/// The report line of a message box that came up.
inline QByteArray alertLine(const QMessageBox *box)
{
    return "alert " + (box->text() + u' ' + box->informativeText()).simplified().toUtf8();
}

} // namespace hand
