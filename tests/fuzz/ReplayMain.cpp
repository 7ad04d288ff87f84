// Replays kept inputs through a fuzz target's entry function, without libFuzzer:
//   fuzz_replay_<name> FILE_OR_FOLDER...
// Folders are read recursively, in name order. Each input is announced before it
// runs, so a crash names the input that caused it.

#include "FuzzSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    QStringList inputs;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QFileInfo info(arg);
        if (info.isDir()) {
            QStringList found;
            QDirIterator it(arg, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                found << it.next();
            std::sort(found.begin(), found.end());
            inputs << found;
        } else if (info.isFile()) {
            inputs << arg;
        } else {
            std::fprintf(stderr, "replay: no such input: %s\n", argv[i]);
            return 2;
        }
    }
    long long replayed = 0;
    for (const QString &path : inputs) {
        // Notes kept beside the inputs say what each one found; they are not inputs.
        if (path.endsWith(QLatin1String(".md")))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "replay: cannot read %s\n", qPrintable(path));
            return 2;
        }
        const QByteArray data = f.readAll();
        std::fprintf(stderr, "replay: %s (%lld bytes)\n", qPrintable(path), static_cast<long long>(data.size()));
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(data.constData()), static_cast<size_t>(data.size()));
        ++replayed;
    }
    std::fprintf(stderr, "replay: %lld inputs passed\n", replayed);
    return 0;
}
