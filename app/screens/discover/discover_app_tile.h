#pragma once

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QAbstractButton>

class KugouEntryBadge;
class QTimer;

// One app of the Discover lists: its 48 px icon, its name and an arrow. A launching app shows a
// light veil with a spinner and takes no taps; an app the player has not installed shows a dark
// veil with a download glyph. A badge text puts a small label at the tile's top corner.
class DiscoverAppTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kIconSize = 48;
    static constexpr int kRowHeight = 72;
    static constexpr int kRowPadding = 12;
    static constexpr int kBadgeLift = 8;

    DiscoverAppTile(const QString &appName, const QString &displayName, const QString &iconAsset, QWidget *parent = nullptr);

    QString appName() const { return m_appName; }
    QString displayName() const { return m_displayName; }
    QString iconAsset() const { return m_icon; }
    bool isLaunching() const { return m_launching; }
    bool isInstalled() const { return m_installed; }
    QString badgeText() const { return m_badge; }

    void setLaunching(bool launching);
    void setInstalled(bool installed);
    // Trimmed; empty hides the badge.
    void setBadgeText(const QString &text);
    // Black tile under the icon (apps drawn for a dark ground).
    void setDarkTile(bool dark) { m_dark = dark; update(); }
    // White name on a black page (the DAC page), whatever the theme.
    void setOnBlack(bool onBlack) { m_onBlack = onBlack; update(); }
    void setIconSize(int size);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(120, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeBadge();
    QString m_appName;
    QString m_displayName;
    QString m_icon;
    QString m_badge;
    KugouEntryBadge *m_badgeView = nullptr;
    bool m_launching = false;
    bool m_installed = true;
    bool m_dark = false;
    bool m_onBlack = false;
    int m_iconSize = kIconSize;
    bool m_hover = false;
    QTimer *m_spin = nullptr;
    QElapsedTimer m_clock;
};
