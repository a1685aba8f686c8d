#pragma once

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class QVBoxLayout;

// The vector icons of the settings page, drawn in the theme's colours.
namespace device_settings_icons {
enum class Icon { compareArrows, graphicEq, playCircle, speaker, monitor, menu, info, chevronLeft, chevronRight, sun, minus, plus };
void paint(QPainter &painter, Icon icon, const QRectF &rect, const QColor &tint);
} // namespace device_settings_icons

// A card header: the icon (28 px), the title on one line and, with a tap action, a chevron;
// the whole line takes the tap.
class _SettingsHeaderRow : public QAbstractButton {
    Q_OBJECT
public:
    _SettingsHeaderRow(device_settings_icons::Icon icon, const QString &title, bool showChevron, QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    device_settings_icons::Icon m_icon;
    bool m_chevron;
};

// A card of the page with corner radius 12: its header and, when it has rows, 16 px, a
// divider, 16 px and the rows 28 px apart.
class _SettingsSection : public QWidget {
    Q_OBJECT
public:
    _SettingsSection(device_settings_icons::Icon icon, const QString &title, std::function<void()> onTap,
                     QWidget *parent = nullptr);
    _SettingsHeaderRow *header() const { return m_header; }
    void addRow(QWidget *row);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    _SettingsHeaderRow *m_header;
    QVBoxLayout *m_column;
    QWidget *m_divider = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

// The page's 48 px bar: a back chevron and the title centred, 64 px clear of either side.
class _Header : public QWidget {
    Q_OBJECT
public:
    _Header(std::function<void()> onBack, QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QString title() const { return m_title; }
    QAbstractButton *backButton() const { return m_back; }
    QSize sizeHint() const override { return QSize(402, 48); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_title;
    QAbstractButton *m_back;
};
