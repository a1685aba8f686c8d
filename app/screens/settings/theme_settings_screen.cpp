/*
 * Keeps the stored theme name and the markers on three rows in step. A click stores the row's
 * name, redraws the markers and passes the name to the theme provider; a change reported by the
 * provider comes back the other way and replaces the stored name. The names Blue, White and Dark
 * tie these paths together, so nameOf, the constructor and _refresh must spell them alike.
 */
#include "screens/settings/theme_settings_screen.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "providers/theme_provider.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

namespace {

// Dark leaves the switch through break, so a value outside the enum also gives "Dark" and every
// path returns a name.
QString nameOf(AppTheme theme)
{
    switch (theme) {
    case AppTheme::blue: return QStringLiteral("Blue");
    case AppTheme::white: return QStringLiteral("White");
    case AppTheme::dark: break;
    }
    return QStringLiteral("Dark");
}

} // namespace

ThemeSettingsScreen::ThemeSettingsScreen(QWidget *parent)
    : SettingsSubPage(parent)
{
    setObjectName(QStringLiteral("themeSettingsScreen"));
    auto *card = new SettingsCard(bodyWidget(), true);
    // The labels start empty because _refresh sets the translated titles; it dereferences all
    // three rows, so they must exist before it runs.
    m_blue = _buildThemeOption(QString(), QStringLiteral("Blue"));
    m_white = _buildThemeOption(QString(), QStringLiteral("White"));
    m_dark = _buildThemeOption(QString(), QStringLiteral("Dark"));
    card->addRow(m_blue);
    card->addRow(m_white);
    card->addRow(m_dark);
    body()->addWidget(card);
    body()->addStretch(1);
    _refresh();
}

SettingsNavigationRow *ThemeSettingsScreen::_buildThemeOption(const QString &label, const QString &themeName)
{
    auto *row = new SettingsNavigationRow(QString(), this);
    row->setTitle(label);
    row->setObjectName(QStringLiteral("themeOption") + themeName);
    // The name is captured by value, since the connection outlives the parameter.
    connect(row, &QAbstractButton::clicked, this, [this, themeName] { _choose(themeName); });
    return row;
}

void ThemeSettingsScreen::_choose(const QString &themeName)
{
    // Stored before the provider is told, so the marker moves even when no provider was found.
    m_selected = themeName;
    _refresh();
    if (m_theme)
        m_theme->setThemeByName(themeName);
}

void ThemeSettingsScreen::showEvent(QShowEvent *event)
{
    SettingsSubPage::showEvent(event);
    // Each show comes through here; leaving early once a provider is held keeps the connection to
    // it single. A failed lookup leaves the pointer null, so the next show tries again.
    if (m_theme)
        return;
    m_theme = AppScope::find<ThemeProvider>(this);
    if (m_theme) {
        m_selected = nameOf(m_theme->theme());
        connect(m_theme, &ThemeProvider::changed, this, [this] {
            m_selected = nameOf(m_theme->theme());
            _refresh();
        });
    }
    _refresh();
}

void ThemeSettingsScreen::_refresh()
{
    const S &s = S::of(this);
    setTitle(s.themeSettingsTitle());
    m_blue->setTitle(s.themeBlue());
    m_white->setTitle(s.themeWhite());
    m_dark->setTitle(s.themeDark());
    m_blue->setTrailing(m_selected == QLatin1String("Blue") ? SettingsNavigationRow::Trailing::markerOn : SettingsNavigationRow::Trailing::markerOff);
    m_white->setTrailing(m_selected == QLatin1String("White") ? SettingsNavigationRow::Trailing::markerOn : SettingsNavigationRow::Trailing::markerOff);
    m_dark->setTrailing(m_selected == QLatin1String("Dark") ? SettingsNavigationRow::Trailing::markerOn : SettingsNavigationRow::Trailing::markerOff);
    update();
}

void ThemeSettingsScreen::changeEvent(QEvent *event)
{
    SettingsSubPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        _refresh();
}
