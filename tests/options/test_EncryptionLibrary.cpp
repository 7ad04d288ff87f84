// The libencryption binding and our libencryption, loaded from the built Lobpress.app.

#include "Lobpress/options/EncryptionLibrary.h"
#include "Lobpress/options/PrintOptionConverter.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <exception>
#include <cstring>
#include <sys/stat.h>

namespace {

using namespace encryption;

// Callers use constData() of the returned temporary directly inside the call, since the pointer
// dies with the full expression.
QByteArray resourcesFolder()
{
    return (testenv::bundleDirectory() + "/Contents/Resources").toUtf8();
}

// Waits up to 30 seconds and returns standard output only. A script that fails to start yields an
// empty text, which the startsWith checks then report.
QString runKeyScript(const QString &keyFile)
{
    QProcess p;
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral(LOBPRESS_SOURCE_DIR "/scripts/make-encryption-key.sh"), keyFile});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Permissions are set after the write, so the file ends with exactly the given bits whatever the
// umask. A failed ASSERT leaves only this helper; the calling test goes on.
void writeKey(const QString &path, const QByteArray &text, QFile::Permissions perms)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    f.setPermissions(perms);
}

// The binding is state shared by the whole process, so each test starts and ends unbound and has
// to load the library itself when it needs one.
class EncryptionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The default key file under the test's private XDG_CONFIG_HOME, made by the set-up script.
        const QString keyFile = qEnvironmentVariable("XDG_CONFIG_HOME") + "/lobpress/encryption.key";
        // An existing key is kept, so the script runs only when there is none.
        if (!QFile::exists(keyFile))
            runKeyScript(QString());
    }
    void SetUp() override { unloadEncDec(); }
    void TearDown() override { unloadEncDec(); }
};

// What the binding wrote while `step` ran: to the program's standard output (which
// must stay the program's own) and to the log.
struct Output
{
    std::string standardOutput;
    QString log;
};

// Runs the step with both captures open and returns what each collected. An ASSERT inside the step
// leaves only the lambda, so the checks after the call still run.
template <typename Step> Output outputOf(Step step)
{
    platform::log::Capture capture;
    ::testing::internal::CaptureStdout();
    step();
    // Text may still sit in the C library's buffer; it has to reach the captured descriptor before
    // the capture is read.
    std::fflush(stdout);
    Output out;
    // Reading also ends the capture and restores standard output, which the next outputOf needs.
    out.standardOutput = ::testing::internal::GetCapturedStdout();
    // Joined into one text, so startsWith on the log tests the first line written.
    out.log = capture.lines().join(u'\n');
    return out;
}

// The first run creates the file along with its missing "sub" folder; the second finds it and must
// leave every byte as it was, since a new key would make earlier texts unreadable.
TEST_F(EncryptionTest, KeyScriptMakesAPrivateKeyOnce)
{
    const QString path = testenv::freshDirectory("keyscript") + "/sub/encryption.key";
    EXPECT_TRUE(runKeyScript(path).startsWith("created key file"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // 64 hex digits and a newline, which decode to a key of 32 bytes.
    EXPECT_EQ(text.size(), 65);
    EXPECT_TRUE(QByteArray::fromHex(text.trimmed()).size() == 32);
    // The word struct is needed, because the function stat has the same name and hides the type.
    struct stat st
    {};
    ASSERT_EQ(::stat(path.toUtf8().constData(), &st), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(runKeyScript(path).startsWith("key file exists"));
    QFile again(path);
    again.open(QIODevice::ReadOnly);
    EXPECT_EQ(again.readAll(), text);
}

// Loads the library twice, then sends each password through encode and decode and compares the
// bytes. Loading must be silent on both channels, and the encoded text must stay within letters,
// digits, '-' and '_'.
TEST_F(EncryptionTest, RoundTripsAndOutputForm)
{
    const Output loading = outputOf([] {
        ASSERT_EQ(loadEncDec(resourcesFolder().constData()), 0);
        EXPECT_EQ(loadEncDec(resourcesFolder().constData()), 0) << "a second load keeps the binding";
    });
    EXPECT_EQ(loading.standardOutput, "");
    EXPECT_EQ(loading.log, "") << "a load that works says nothing";
    ASSERT_TRUE(isBound());
    // Covers one character, characters special to a shell, UTF-8 beyond ASCII, and 700 bytes,
    // which still fit where the size test has 800 refused.
    const QByteArray passwords[] = {"1", "1234", "pass word\twith \"quotes\" and \\", "パスワード-ü",
                                    QByteArray(700, 'x')};
    for (const QByteArray &plain : passwords) {
        char encoded[kBufferSize];
        char decoded[kBufferSize];
        ASSERT_EQ(encode(plain.constData(), encoded), 0) << plain.constData();
        const size_t n = std::strlen(encoded);
        EXPECT_LT(n, size_t(kBufferSize));
        // The cast matters: isalnum is undefined for negative char values.
        for (size_t i = 0; i < n; ++i)
            EXPECT_TRUE(std::isalnum((unsigned char)encoded[i]) || encoded[i] == '-' || encoded[i] == '_');
        ASSERT_EQ(decode(encoded, decoded), 0);
        EXPECT_STREQ(decoded, plain.constData());
        char again[kBufferSize];
        ASSERT_EQ(encode(plain.constData(), again), 0);
        EXPECT_STRNE(again, encoded) << "every encryption takes a fresh nonce";
    }
}

TEST_F(EncryptionTest, TamperedOrForeignTextIsRefused)
{
    ASSERT_EQ(loadEncDec(resourcesFolder().constData()), 0);
    char encoded[kBufferSize];
    ASSERT_EQ(encode("secret", encoded), 0);
    const std::string good = encoded;
    std::string flipped = good;
    // Picks a letter that differs from the present one, so the text really changes.
    flipped[good.size() / 2] = flipped[good.size() / 2] == 'A' ? 'B' : 'A';
    // In order: a changed character, a cut end, padding, four extra characters, plain text,
    // nothing, and a '+', which belongs to standard Base64 but not to the alphabet used here. That
    // last text keeps its length, so only the character is wrong.
    const std::string cases[] = {
        flipped, good.substr(0, good.size() - 1),           good + "=", good + "AAAA", "plain-password",
        "",      good.substr(0, 10) + "+" + good.substr(11)};
    for (const std::string &text : cases) {
        // Filled beforehand, so the empty result shows that decode clears the buffer on refusal
        // and a caller cannot take old content for a password.
        char out[kBufferSize] = "untouched";
        EXPECT_NE(decode(text.c_str(), out), 0) << text;
        EXPECT_STREQ(out, "");
    }
}

// Both directions check the size against the fixed buffer and report kErrorTooLong with a log
// line. The line gives the size but not the text, which the search for "ppp" confirms.
TEST_F(EncryptionTest, SizeLimitsInBothDirections)
{
    ASSERT_EQ(loadEncDec(resourcesFolder().constData()), 0);
    char out[kBufferSize] = "x";
    const Output refused = outputOf([&] {
        EXPECT_EQ(encode(QByteArray(800, 'p').constData(), out), kErrorTooLong);
        EXPECT_STREQ(out, "");
        // A well-formed text that would decode to 1024 bytes or more is refused before decrypting.
        EXPECT_EQ(decode(std::string(1500, 'A').c_str(), out), kErrorTooLong);
    });
    EXPECT_EQ(refused.standardOutput, "");
    EXPECT_TRUE(refused.log.contains("### too long string, encoding size=")) << refused.log.toStdString();
    EXPECT_TRUE(refused.log.contains("### too long string, decoding size=")) << refused.log.toStdString();
    EXPECT_FALSE(refused.log.contains("ppp"));
}

// Goes through the ways to have no library: never loaded, no file in the folder, a file without
// the entry points, and a folder path that is too long. A failed load returns -1 and leaves encode
// answering kErrorNotBound; a later good load still works.
TEST_F(EncryptionTest, UnboundAndBrokenLibraries)
{
    char out[kBufferSize] = "x";
    EXPECT_EQ(encode("secret", out), kErrorNotBound);
    EXPECT_EQ(decode("AAAA", out), kErrorNotBound);
    EXPECT_FALSE(isBound());

    const QString empty = testenv::freshDirectory("nolib");
    const Output missing = outputOf([&] { EXPECT_EQ(loadEncDec(empty.toUtf8().constData()), -1); });
    EXPECT_EQ(missing.standardOutput, "");
    EXPECT_TRUE(missing.log.startsWith("xxx dlopen(" + empty + "/libencryption.so) error"))
        << missing.log.toStdString();

    // A library without the entry points is not bound, and nothing calls into it.
    const QString foreign = testenv::freshDirectory("foreign");
    Dl_info info{};
    // dladdr finds the shared object that holds the given address and returns 0 when there is
    // none. Its path gives a library that dlopen accepts but that lacks the entry points.
    ASSERT_NE(dladdr(reinterpret_cast<void *>(&std::terminate), &info), 0); // the C++ runtime: real, and foreign
    ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(info.dli_fname), foreign + "/libencryption.so"));
    const Output incomplete = outputOf([&] { EXPECT_EQ(loadEncDec(foreign.toUtf8().constData()), -1); });
    EXPECT_EQ(incomplete.standardOutput, "");
    EXPECT_TRUE(incomplete.log.startsWith("xxx incomplete status")) << incomplete.log.toStdString();
    EXPECT_FALSE(isBound());
    EXPECT_EQ(encode("secret", out), kErrorNotBound);
    // The failed attempt leaves nothing behind that would stop a proper load.
    EXPECT_EQ(loadEncDec(resourcesFolder().constData()), 0);

    const std::string tooLong(3000, 'd');
    // Needed before the last check: a load on a bound library keeps the binding and may answer 0
    // without looking at the path.
    unloadEncDec();
    EXPECT_EQ(loadEncDec(tooLong.c_str()), -1);
}

// The environment variable wins over the user-defaults setting. The library is loaded once, yet
// each change of the variable takes effect on the next call, so the key file is chosen per call
// and not at load time.
TEST_F(EncryptionTest, KeyFileChoiceAndChecks)
{
    const QString dir = testenv::freshDirectory("keys");
    // The trailing newline is allowed: this key encrypts and decrypts below.
    const QByteArray hexA = QByteArray(64, 'a') + "\n";
    const QByteArray hexB = QByteArray(64, 'B');
    const auto owner = QFile::ReadOwner | QFile::WriteOwner;
    writeKey(dir + "/a.key", hexA, owner);
    writeKey(dir + "/b.key", hexB, owner);
    writeKey(dir + "/open.key", hexA, owner | QFile::ReadGroup);
    writeKey(dir + "/short.key", QByteArray(63, 'a'), owner);
    writeKey(dir + "/nothex.key", QByteArray(63, 'a') + "g", owner);

    // The user-defaults setting names the key when the environment does not.
    platform::UserDefaults::standard().setObject("EncryptionKeyFile", dir + "/a.key");
    ASSERT_EQ(loadEncDec(resourcesFolder().constData()), 0);
    char underA[kBufferSize], out[kBufferSize];
    ASSERT_EQ(encode("secret", underA), 0);

    // From here the variable overrides the setting, which still names a.key; decode therefore
    // tries b.key and fails.
    testenv::ScopedEnv keyFile("LOBPRESS_ENCRYPTION_KEY_FILE", (dir + "/b.key").toUtf8());
    EXPECT_NE(decode(underA, out), 0) << "another key must not open the text";
    keyFile.set((dir + "/a.key").toUtf8());
    EXPECT_EQ(decode(underA, out), 0);

    // Only a regular file is a key: a FIFO without a writer must not block the
    // encryption, and a device or a folder reads as no key at all.
    ASSERT_EQ(::mkfifo((dir + "/fifo.key").toUtf8().constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir).mkdir("folder.key"));
    // The codes tell the causes apart: 2 for no usable file, 3 for a file that others may read, 4
    // for content that is not 64 hex digits. short.key lacks one digit, and nothex.key has the
    // right length but ends in 'g'.
    const std::pair<QString, int32_t> refused[] = {
        {dir + "/open.key", 3}, {dir + "/short.key", 4},  {dir + "/nothex.key", 4}, {dir + "/missing.key", 2},
        {dir + "/fifo.key", 2}, {dir + "/folder.key", 2}, {"/dev/zero", 2},
    };
    const Output lines = outputOf([&] {
        for (const auto &[file, code] : refused) {
            keyFile.set(file.toUtf8());
            EXPECT_EQ(encode("secret", out), code) << file.toStdString();
        }
    });
    EXPECT_EQ(lines.standardOutput, "");
    // A refused key must not bring the password into the log.
    EXPECT_FALSE(lines.log.contains("secret")) << lines.log.toStdString();
    // The setting is shared by the process, so it is removed lest later tests use this key.
    platform::UserDefaults::standard().removeObject("EncryptionKeyFile");
}

// checkEncDec loads the library from the given folder and tries the password. On success it
// returns 0 and writes the library's path to the message; a failed load returns -1, and the
// message may be null. Neither outcome logs the password or leaves a library bound.
TEST_F(EncryptionTest, SelfTest)
{
    char message[2048] = {};
    const Output lines = outputOf([&] {
        EXPECT_EQ(checkEncDec("pass-1234", resourcesFolder().constData(), message), 0);
        EXPECT_EQ(checkEncDec("pass-1234", "/nonexistent", nullptr), -1);
    });
    EXPECT_STREQ(message, (resourcesFolder() + "/libencryption.so").constData());
    EXPECT_EQ(lines.standardOutput, "");
    const QStringList log = lines.log.split(u'\n');
    EXPECT_TRUE(log.contains("checkEncDec:OK")) << lines.log.toStdString();
    EXPECT_TRUE(log.contains("checkEncDec:loadEncDec error")) << lines.log.toStdString();
    EXPECT_FALSE(lines.log.contains("pass-1234"));
    EXPECT_FALSE(isBound());
}

// The converter changes the map in place and names the keys that failed. A password too long to
// encode is replaced by an empty one rather than left readable, and the other passwords are still
// converted.
TEST_F(EncryptionTest, ConversionReportsAPasswordThatCannotTravel)
{
    // The starting point for the isBound check below, which shows that the converter loaded the
    // library.
    ASSERT_FALSE(isBound());
    platform::log::Capture capture;
    const QString longPassword(800, u'p');
    QVariantMap options{{"SecurityPrint", "True"}, {"SecurityPrintPassword", longPassword}, {"RscPassword", "1234"}};
    const OptionConversionResult result = PrintOptionConverter::convertToCanonicalPpdKeyword(options, true);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failedKeys, QStringList{"SecurityPrintPassword"});
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_EQ(options.value("SecurityPrintPassword"), QVariant(QString()));
    EXPECT_TRUE(capture.contains("### ### encode error"));
    // One failed key does not stop the rest: this password no longer stands in plain form.
    EXPECT_NE(options.value("RscPassword"), QVariant("1234"));
    for (const QString &line : capture.lines())
        EXPECT_FALSE(line.contains(longPassword) || line.contains("1234")) << line.toStdString();

    // The converter bound the bundle's library on its own: nobody had yet.
    EXPECT_TRUE(isBound());
    QVariantMap ok{{"AuthJobPassword", "1234"}};
    // There and back restores the password; the ASSERTs stop the test when either direction
    // reports a failure.
    ASSERT_TRUE(PrintOptionConverter::convertToCanonicalPpdKeyword(ok, true));
    ASSERT_TRUE(PrintOptionConverter::convertToInternalPpdKeyword(ok));
    EXPECT_EQ(ok.value("AuthJobPassword"), QVariant("1234"));

    // The way back follows the same rule: text that cannot be decrypted becomes an empty password
    // and is not passed on as if it were one.
    QVariantMap garbled{{"AuthJobPassword", "not-encrypted"}};
    const OptionConversionResult back = PrintOptionConverter::convertToInternalPpdKeyword(garbled);
    EXPECT_FALSE(back.ok);
    EXPECT_TRUE(capture.contains("### ### decode error"));
    EXPECT_EQ(garbled.value("AuthJobPassword"), QVariant(QString()));
}

} // namespace
