#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

// The app's colour themes, in the order of their stored index.
enum class AppTheme { blue, white, dark };

// The colour theme of the app and the colour questions screens ask of it.
// White is the light theme; blue and dark are the two dark-looking ones.
class ThemeProvider : public QObject {
    Q_OBJECT
public:
    explicit ThemeProvider(QObject *parent = nullptr);

    AppTheme theme() const { return m_theme; }
    bool isWhite() const { return m_theme == AppTheme::white; }

    // Reads the stored index; notifies also when nothing was stored.
    void loadTheme();
    void setTheme(AppTheme theme);
    // "Blue"/"蓝色" and "White"/"白色" pick those themes; every other text picks dark.
    void setThemeByName(const QString &name);

    static QString themeName(AppTheme theme);

    QColor primaryTextColor() const;
    QColor secondaryTextColor() const;
    QColor iconDisabledColor() const;
    QColor surfaceColor() const;

    QColor pageBackgroundColor() const { return pageBackgroundColorFor(m_theme); }
    QColor cardColor() const { return cardColorFor(m_theme); }
    QColor accentColor() const { return accentColorFor(m_theme); }
    QString pageBackgroundPicture() const { return pageBackgroundPictureFor(m_theme); }

    static QColor pageBackgroundColorFor(AppTheme theme);
    static QColor cardColorFor(AppTheme theme);
    static QColor accentColorFor(AppTheme theme);
    static QString pageBackgroundPictureFor(AppTheme theme);

    // The switch style: only the thumb colour, by state; none on the white theme (the default look).
    std::optional<QColor> switchThumbColor(bool enabled) const;

Q_SIGNALS:
    void changed();

private:
    bool _saveTheme(AppTheme theme);
    AppTheme m_theme = AppTheme::dark;
};
