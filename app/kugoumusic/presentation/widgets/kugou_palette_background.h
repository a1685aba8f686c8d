#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QRgb>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// The picture a detail header's colours are taken from: a network cover (through the cover
// cache, decoded at 256 × 256) or one of the app's bundled Kugou pictures.
struct KugouPaletteImage {
    enum class Kind { network, asset };
    static constexpr int kDecodeSize = 256;
    Kind kind = Kind::network;
    QString location;
    bool operator==(const KugouPaletteImage &) const = default;
};

// Cover addresses as the palette reads them: trimmed, cut before the first "|" or "%7C" (unless
// it stands first), "//" completed with "https:".
namespace KugouCoverPaletteResolver {
std::optional<QString> buildCacheKey(const QString &address);
std::optional<KugouPaletteImage> buildPaletteImageProvider(const QString &address);
} // namespace KugouCoverPaletteResolver

// The cover colours of one detail page. Every refresh takes a new generation before it waits,
// so only the newest one stores its colours; an equal pair causes no redraw.
class KugouCoverPalette : public QObject {
    Q_OBJECT
public:
    using Colors = std::optional<QList<QColor>>;
    using Extractor = std::function<QCoro::Task<std::optional<QList<QRgb>>>(KugouPaletteImage image, std::optional<QString> key)>;

    explicit KugouCoverPalette(QObject *parent = nullptr);

    // The extraction of every palette (the playback state's extractor unless a test sets one;
    // an empty function restores it).
    static void setExtractorForTesting(Extractor extractor);

    std::optional<QColor> baseColor() const { return m_baseColor; }
    Colors gradientColors() const { return m_gradient; }
    std::optional<QString> paletteKey() const { return m_key; }
    std::optional<KugouPaletteImage> paletteImage() const { return m_image; }
    int generation() const { return m_generation; }

    // Starts a refresh for the address without waiting.
    void _updateCoverGradient(const QString &address);
    QCoro::Task<> _refreshCoverBaseColor(std::optional<KugouPaletteImage> image, std::optional<QString> key);
    static bool _isSameGradientColors(const Colors &a, const Colors &b);

Q_SIGNALS:
    // The colours (or the image and key) changed: the page redraws its backdrop.
    void changed();

private:
    std::optional<KugouPaletteImage> m_image;
    std::optional<QString> m_key;
    int m_generation = 0;
    std::optional<QColor> m_baseColor;
    Colors m_gradient;
};

// The dark backdrop of a detail header: a vertical gradient of the four palette colours (stops
// 0, 0.38, 0.72, 1), a grain texture at half opacity and a darkening shade toward the bottom.
// One palette colour counts as none.
class KugouCoverPaletteBackground : public QWidget {
    Q_OBJECT
public:
    explicit KugouCoverPaletteBackground(QWidget *parent = nullptr);
    void setColors(std::optional<QColor> base, const std::optional<QList<QColor>> &palette);
    // The four colours painted now.
    QList<QColor> paintedColors() const { return m_colors; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QColor> m_colors;
};
