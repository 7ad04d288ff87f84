/*
 * Puts the exception currently being handled into words for the log and for failure reasons. The
 * text is the exception's own where its type is known, otherwise the name of the thrown type.
 */
#include "Lobpress/plugins/PlugInCall.h"

#include "platform/Exception.h"
#include "platform/SystemLog.h"

#include <cxxabi.h>
#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

namespace lobpress::plugins {

namespace {

// The readable name of the type being thrown when it is none of ours.
QString thrownTypeName()
{
    const std::type_info *type = abi::__cxa_current_exception_type();
    if (!type)
        return QStringLiteral("an unknown exception");
    int status = 0;
    // The demangled name is allocated with malloc, hence the free deleter; if demangling fails,
    // the raw type name is used.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
    return QStringLiteral("an exception of type ")
           + QString::fromLatin1(status == 0 && demangled ? demangled.get() : type->name());
}

} // namespace

QString describeCurrentException()
{
    try {
        // Rethrowing lets the handlers below sort the exception by type; with none being handled,
        // this would end the program.
        throw;
    } catch (const platform::Exception &e) {
        return e.name() + QStringLiteral(": ") + e.reason();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return thrownTypeName();
    }
}

void logPlugInFailure(const QString &plugIn, const char *step)
{
    platform::log::write(kPlugInFailedLine.arg(plugIn, QLatin1String(step), describeCurrentException()));
}

} // namespace lobpress::plugins
