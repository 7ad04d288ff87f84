// The favorite popup of the option window: choosing a favorite restores its options
// into the panes, Option-click on "Recipient Settings..." saves one through the
// save-favorite sheet, and the popup tells which favorite is active and whether the
// user has changed an option since it was chosen.

#include "Lobpress/window/OptionWinController.h"

#include "Common/Alerts.h"
#include "Lobpress/options/PrintOptionConverter.h"
#include "platform/Exception.h"
#include "platform/SystemLog.h"

#include <QScopedValueRollback>

namespace lobpress::window {

// --- what is selected -------------------------------------------------------------

QString OptionWinController::currentFavoriteName() const
{
    if (!m_services.favorites)
        return QString();
    return m_state.favoritePopup.selectedTitle();
}

QString OptionWinController::currentFavoritePath() const
{
    if (!m_services.favorites || !m_state.favoritePopup.hasSelection())
        return QString();
    // The default entry has no file: its path is empty, not null.
    const QString path = m_state.favoritePopup.representedObjectOfSelectedItem().toString();
    return path.isNull() ? QStringLiteral("") : path;
}

std::optional<QVariantMap> OptionWinController::currentFavoriteDictionary(const QVariantMap &values) const
{
    const QString path = currentFavoritePath();
    if (path.isNull())
        return std::nullopt;
    if (path.isEmpty()) {
        QVariantMap canonical = values;
        const OptionConversionResult converted = PrintOptionConverter::convertToCanonicalPpdKeyword(canonical, true);
        if (!converted) {
            platform::log::write(QStringLiteral("### ## default favorite: ") + converted.message);
            return std::nullopt;
        }
        return canonical;
    }
    const std::optional<OptionFavorites::Favorite> favorite = m_services.favorites->readFavorite(path);
    if (!favorite)
        return std::nullopt;
    return PrintOptionConverter::sharedInstance().toPpdKeywordFormat(favorite->options);
}

// --- choosing a favorite ---------------------------------------------------------

void OptionWinController::selectFavoritePopup(int index)
{
    if (!m_services.favorites)
        return;
    if (index >= 0 && index < m_state.favoritePopup.count() && !m_state.favoritePopup.items.at(index).isSeparator)
        m_state.favoritePopup.selectedIndex = index;
    const QString title = m_state.favoritePopup.selectedTitle();
    // The same favorite again restores nothing, unless the user has changed options
    // since: then choosing it again is how they get it back.
    if (title.isNull() || (title == m_lastFavoriteTitle && !m_state.favoriteEdited)) {
        notify();
        return;
    }
    m_lastFavoriteTitle = title;
    restoreSelectedFavorite();
    notify();
}

void OptionWinController::restoreSelectedFavorite()
{
    const QScopedValueRollback restoring(m_restoring, m_restoring + 1);
    // The default entry stands for the panes' own defaults.
    const std::optional<QVariantMap> canonical = currentFavoriteDictionary(m_services.host->defaultSettings());
    if (canonical)
        restoreCanonicalValues(*canonical);
    else
        platform::log::writef(QStringLiteral("### ## fail to read favorite \"%@\""), {currentFavoritePath()});
    m_state.favoriteEdited = false;
}

void OptionWinController::sheetDidEndForBrowseFavorite()
{
    if (!m_services.favorites)
        return;
    const QString title = m_state.favoritePopup.selectedTitle();
    m_services.favorites->buildFavoritePopup(m_state.favoritePopup);
    if (!title.isNull())
        m_state.favoritePopup.selectWithTitle(title, m_state.favoritePopup.selectedIndex);
    restoreSelectedFavorite();
    notify();
}

void OptionWinController::optionEdited()
{
    if (m_restoring > 0 || !m_state.favoritePopup.hasSelection() || m_state.favoriteEdited)
        return;
    m_state.favoriteEdited = true;
    notify();
}

// --- saving a favorite -------------------------------------------------------------

void OptionWinController::clickedDistinationSetting(bool optionKey)
{
    if (!optionKey) {
        if (m_services.destinationChooser)
            m_services.destinationChooser->showSheet([this] {
                buildPrinterPopup();
                // The panes follow the new destination's server (its trays and
                // finishers) as they do when the window shows.
                m_services.host->willShowAllBundle();
                // Building the popup disables Print; the document in the window can
                // still be printed to the destination offered now.
                updatePrintEnabledByFileName();
                notify();
            });
        return;
    }
    if (!m_services.favorites)
        return;
    m_state.favoritePopupVisible = true;
    notify();
    QString comment;
    const QString path = currentFavoritePath();
    if (!path.isEmpty()) {
        if (const std::optional<OptionFavorites::Favorite> favorite = m_services.favorites->readFavorite(path))
            comment = favorite->comment;
    }
    m_services.favorites->showSaveFavoriteSheet(
        currentFavoriteName(), comment,
        [this](const QString &name, const QString &text) { sheetDidEndForSaveFavorite(name, text); });
}

void OptionWinController::sheetDidEndForSaveFavorite(const QString &name, const QString &comment)
{
    if (!m_services.favorites)
        return;
    std::optional<QVariantMap> content;
    const QString path = currentFavoritePath();
    if (!path.isEmpty()) {
        if (const std::optional<OptionFavorites::Favorite> favorite = m_services.favorites->readFavorite(path))
            content = favorite->options;
    } else {
        // The defaults are in the panes' internal form; a favorite file holds the
        // server tag form, reached through the canonical one like every other.
        QVariantMap canonical = m_services.host->defaultSettings();
        const OptionConversionResult converted = PrintOptionConverter::convertToCanonicalPpdKeyword(canonical, true);
        if (converted)
            content = PrintOptionConverter::sharedInstance().toInputMgrFormat(canonical);
        else
            WarningAlert(converted.message);
    }
    if (!content)
        return;
    try {
        const QString saved = m_services.favorites->saveFavorite(name, comment, *content);
        if (!saved.isNull())
            insertPreset(name, saved);
    } catch (const platform::Exception &exception) {
        ExceptionAlert(exception);
    }
}

void OptionWinController::insertPreset(const QString &name, const QString &path)
{
    if (!m_services.favorites)
        return;
    // The popup is listed again so the new file takes its place among the others
    // and a favorite saved over one of the same name does not show twice.
    m_services.favorites->buildFavoritePopup(m_state.favoritePopup);
    int index = -1;
    for (int i = 0; i < m_state.favoritePopup.count(); ++i) {
        if (m_state.favoritePopup.items.at(i).representedObject.toString() == path) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        PopupItem item;
        item.title = name;
        item.representedObject = path;
        item.icon = PopupIcon::FileIcon;
        item.iconPath = path;
        m_state.favoritePopup.addItem(item);
        index = m_state.favoritePopup.count() - 1;
    }
    m_state.favoritePopup.selectedIndex = index;
    notify();
}

} // namespace lobpress::window
