#pragma once

#include <QtCore/QString>

#include <optional>

// A pairing code a player shows as a QR code: "vlm://device?name=…&ip=…&deviceModel=…".
// The address names the host the app will register with, so it is taken only as a dotted IPv4
// address of four decimal parts 0..255, normalised to decimal; any other value counts as no
// address. Name and model are plain text as decoded from the query.
struct QrPairingCode {
    static constexpr const char *kPrefix = "vlm://device";

    enum class Kind {
        // Not a pairing code (another scheme, another case) or one without a usable address.
        ignored,
        device,
        // A pairing code that cannot be read as a URI; error holds why.
        malformed,
    };

    Kind kind = Kind::ignored;
    // Absent when the code has no name key; a present but empty name stays empty.
    std::optional<QString> name;
    QString ip;
    // Absent when the code has none or an empty one.
    std::optional<QString> model;
    QString error;

    static QrPairingCode parse(const QString &text);
};
