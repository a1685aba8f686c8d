#pragma once

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

class MusicModel;
class MusicProvider;
class NowPlayingVisualProvider;
class ThirdPartyMusicInfo;

// The large cover of the now-playing page. It works down the chain: the visual provider's
// artwork, the song's local cover file, the app track's artwork (cached for the page, so a
// frame without artwork keeps the last picture), the device's cover of the song, the local cover
// lookup, the default picture. Pictures decode off the UI thread at display size, and the last
// picture stays on screen until the next one is ready.
class MusicScreenCover : public QWidget {
    Q_OBJECT
public:
    // Base64 and data-URL artwork longer than this is refused before decoding.
    static constexpr qsizetype kMaxInlineArtworkChars = 8 * 1024 * 1024;

    enum class Step { visual, visualPending, localFile, thirdParty, thirdPartyCached, deviceCover, localLookup, defaultCover };
    struct Choice {
        Step step = Step::defaultCover;
        // A file path, an http(s) address, or inline Base64 data.
        QString reference;
    };

    explicit MusicScreenCover(QWidget *parent = nullptr);
    void bind(MusicProvider *music, NowPlayingVisualProvider *visual);
    Q_INVOKABLE void setRadius(double radius);

    // The step the chain took on the last refresh (tests read it).
    const Choice &choice() const { return m_choice; }
    QImage currentImage() const { return m_image; }
    bool showsDefault() const { return m_image.isNull(); }
    int paintCount() const { return m_paints; }

    // The pure selection of the chain for the inputs (no cache of the page involved).
    static Choice choose(const MusicModel *song, const ThirdPartyMusicInfo *info, bool visualHasArtwork,
                         bool visualHasTrack, const QString &deviceBaseUrl);
    static std::optional<QString> _mainArtwork(const ThirdPartyMusicInfo &info);
    static std::optional<QString> _thumbnailArtwork(const ThirdPartyMusicInfo &info);
    static QString _thirdPartyArtworkSongIdentifier(const ThirdPartyMusicInfo *info);
    // Base64 (or a data URL's part after the last comma) to bytes; none when too long or invalid.
    static std::optional<QByteArray> decodeInlineArtwork(const QString &text);

Q_SIGNALS:
    void tapped();
    // A new picture is on screen (tests wait for it).
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void load(const Choice &choice);
    void show(const QImage &image, const QString &reference);
    void _clearThirdPartyArtworkCache();

    QPointer<MusicProvider> m_music;
    QPointer<NowPlayingVisualProvider> m_visual;
    Choice m_choice;
    QString m_shownReference;
    QImage m_image;
    double m_radius = 4;
    int m_generation = 0;
    int m_paints = 0;
    // The app track's last loaded artwork and the song it belonged to.
    QString _thirdPartyArtworkUrl;
    QImage _thirdPartyArtworkImage;
    QString _lastThirdPartyArtworkSongId;
    QHash<QString, QString> _localCoverPathCache;
    QString _pendingLocalCoverKey;
    QString m_signature;
};
