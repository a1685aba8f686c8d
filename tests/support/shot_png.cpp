#include "support/shot_png.h"

#include <QtCore/QByteArray>
#include <QtCore/QSaveFile>
#include <QtCore/QtEndian>

#include <zlib.h>

namespace vhtest {
namespace {

void appendChunk(QByteArray &out, const char type[4], const QByteArray &data)
{
    char length[4];
    qToBigEndian(quint32(data.size()), length);
    out.append(length, 4);
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef *>(out.constData() + start), uInt(out.size() - start));
    char sum[4];
    qToBigEndian(quint32(crc), sum);
    out.append(sum, 4);
}

} // namespace

bool saveShot(const QImage &image, const QString &path)
{
    const QImage::Format format = image.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return image.save(path, "PNG", 85); // the quality that asks zlib for its fastest level
    // As Qt's writer does: a picture with an alpha channel is written unpremultiplied with its
    // alpha, one without as three channels.
    const bool alpha = image.hasAlphaChannel();
    const QImage rows = alpha ? image.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGBA8888)
                              : image.convertToFormat(QImage::Format_RGB888);
    const int width = rows.width();
    const int height = rows.height();
    const qsizetype rowBytes = qsizetype(width) * (alpha ? 4 : 3);
    // Each row behind a zero byte: no filter.
    QByteArray raw(height * (rowBytes + 1), '\0');
    for (int y = 0; y < height; ++y)
        memcpy(raw.data() + y * (rowBytes + 1) + 1, rows.constScanLine(y), size_t(rowBytes));
    uLongf packedSize = compressBound(uLong(raw.size()));
    QByteArray packed(qsizetype(packedSize), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize, reinterpret_cast<const Bytef *>(raw.constData()),
                  uLong(raw.size()), Z_BEST_SPEED) != Z_OK)
        return false;
    packed.truncate(qsizetype(packedSize));

    QByteArray header(13, '\0');
    qToBigEndian(quint32(width), header.data());
    qToBigEndian(quint32(height), header.data() + 4);
    header[8] = 8; // bits per channel
    header[9] = alpha ? 6 : 2; // RGBA or RGB
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", {});
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(png) == png.size() && file.commit();
}

} // namespace vhtest
