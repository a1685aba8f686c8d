#include "providers/theme_provider.h"

#include "core/constants/preference_keys.h"
#include "core/utils/preferences_utils.h"

#include <QtCore/QDebug>

namespace {
const QString kThemeKey = QString::fromLatin1(PreferenceKeys::appTheme);
}

ThemeProvider::ThemeProvider(QObject *parent)
    : QObject(parent)
{
}

QString ThemeProvider::themeName(AppTheme theme)
{
    switch (theme) {
    case AppTheme::blue:
        return QStringLiteral("Blue");
    case AppTheme::white:
        return QStringLiteral("White");
    case AppTheme::dark:
        break;
    }
    return QStringLiteral("Dark");
}

void ThemeProvider::loadTheme()
{
    PreferencesUtils &prefs = PreferencesUtils::instance();
    if (prefs.contains(kThemeKey)) {
        const std::optional<qint64> index = prefs.getInt(kThemeKey);
        if (!index) {
            qDebug().noquote() << QStringLiteral("Stored theme is not an integer");
            return;
        }
        if (*index < 0) {
            qDebug().noquote() << QStringLiteral("Stored theme index is negative: %1").arg(*index);
            return;
        }
        if (*index <= 2)
            m_theme = static_cast<AppTheme>(*index);
    }
    Q_EMIT changed();
}

void ThemeProvider::setTheme(AppTheme theme)
{
    if (theme == m_theme)
        return;
    m_theme = theme;
    // Screens follow at once even when the write is slow or fails.
    Q_EMIT changed();
    _saveTheme(theme);
    qDebug().noquote() << QStringLiteral("[Theme] Theme changed to: ") + themeName(theme);
}

bool ThemeProvider::_saveTheme(AppTheme theme)
{
    const bool ok = PreferencesUtils::instance().setInt(kThemeKey, static_cast<int>(theme));
    if (!ok)
        qDebug().noquote() << QStringLiteral("Failed to write %1").arg(kThemeKey);
    return ok;
}

void ThemeProvider::setThemeByName(const QString &name)
{
    if (name == QLatin1String("Blue") || name == QStringLiteral("蓝色"))
        setTheme(AppTheme::blue);
    else if (name == QLatin1String("White") || name == QStringLiteral("白色"))
        setTheme(AppTheme::white);
    else
        setTheme(AppTheme::dark);
}

QColor ThemeProvider::primaryTextColor() const { return QColor::fromRgba(isWhite() ? 0xFF000000 : 0xFFFFFFFF); }
QColor ThemeProvider::secondaryTextColor() const { return QColor::fromRgba(isWhite() ? 0x8A000000 : 0xB3FFFFFF); }
QColor ThemeProvider::iconDisabledColor() const { return QColor::fromRgba(isWhite() ? 0x61000000 : 0x62FFFFFF); }
QColor ThemeProvider::surfaceColor() const { return QColor::fromRgba(isWhite() ? 0x14000000 : 0x26FFFFFF); }

QColor ThemeProvider::pageBackgroundColorFor(AppTheme theme)
{
    switch (theme) {
    case AppTheme::blue:
        return QColor::fromRgba(0xFF081721);
    case AppTheme::white:
        return QColor::fromRgba(0xFFF4F6FA);
    case AppTheme::dark:
        break;
    }
    return QColor::fromRgba(0xFF030305);
}

QColor ThemeProvider::cardColorFor(AppTheme theme)
{
    switch (theme) {
    case AppTheme::blue:
        return QColor::fromRgba(0xFF15313D);
    case AppTheme::white:
        // Cards stand out from the light page as white panels.
        return QColor::fromRgba(0xFFFFFFFF);
    case AppTheme::dark:
        break;
    }
    return QColor::fromRgba(0xFF17181A);
}

QColor ThemeProvider::accentColorFor(AppTheme theme)
{
    // The light sky blue reads on the dark themes; on the light page a deeper blue of the same
    // hue keeps accent texts and icons legible (at least 4.5:1).
    return QColor::fromRgba(theme == AppTheme::white ? 0xFF0B6FA4 : 0xFF52C8FF);
}

QString ThemeProvider::pageBackgroundPictureFor(AppTheme theme)
{
    switch (theme) {
    case AppTheme::blue:
        return QStringLiteral("assets/images/bg_home.png");
    case AppTheme::white:
        return QStringLiteral("assets/images/bg_home_white.png");
    case AppTheme::dark:
        break;
    }
    return QStringLiteral("assets/images/bg_home_dark.png");
}

std::optional<QColor> ThemeProvider::switchThumbColor(bool enabled) const
{
    if (isWhite())
        return std::nullopt;
    return enabled ? QColor(Qt::white) : iconDisabledColor();
}
