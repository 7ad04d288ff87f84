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
    /// The launcher's Next button: on or off (its controller decides whether the
    /// product's list holds the chosen row).
    std::function<void(bool enable)> nextButtonControl;

    bool isLauncher() const { return program == Program::Lobgate; }
};

/// The process's variant (the main application's until a program sets another).
const BuildVariant &buildVariant();
void setBuildVariant(BuildVariant variant);
/// buildVariant().selectedProductCode(), null when there is none.
QString launcherSelectedProductCode();

/// The launcher's user-defaults key prefix of the chosen row of a product's list.
inline const QString kDestinationsHttpIndexKeyPrefix = QStringLiteral("destinations_http_index");
/// The key of the HTTP destination list: the main application's, or in the
/// launcher the selected product's ("destinations_http" + product code).
QString httpDestinationListKey();
/// The launcher's key of the chosen row of the selected product's list.
QString httpDestinationIndexKey();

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
