/*
 * Lists the languages the app offers and switches to the one that is tapped. A tap only tells the
 * locale provider; its changed signal then runs _refresh(), which moves the check mark. The
 * provider is looked up when the page is shown, so rows built in the constructor start without a
 * mark.
 */
#include "screens/settings/language_settings_screen.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "providers/locale_provider.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

LanguageSettingsScreen::LanguageSettingsScreen(QWidget *parent)
    : SettingsSubPage(parent)
{
    setObjectName(QStringLiteral("languageSettingsScreen"));
    auto *card = new SettingsCard(bodyWidget(), true);
    const QList<AppLanguageOption> &options = LocaleProvider::languageOptions();
    // Rows are added in the order of the options, and _refresh() relies on row i standing for
    // option i.
    for (qsizetype i = 0; i < options.size(); ++i) {
        const AppLocale locale = options.at(i).locale;
        QPointer<LanguageSettingsScreen> self(this);
        SettingsNavigationRow *row = _buildLanguageItem(i == 0, i == options.size() - 1, false, [self, locale] {
            // m_locale is read at the time of the tap, because it is still unset when the row is
            // built.
            if (self && self->m_locale)
                self->m_locale->setLocale(locale);
        }, options.at(i).displayName);
        card->addRow(row);
        m_rows.append(row);
    }
    body()->addWidget(card);
    body()->addStretch(1);
    _refresh();
}

SettingsNavigationRow *LanguageSettingsScreen::_buildLanguageItem(bool, bool, bool isSelected, std::function<void()> onTap,
                                                                  const QString &displayName)
{
    auto *row = new SettingsNavigationRow(QString(), this);
    row->setTitle(displayName);
    row->setTrailing(isSelected ? SettingsNavigationRow::Trailing::check : SettingsNavigationRow::Trailing::none);
    connect(row, &QAbstractButton::clicked, this, std::move(onTap));
    return row;
}

void LanguageSettingsScreen::showEvent(QShowEvent *event)
{
    SettingsSubPage::showEvent(event);
    // The lookup is repeated on later shows until a provider is found. Stopping then keeps the
    // signal from being connected twice.
    if (m_locale)
        return;
    m_locale = AppScope::find<LocaleProvider>(this);
    if (m_locale)
        connect(m_locale, &LocaleProvider::changed, this, &LanguageSettingsScreen::_refresh);
    _refresh();
}

void LanguageSettingsScreen::_refresh()
{
    setTitle(S::of(this).setLanguage());
    const QList<AppLanguageOption> &options = LocaleProvider::languageOptions();
    for (qsizetype i = 0; i < m_rows.size() && i < options.size(); ++i) {
        // Without a provider no row is marked. The description gives the selection to screen
        // readers as well, which cannot see the check mark.
        const bool selected = m_locale && m_locale->isSelected(options.at(i).locale);
        m_rows.at(i)->setTrailing(selected ? SettingsNavigationRow::Trailing::check : SettingsNavigationRow::Trailing::none);
        m_rows.at(i)->setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    }
}

void LanguageSettingsScreen::changeEvent(QEvent *event)
{
    SettingsSubPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        _refresh();
}
