#pragma once

#include <QtWidgets/QAbstractButton>

// The app's painted button: a filled accent pill (primary), a quiet surface pill (secondary)
// or bare text (text). Colours and fonts come from the theme.
class AppButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { primary, secondary, text, destructive };

    explicit AppButton(const QString &text, Kind kind = Kind::primary, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Kind m_kind;
    bool m_hover = false;
};
