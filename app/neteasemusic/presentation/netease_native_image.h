#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

// A cover from the cloud-music service (or any network address, or an app asset) filling its box:
// while it loads, and for an empty address, the placeholder picture when one is given, else the
// background with the music-note icon; when it fails, the error picture, else the same placeholder.
// Network covers go out with the image host's request headers and are decoded off the UI thread
// at the box's size.
class NetEaseNativeImage : public QWidget {
    Q_OBJECT
public:
    struct Style {
        Qt::AspectRatioMode fit = Qt::KeepAspectRatioByExpanding;
        QColor background = QColor::fromRgba(0xFF1C1C1E);
        QColor iconColor = QColor::fromRgba(0xFFE5484D);
        int iconSize = 22;
        double radius = 0;
        QImage placeholder;
        QImage error;
    };
    enum class State { empty, loading, loaded, failed };

    explicit NetEaseNativeImage(QWidget *parent = nullptr);

    void setStyle(const Style &style);
    void setUrl(const QString &url);
    QString url() const { return m_url; }
    State state() const { return m_state; }
    QImage image() const { return m_image; }

Q_SIGNALS:
    void stateChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void load();
    void setState(State state);

    Style m_style;
    QString m_url;
    QImage m_image;
    State m_state = State::empty;
    int m_generation = 0;
};
