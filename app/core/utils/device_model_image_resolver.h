#pragma once

#include <QtCore/QString>

#include <optional>

// The product picture of a device model, by the model text a device announces.
class DeviceModelImageResolver {
public:
    static inline const QString kDefaultPicture = QStringLiteral("assets/images/icon_corvi.png");

    // The model is compared upper-cased and trimmed; a model matches an entry when it equals it
    // or begins with it followed by "-" (a region suffix). The first matching row of the table
    // decides; no model, an empty one or one outside the table gives the default picture.
    // Some pictures come in pixel-ratio variants; a ratio that is not a number counts as below every threshold.
    static QString resolve(const std::optional<QString> &model, double devicePixelRatio);
};
