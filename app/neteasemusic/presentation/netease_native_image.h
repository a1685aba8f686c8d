#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

// A cover from the cloud-music service (or any network address, or an app asset) filling its box.
// A network cover already decoded for its size shows at once; otherwise it walks its candidate
// addresses through the shared byte cache (a candidate that does not answer soon no longer holds
// the next one back), then falls back
// to one plain request of the first candidate with the image host's headers; bytes are decoded
// off the UI thread at a size derived from the box (48 to 240 logical, times the screen's pixel
// ratio, 96 to 640 pixels). While it loads it shows the loading picture, else the placeholder;
// when nothing can be shown, the error picture, else the placeholder: the given picture, or the
// background with its icon (none for the music note, which leaves the box plain).
// The loading part of NetEaseNativeImage, without a widget: what a painted list row drives. It
// is given the address, the decode size, and (for an app asset) the box and the pixel ratio.
class NetEaseCoverLoader : public QObject {
    Q_OBJECT
public:
    enum class State { empty, loading, loaded, failed };

    explicit NetEaseCoverLoader(QObject *parent = nullptr);

    // Starts loading; an asset is drawn for assetBox (or, when empty, the decode size over the ratio).
    void load(const QString &url, const QSize &decodeSize, const QSize &assetBox, qreal assetRatio);
    // Forgets any load under way and shows nothing.
    void reset();
    State state() const { return m_state; }
    QImage image() const { return m_image; }
    bool usedNetworkFallback() const { return m_usedFallback; }
    QSize decodeSize() const { return m_decodeSize; }

Q_SIGNALS:
    void stateChanged();

private:
    void walkCandidates(int generation);
    // The decoded picture's key in the app's cover cache, whichever candidate gave the bytes.
    QString bytesKey() const;
    void decodeBytes(int generation, const QByteArray &bytes);
    void networkFallback(int generation);
    void setState(State state);

    QStringList m_candidates;
    QImage m_image;
    State m_state = State::empty;
    int m_generation = 0;
    bool m_usedFallback = false;
    QSize m_decodeSize;
};

class NetEaseNativeImage : public QWidget {
    Q_OBJECT
public:
    enum class Icon { musicNote, album, none };
    struct Style {
        Qt::AspectRatioMode fit = Qt::KeepAspectRatioByExpanding;
        QColor background = QColor::fromRgba(0xFF1C1C1E);
        QColor iconColor = QColor::fromRgba(0xFFE5484D);
        int iconSize = 22;
        Icon icon = Icon::musicNote;
        double radius = 0;
        QImage placeholder;
        QImage loading;
        QImage error;
    };
    using State = NetEaseCoverLoader::State;

    explicit NetEaseNativeImage(QWidget *parent = nullptr);

    void setStyle(const Style &style);
    const Style &style() const { return m_style; }
    void setUrl(const QString &url);
    QString url() const { return m_url; }
    // The logical size the picture is decoded for; without one the box's own size counts.
    void setLogicalSize(std::optional<double> width, std::optional<double> height);
    State state() const { return m_loader->state(); }
    QImage image() const { return m_loader->image(); }
    // Whether the bytes came from the plain request after every candidate failed.
    bool usedNetworkFallback() const { return m_loader->usedNetworkFallback(); }
    QSize lastDecodeSize() const { return m_loader->decodeSize(); }
    // For the rows of long lists: the picture is asked for when the box is first painted, not
    // when the address is set, so rows scrolled out of sight send nothing.
    void setLoadWhenPainted(bool deferred) { m_loadWhenPainted = deferred; }

    // The decode size in device pixels for a logical size and a pixel ratio (none or a
    // non-positive ratio counts as 2).
    static QSize decodeSize(std::optional<double> width, std::optional<double> height, double pixelRatio);

Q_SIGNALS:
    void stateChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void load();
    QSize currentDecodeSize() const;

    Style m_style;
    NetEaseCoverLoader *m_loader;
    bool m_loadWhenPainted = false;
    QString m_url;
    bool m_started = false;
    std::optional<double> m_logicalWidth;
    std::optional<double> m_logicalHeight;
};
