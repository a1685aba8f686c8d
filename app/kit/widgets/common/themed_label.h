#pragma once

#include <QtWidgets/QLabel>

// A label that takes its colour and font from the theme and follows theme changes.
// Text from a device, a service or the user is always shown as plain text.
class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    enum class Role { primary, secondary, title, headline, caption };

    explicit ThemedLabel(const QString &text, Role role = Role::primary, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyTheme();
    Role m_role;
};
