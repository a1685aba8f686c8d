#pragma once

#include "screens/settings/settings_widgets.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

class LocaleProvider;
class SettingsNavigationRow;

// The language page: the thirteen languages in their own names, the current one checked.
// A choice applies at once (the whole app redraws in it) and the page stays open.
class LanguageSettingsScreen : public SettingsSubPage {
    Q_OBJECT
public:
    explicit LanguageSettingsScreen(QWidget *parent = nullptr);
    QList<SettingsNavigationRow *> rows() const { return m_rows; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    SettingsNavigationRow *_buildLanguageItem(bool isFirst, bool isLast, bool isSelected, std::function<void()> onTap,
                                              const QString &displayName);
    void _refresh();

    QList<SettingsNavigationRow *> m_rows;
    QPointer<LocaleProvider> m_locale;
};
