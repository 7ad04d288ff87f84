#include "FuzzSupport.h"

#include "platform/Bundle.h"
#include "platform/TextEncoding.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <iconv.h>
#include <memory>
#include <vector>

namespace fuzz {

namespace {
struct Process
{
    // Never deleted: libFuzzer ends the process with exit(), after Qt's own statics.
    QCoreApplication *app = nullptr;
    std::unique_ptr<QTemporaryDir> temp;
};

Process &process()
{
    static Process p;
    return p;
}
/// Each conversion opens and closes its own iconv descriptor, and glibc unloads a
/// converter module when its last descriptor closes: a fuzz run would spend most
/// of its time loading modules again. One descriptor per encoding held for the
/// life of the process keeps them loaded; the conversions stay as they are.
void keepConvertersLoaded()
{
    using platform::TextEncoding;
    static auto *held = new std::vector<iconv_t>; // reachable to the end, as intended
    for (const TextEncoding encoding : {TextEncoding::ASCII, TextEncoding::JapaneseEUC, TextEncoding::UTF8,
                                        TextEncoding::ISOLatin1, TextEncoding::ShiftJIS, TextEncoding::WindowsCP1252,
                                        TextEncoding::MacRoman, TextEncoding::DOSLatin1, TextEncoding::GBK}) {
        held->push_back(iconv_open("UTF-32LE", platform::iconvName(encoding)));
        held->push_back(iconv_open(platform::iconvName(encoding), "UTF-32LE"));
    }
}
} // namespace

void setUp()
{
    Process &p = process();
    if (p.temp)
        return;
    static int argc = 1;
    static char name[] = "lobpress-fuzz";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        p.app = new QCoreApplication(argc, argv);
    p.temp = std::make_unique<QTemporaryDir>();
    if (!p.temp->isValid()) {
        std::fprintf(stderr, "fuzz: no temporary folder\n");
        std::abort();
    }
    // Settings and Library folders of the run stay inside the temporary folder.
    const QByteArray root = p.temp->path().toUtf8();
    qputenv("LOBPRESS_DEFAULTS_DIR", root + "/defaults");
    qputenv("LOBPRESS_USER_LIBRARY", root + "/user");
    qputenv("LOBPRESS_LOCAL_LIBRARY", root + "/local");
    qputenv("LOBPRESS_VAR_TMP", root + "/vartmp");
    qputenv("LOBPRESS_LANGUAGE", "en");
    platform::Bundle::setMainBundlePath(QStringLiteral(LOBPRESS_BUNDLE_DIR));
    keepConvertersLoaded();
}

QString tempFolder()
{
    setUp();
    return process().temp->path();
}

QString writeTempFile(const QString &name, const QByteArray &contents)
{
    const QString path = tempFolder() + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(contents) != contents.size()) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

void fail(const char *file, int line, const char *condition)
{
    std::fprintf(stderr, "fuzz: check failed at %s:%d: %s\n", file, line, condition);
    std::abort();
}

} // namespace fuzz
