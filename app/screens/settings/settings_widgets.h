#pragma once

#include <QtCore/QString>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class SettingsItemSwitch;

namespace settings_ui {

// The icon of a settings row: a vector picture (a name ending in ".svg", any case) or a bitmap,
// both tinted with the text colour of the theme.
void paintSettingIcon(QPainter &painter, const QString &asset, const QRectF &rect, const QColor &tint);
// The background picture of the settings pages for the theme of context, over its page colour.
void paintSettingsBackground(QPainter &painter, const QWidget *page);

} // namespace settings_ui

// A translucent rounded panel that groups rows; rows inside it have no dividers unless asked.
class SettingsCard : public QWidget {
    Q_OBJECT
public:
    explicit SettingsCard(QWidget *parent = nullptr, bool dividers = false);
    QVBoxLayout *rows() const { return m_rows; }
    void addRow(QWidget *row);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_rows;
    bool m_dividers;
};

// A navigation row: icon, title, the dimmed value with an optional red dot at its top corner,
// and a chevron. Highlights under the pointer and with keyboard focus; Enter, Space or a click open it.
// While loading, a small spinner takes the place of value and chevron and the row does not open.
class SettingsNavigationRow : public QAbstractButton {
    Q_OBJECT
public:
    SettingsNavigationRow(const QString &icon, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const { return text(); }
    void setValue(const QString &value);
    QString value() const { return m_value; }
    void setBadge(bool badge);
    bool badge() const { return m_badge; }
    void setShowsChevron(bool chevron);
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    // A trailing mark instead of value and chevron: "check" or one of the two theme markers.
    enum class Trailing { chevron, none, check, markerOn, markerOff };
    void setTrailing(Trailing trailing);
    Trailing trailing() const { return m_trailing; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_icon;
    QString m_value;
    bool m_badge = false;
    bool m_loading = false;
    Trailing m_trailing = Trailing::chevron;
    QTimer *m_spin = nullptr;
    int m_spinStep = 0;
};

// A switch row: icon, title and the settings switch; the row itself does not open anything.
class SettingsSwitchRow : public QWidget {
    Q_OBJECT
public:
    SettingsSwitchRow(const QString &icon, const QString &title, bool value, std::function<void(bool)> onChanged,
                      QWidget *parent = nullptr);
    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    void setValue(bool value);
    bool value() const;
    SettingsItemSwitch *switchButton() const { return m_switch; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeSwitch();

    QString m_icon;
    QString m_title;
    QString m_subtitle;
    SettingsItemSwitch *m_switch;
};

// A page of the settings: the theme's background, an app bar with a back arrow and a centred
// title, and a scrolling body in the content column. Escape, Alt+Left and the back button pop it.
class SettingsSubPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSubPage(QWidget *parent = nullptr);
    void setTitle(const QString &title);
    // Where the page's content goes (inside the scroll area, in the content column).
    QVBoxLayout *body() const { return m_body; }
    QWidget *bodyWidget() const { return m_bodyWidget; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QAbstractButton *backButton() const { return m_back; }
    void requestBack();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QAbstractButton *m_back;
    QLabel *m_title;
    QWidget *m_column;
    QScrollArea *m_scroll;
    QWidget *m_bodyWidget;
    QVBoxLayout *m_body;
};
