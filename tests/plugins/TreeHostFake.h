#pragma once
// A plug-in host for the option tree's tests: a panes tree, the panes it has
// loaded (pane name -> its name), and a record of what it was asked.

#include "Lobpress/plugins/ui/PrintOptionTreeHost.h"
#include "platform/Exception.h"

#include <QList>
#include <QMap>
#include <functional>

struct TreeHostFake : lobpress::plugins::PrintOptionTreeHost
{
    std::optional<QVariantMap> tree;
    QMap<QString, QString> loadedPanes;
    QList<bool> resolveFlags;
    QList<QVariantList> enabledStatesCalls;
    QList<QVariantList> gatherCalls;
    std::optional<QVariantMap> values;
    bool enabledStatesThrow = false;
    /// Runs inside gatherPrintOptionValues, to look at the pane meanwhile.
    std::function<void()> whileGathering;

    std::optional<QVariantMap> panesTree() override { return tree; }
    QVariantMap resolveItem(const QVariantMap &item, bool expandDependency) override
    {
        resolveFlags.append(expandDependency);
        return item;
    }
    QString panelNameOfBundleName(const QString &paneName) override { return loadedPanes.value(paneName); }
    void updateEnabledStates(int fileType, bool unifiedFileType, bool useServerSetting,
                             bool sameSettingForNext) override
    {
        enabledStatesCalls.append(QVariantList{fileType, unifiedFileType, useServerSetting, sameSettingForNext});
        if (enabledStatesThrow)
            throw platform::Exception(QStringLiteral("NSInternalInconsistencyException"),
                                      QStringLiteral("## plug-in table is nil"));
    }
    std::optional<QVariantMap> gatherPrintOptionValues(int jobFlag, int fileType, bool useServerSetting,
                                                       bool sameSettingForNext, bool unifiedFileType) override
    {
        gatherCalls.append(QVariantList{jobFlag, fileType, useServerSetting, sameSettingForNext, unifiedFileType});
        if (whileGathering)
            whileGathering();
        return values;
    }
};

namespace treeitems {

inline QVariantMap withChildren(QVariantMap item, const QVariantList &children)
{
    if (!children.isEmpty())
        item.insert(QStringLiteral("items"), children);
    return item;
}

/// An item naming a pane.
inline QVariantMap pane(const QString &bundleName, const QVariantList &children = {})
{
    return withChildren({{QStringLiteral("bundleName"), bundleName}}, children);
}

/// An item with a text of its own.
inline QVariantMap named(const QString &itemName, const QVariantList &children = {})
{
    return withChildren({{QStringLiteral("itemName"), itemName}}, children);
}

/// An item with a display text.
inline QVariantMap aliased(const QString &mainAlias, const QVariantList &children = {})
{
    return withChildren({{QStringLiteral("mainAlias"), mainAlias}}, children);
}

inline QVariantMap differing(QVariantMap item)
{
    item.insert(QStringLiteral("differedWithDefault"), true);
    return item;
}

inline QVariantMap root(const QVariantList &children)
{
    return {{QStringLiteral("items"), children}};
}

} // namespace treeitems
