// A stand-in for the AppleTalk tool Papwick, for the tests: it answers the tool's
// command lines from a scripted zone and printer table and records everything it
// is told. There is no AppleTalk here.
//
// LOBPRESS_PAPWICK_SCRIPT names the script, a plist dictionary:
//   myZone      text: the answer to --myzone (absent: no output)
//   printers    array of dictionaries: nbpObject, nbpType, nbpZone, iotType,
//               iotSubType (numbers), hostName, papstatus (the --papstatus answer)
//   output      dictionary: command ("--nbp_lookup"...) -> text printed instead of
//               the table's answer
//   exit        dictionary: command -> exit status after the answer
//   die         dictionary: command -> bytes of the answer written before the tool
//               kills itself
//   hang        array of commands (and session command lines) the tool never
//               answers: it waits until it is killed
//   replies     dictionary: session command line -> its reply (default "OK\n")
//   replySequence dictionary: session command line -> array of replies given in
//               turn to its first uses (then "replies" or the default)
//   dieAt       array of session command lines on which the tool kills itself
//               (after reading the command and its data, before answering)
//   holdAt      array of session command lines the tool answers only once the
//               file LOG.release exists (the test's way of catching it mid-job)
//   closeOutputAt array of session command lines on which the tool closes its
//               standard output and answers nothing more, reading on to the end
// LOBPRESS_PAPWICK_LOG names the log: one JSON object a line, {"pid", "argv"} at
// start, then {"line"} for each line and {"data"} (base64) for each data block of
// the session; LOG.stdin receives the session's standard input byte for byte.

#include "platform/Plist.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVariantMap>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

QVariantMap gScript;
constexpr useconds_t kHoldPollMicroseconds = 10000;
QString gLogPath;

void logObject(const QJsonObject &object)
{
    QFile log(gLogPath);
    if (!log.open(QIODevice::Append))
        return;
    log.write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

void recordInput(const QByteArray &bytes)
{
    QFile raw(gLogPath + QStringLiteral(".stdin"));
    if (raw.open(QIODevice::Append))
        raw.write(bytes);
}

[[noreturn]] void hangForever()
{
    for (;;)
        ::pause();
}

bool listed(const QString &key, const QString &command)
{
    return gScript.value(key).toStringList().contains(command);
}

void writeOut(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

/// Writes the answer of a command as the script says, then exits.
[[noreturn]] void answer(const QString &command, const QByteArray &tableAnswer)
{
    if (listed(QStringLiteral("hang"), command))
        hangForever();
    const QVariantMap output = gScript.value(QStringLiteral("output")).toMap();
    const QByteArray text = output.contains(command) ? output.value(command).toString().toUtf8() : tableAnswer;
    const QVariantMap die = gScript.value(QStringLiteral("die")).toMap();
    if (die.contains(command)) {
        writeOut(text.left(die.value(command).toInt()));
        ::kill(::getpid(), SIGKILL);
    }
    writeOut(text);
    std::exit(gScript.value(QStringLiteral("exit")).toMap().value(command, 0).toInt());
}

QString option(const QStringList &args, const QString &name)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

QList<QVariantMap> printersMatching(const QStringList &args)
{
    const QString object = option(args, QStringLiteral("-o"));
    const QString type = option(args, QStringLiteral("-t"));
    QString zone = option(args, QStringLiteral("-z"));
    if (zone == QStringLiteral("*"))
        zone = gScript.value(QStringLiteral("myZone")).toString();
    QList<QVariantMap> found;
    for (const QVariant &item : gScript.value(QStringLiteral("printers")).toList()) {
        const QVariantMap printer = item.toMap();
        if ((object == QStringLiteral("=") || printer.value(QStringLiteral("nbpObject")).toString() == object)
            && printer.value(QStringLiteral("nbpType")).toString() == type
            && printer.value(QStringLiteral("nbpZone")).toString() == zone)
            found << printer;
    }
    return found;
}

QByteArray nbpLookup(const QStringList &args)
{
    const int most = option(args, QStringLiteral("-x")).toInt();
    QVariantList records;
    for (const QVariantMap &printer : printersMatching(args)) {
        if (records.size() >= most)
            break;
        QVariantMap record;
        for (const char *key : {"nbpObject", "nbpType", "iotType", "iotSubType", "hostName"})
            if (printer.contains(QLatin1String(key)))
                record.insert(QLatin1String(key), printer.value(QLatin1String(key)));
        records << record;
    }
    return platform::plist::serialize(records).value_or(QByteArray());
}

/// The first printer the command line names, or nullopt (the tool then fails).
std::optional<QVariantMap> onePrinter(const QStringList &args)
{
    const QList<QVariantMap> found = printersMatching(args);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

/// Reads standard input with a buffer of its own, recording every byte.
class Input
{
public:
    std::optional<QByteArray> line()
    {
        for (;;) {
            const qsizetype end = m_buffer.indexOf('\n');
            if (end >= 0) {
                QByteArray text = m_buffer.left(end);
                m_buffer.remove(0, end + 1);
                return text;
            }
            if (!fill())
                return std::nullopt;
        }
    }
    std::optional<QByteArray> bytes(qsizetype count)
    {
        while (m_buffer.size() < count)
            if (!fill())
                return std::nullopt;
        QByteArray data = m_buffer.left(count);
        m_buffer.remove(0, count);
        return data;
    }

private:
    bool fill()
    {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        recordInput(QByteArray(chunk, qsizetype(n)));
        m_buffer.append(chunk, qsizetype(n));
        return true;
    }
    QByteArray m_buffer;
};

int interactive()
{
    const QVariantMap replies = gScript.value(QStringLiteral("replies")).toMap();
    const QVariantMap sequences = gScript.value(QStringLiteral("replySequence")).toMap();
    QHash<QString, int> uses;
    bool outputClosed = false;
    Input input;
    while (const std::optional<QByteArray> line = input.line()) {
        const QString command = QString::fromUtf8(*line);
        logObject({{QStringLiteral("line"), command}});
        if (command == QStringLiteral("option") || command == QStringLiteral("rawdata")
            || command == QStringLiteral("rawtag")) {
            const std::optional<QByteArray> count = input.line();
            if (!count)
                return 1;
            logObject({{QStringLiteral("line"), QString::fromUtf8(*count)}});
            if (command != QStringLiteral("rawtag")) {
                const std::optional<QByteArray> data = input.bytes(count->toLongLong());
                if (!data)
                    return 1;
                logObject({{QStringLiteral("data"), QString::fromLatin1(data->toBase64())}});
            }
        }
        if (listed(QStringLiteral("hang"), command))
            hangForever();
        if (listed(QStringLiteral("holdAt"), command))
            while (!QFile::exists(gLogPath + QStringLiteral(".release")))
                ::usleep(kHoldPollMicroseconds);
        if (listed(QStringLiteral("dieAt"), command))
            ::kill(::getpid(), SIGKILL);
        if (listed(QStringLiteral("closeOutputAt"), command) && !outputClosed) {
            ::close(STDOUT_FILENO);
            outputClosed = true;
        }
        if (outputClosed)
            continue;
        const QVariantList sequence = sequences.value(command).toList();
        const int use = uses[command]++;
        const QVariant reply = use < sequence.size() ? sequence.at(use)
                                                     : replies.value(command, QStringLiteral("OK\n"));
        writeOut(reply.toString().toUtf8());
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    gLogPath = QString::fromLocal8Bit(qgetenv("LOBPRESS_PAPWICK_LOG"));
    if (auto script = platform::plist::readDictionary(QString::fromLocal8Bit(qgetenv("LOBPRESS_PAPWICK_SCRIPT"))))
        gScript = *script;
    QStringList args;
    QJsonArray argv_;
    for (int i = 1; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
        argv_.append(args.last());
    }
    logObject({{QStringLiteral("pid"), qint64(::getpid())}, {QStringLiteral("argv"), argv_}});
    const QString command = args.value(0);

    if (command == QStringLiteral("--interactive")) {
        if (listed(QStringLiteral("hang"), command))
            hangForever();
        return interactive();
    }
    if (command == QStringLiteral("--nbp_lookup"))
        answer(command, nbpLookup(args));
    if (command == QStringLiteral("--myzone"))
        answer(command, gScript.value(QStringLiteral("myZone")).toString().toUtf8());
    const std::optional<QVariantMap> printer = onePrinter(args);
    if (command == QStringLiteral("--iottype")) {
        if (!printer)
            return 1;
        const qint64 code = (printer->value(QStringLiteral("iotType")).toLongLong() << 16)
                            | (printer->value(QStringLiteral("iotSubType")).toLongLong() & 0xFFFF);
        answer(command, QByteArray::number(code) + '\n');
    }
    if (command == QStringLiteral("--hostname")) {
        if (!printer)
            return 1;
        answer(command, QStringLiteral("hostName=%1 iotType=%2 iotSubType=%3\n")
                            .arg(printer->value(QStringLiteral("hostName")).toString())
                            .arg(printer->value(QStringLiteral("iotType")).toLongLong())
                            .arg(printer->value(QStringLiteral("iotSubType")).toLongLong())
                            .toUtf8());
    }
    if (command == QStringLiteral("--papstatus")) {
        if (!printer)
            return 1;
        answer(command, printer->value(QStringLiteral("papstatus")).toString().toUtf8());
    }
    std::fprintf(stderr, "Papwick stand-in: unknown command %s\n", qPrintable(command));
    return 2;
}
