#pragma once
// Shared pieces of the fuzz targets. Each target is one fuzz_<name>.cpp defining
// LLVMFuzzerTestOneInput; libFuzzer drives it in the clang fuzz build, and
// ReplayMain.cpp drives it over the kept inputs in every build.
//
// A target reports a finding by crashing: the sanitizers do it for memory and
// undefined behaviour, FUZZ_CHECK for a broken round trip or a broken promise of
// the parser's contract.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace fuzz {

/// The input as bytes (a deep copy: the parsers may keep it).
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

/// Sets the process up once: a Qt core application, the
/// main bundle pointed at the build's Lobpress.app, and a private temporary folder.
void setUp();

/// The process's private temporary folder (made by setUp()).
QString tempFolder();

/// Writes the bytes to a file in the temporary folder and answers its path.
QString writeTempFile(const QString &name, const QByteArray &contents);

[[noreturn]] void fail(const char *file, int line, const char *condition);

} // namespace fuzz

#define FUZZ_CHECK(condition)                             \
    do {                                                  \
        if (!(condition))                                 \
            ::fuzz::fail(__FILE__, __LINE__, #condition); \
    } while (false)
