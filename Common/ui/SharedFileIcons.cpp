#include "Common/ui/SharedFileIcons.h"

#include <QCoreApplication>
#include <QFileIconProvider>
#include <QThread>

const QFileIconProvider &sharedFileIconProvider()
{
    // Icons are widgets' business: only the main thread asks.
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    static const QFileIconProvider *provider = new QFileIconProvider; // kept until exit
    return *provider;
}
