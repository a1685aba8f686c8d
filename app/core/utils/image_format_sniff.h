#pragma once

#include <QtCore/QByteArray>

// The format named by the first bytes of the common cover formats, else empty. Naming it spares an
// image reader loading every image plugin to ask each whether it can read the bytes: bytes that
// start as one of these formats are read by its reader alone, and are no picture when it fails
// (no other format starts so). Anything else is still for the plugins to probe.
inline QByteArray imageFormatOf(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QByteArrayLiteral("jpeg");
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return QByteArrayLiteral("png");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return QByteArrayLiteral("gif");
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return QByteArrayLiteral("webp");
    if (bytes.startsWith("BM"))
        return QByteArrayLiteral("bmp");
    return {};
}
