#pragma once
// Which program this process is: the main application Lobpress or the launcher
// Lobgate. The launcher carries its own build of the shared records and services
// (destination record, configuration service, destination windows) from the same
// sources; they ask this object where the two programs differ. A program sets it
// once at start, before any thread or window exists; tests use ScopedBuildVariant.

#include <QString>
#include <functional>

struct BuildVariant
{
    enum class Program { Lobpress, Lobgate };

    Program program = Program::Lobpress;
    /// The launcher's selected product code (its controller answers); null when no
    /// product is selected. Per-product settings keys end with it.
    std::function<QString()> selectedProductCode;

    bool isLauncher() const { return program == Program::Lobgate; }
};

/// The process's variant (the main application's until a program sets another).
const BuildVariant &buildVariant();
void setBuildVariant(BuildVariant variant);
/// buildVariant().selectedProductCode(), null when there is none.
QString launcherSelectedProductCode();

/// Sets the variant for one scope and puts the previous one back.
class ScopedBuildVariant
{
public:
    explicit ScopedBuildVariant(BuildVariant variant);
    ~ScopedBuildVariant();
    ScopedBuildVariant(const ScopedBuildVariant &) = delete;
    ScopedBuildVariant &operator=(const ScopedBuildVariant &) = delete;

private:
    BuildVariant m_previous;
};
