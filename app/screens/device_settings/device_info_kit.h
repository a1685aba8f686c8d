#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DeviceSettingsProvider;
class QScrollArea;
class Route;
class QVBoxLayout;
class _Header;
struct ThemePalette;

// The drawings of the player's information pages: chips, storage, badges, network pictures,
// the screensaver previews. All are our own vector drawings, keyed by the asset names the pages use.
namespace device_info_art {
// Paints the named picture into rect; false when the name is not one of these.
bool paint(QPainter &painter, const QString &asset, const QRectF &rect, const QColor &tint);
bool knows(const QString &asset);
} // namespace device_info_art

QFont infoPageFont(const ThemePalette &p, int px, QFont::Weight weight = QFont::Normal);

// A page of the player's information: the back bar with its centred title over a scrolling
// column of at most 720 px with a 16 px margin, on the theme's page background. Esc goes back.
class _InfoPage : public QWidget {
    Q_OBJECT
public:
    _InfoPage(const QString &objectName, const QString &title, QWidget *parent = nullptr);
    QString title() const;
    void setTitle(const QString &title);
    QVBoxLayout *content() const { return m_content; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QAbstractButton *backButton() const;
    // Closes the page.
    void back();
    // Whether the page is still on screen (after an await).
    bool isShown() const;
    // Whether the page's route has left its navigator.
    bool isClosed() const { return m_closed; }

protected:
    // Runs once when the page's route leaves its navigator.
    virtual void onClosed() {}
    // For the pages that show the settings provider's snapshot: once shown, onProviderChanged()
    // runs now and on each notification; readAfterFirstFrame also asks for a fresh read then.
    void followProvider(bool readAfterFirstFrame);
    virtual void onProviderChanged() {}
    DeviceSettingsProvider *settingsProvider() const { return m_provider; }
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *m_column;
    _Header *m_header;
    QScrollArea *m_scroll;
    QVBoxLayout *m_content;
    QPointer<Route> m_route;
    bool m_closed = false;
    QPointer<DeviceSettingsProvider> m_provider;
    bool m_follows = false;
    bool m_readAfterFirstFrame = false;
    bool m_bound = false;
};

