#pragma once
// The action names of the main menus' items, Lobpress's and the launcher's. The
// menus are built with them, localized by them (Common/MenuUtil.h), and each
// program validates and performs its items by them; the localization key of an item found by its action is
// "MenuItem:" followed by the name without its ':'.

#include <QString>

namespace menuaction {

// Application menu
inline const QString About = QStringLiteral("about:");
inline const QString ShowPreferencePanel = QStringLiteral("_showPreferencePanel:");
inline const QString Hide = QStringLiteral("hide:");
inline const QString HideOtherApplications = QStringLiteral("hideOtherApplications:");
inline const QString UnhideAllApplications = QStringLiteral("unhideAllApplications:");
inline const QString Terminate = QStringLiteral("terminate:");
// File menu
inline const QString ChooseFiles = QStringLiteral("chooseFiles:");
inline const QString PerformClose = QStringLiteral("performClose:");
// Edit menu
inline const QString Undo = QStringLiteral("undo:");
inline const QString Redo = QStringLiteral("redo:");
inline const QString Cut = QStringLiteral("cut:");
inline const QString Copy = QStringLiteral("copy:");
inline const QString Paste = QStringLiteral("paste:");
inline const QString Delete = QStringLiteral("delete:");
inline const QString SelectAll = QStringLiteral("selectAll:");
// Window menu
inline const QString PerformMiniaturize = QStringLiteral("performMiniaturize:");
inline const QString ArrangeInFront = QStringLiteral("arrangeInFront:");
inline const QString ShowPrintServerSettingFolder = QStringLiteral("_showPrintServerSettingFolder:");
// Help menu
inline const QString ShowHelp = QStringLiteral("showHelp:");

/// The localization key of an item found by its action: "MenuItem:about" for "about:".
inline QString localizationKey(const QString &action)
{
    QString name = action;
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return QStringLiteral("MenuItem:") + name;
}

} // namespace menuaction
