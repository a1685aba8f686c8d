/*
 * Declares a settings page that holds three selectable rows and the name of the chosen theme,
 * which clicks and the theme provider both update.
 */
#pragma once

#include "screens/settings/settings_widgets.h"

#include <QtCore/QPointer>

class SettingsNavigationRow;
class ThemeProvider;

// The theme page: Blue, White and Dark, the current one marked.
class ThemeSettingsScreen : public SettingsSubPage {
    Q_OBJECT
public:
    explicit ThemeSettingsScreen(QWidget *parent = nullptr);
    QString selectedThemeName() const { return m_selected; }
    SettingsNavigationRow *blueRow() const { return m_blue; }
    SettingsNavigationRow *whiteRow() const { return m_white; }
    SettingsNavigationRow *darkRow() const { return m_dark; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    SettingsNavigationRow *_buildThemeOption(const QString &label, const QString &themeName);
    void _choose(const QString &themeName);
    void _refresh();

    // An untranslated key compared literally with "Blue", "White" and "Dark"; the default stands
    // until a click or the provider replaces it.
    QString m_selected = QStringLiteral("Dark");
    SettingsNavigationRow *m_blue = nullptr;
    SettingsNavigationRow *m_white = nullptr;
    SettingsNavigationRow *m_dark = nullptr;
    // Null until a show finds the provider, and null again once that provider is destroyed.
    QPointer<ThemeProvider> m_theme;
};
