/*
 * Maps a device model to the path of its picture through a static table. A row holds exact
 * entries, an optional prefix and a function that turns the pixel ratio into a path. resolve()
 * normalises the model, walks the rows from the top and calls the function of the first one that
 * matches.
 */
#include "core/utils/device_model_image_resolver.h"

#include <QtCore/QStringList>

#include <functional>

namespace {

struct PictureRow {
    // Must be written in upper case, because they are compared with an upper-cased model.
    QStringList entries;
    // Any model with this beginning matches as well (empty: none).
    QString prefix;
    // Called on each lookup with the caller's ratio; rows with a single picture ignore it.
    std::function<QString(double ratio)> picture;
};

QString fixed(const char *name)
{
    return QString::fromLatin1(name);
}

// Ratio 2.5 and above takes the 3.0x picture, otherwise the 2.0x one.
std::function<QString(double)> byRatio(const char *file)
{
    // The lambda captures this string by value, because the function object stays in the table
    // long after this call returns.
    const QString name = QString::fromLatin1(file);
    // A QString, not the concatenation's builder: that would keep references to the temporaries.
    return [name](double ratio) -> QString {
        return ratio >= 2.5 ? QStringLiteral("assets/images/3.0x/") + name : QStringLiteral("assets/images/2.0x/") + name;
    };
}

const QList<PictureRow> &rows()
{
    // Built on the first call and then shared. Row order matters where a model fits two rows:
    // ULVA120 and ULVA180 also fit the ULVA prefix of the last row, so their own rows must stay
    // above it.
    static const QList<PictureRow> table{
        {{QStringLiteral("CORVI-R2"), QStringLiteral("CORVI-R2PRO")}, {}, [](double) { return fixed("assets/images/icon_corvi_r2pro.png"); }},
        {{QStringLiteral("CORVI-R3"), QStringLiteral("CORVI-R3PRO")}, {}, [](double) { return fixed("assets/images/icon_corvi_r3.png"); }},
        {{QStringLiteral("CORVI-R4"), QStringLiteral("CORVI-R4PRO"), QStringLiteral("CORVI-R4PLUS"), QStringLiteral("B30")},
         {},
         [](double) { return fixed("assets/images/icon_corvi_r4.png"); }},
        {{QStringLiteral("CORVI-R5"), QStringLiteral("CORVI-R5PRO")}, {}, [](double) { return fixed("assets/images/icon_corvi_r5pro.png"); }},
        {{QStringLiteral("CORVI-R6PLUS"), QStringLiteral("B40")}, {}, byRatio("icon_corvi_r6plus.png")},
        {{QStringLiteral("CORVI-R6"), QStringLiteral("CORVI-R6PRO"), QStringLiteral("T450")},
         {},
         [](double) { return fixed("assets/images/icon_corvi-R6pro.png"); }},
        {{QStringLiteral("ULVA120")}, {}, byRatio("icon_ulva120.png")},
        {{QStringLiteral("ULVA180")},
         {},
         [](double ratio) {
             // The higher threshold has to be tested first. A ratio of 3.0 takes the 3.0x file,
             // 2.0 the 2.0x file, and 1.0 falls through to the plain one.
             if (ratio >= 2.5)
                 return fixed("assets/images/3.0x/icon_ulva180.png");
             if (ratio >= 1.5)
                 return fixed("assets/images/2.0x/icon_ulva180.png");
             return fixed("assets/images/icon_ulva180.png");
         }},
        {{QStringLiteral("DAC-R2"), QStringLiteral("DAC-R4"), QStringLiteral("DAC-R4PRO"), QStringLiteral("DAC-R4PLUS"), QStringLiteral("B2")},
         {},
         [](double) { return fixed("assets/images/icon_dac_r4.png"); }},
        {{QStringLiteral("DAC-R6"), QStringLiteral("DAC-R6PRO")}, {}, [](double) { return fixed("assets/images/icon_dac_r6.png"); }},
        {{QStringLiteral("CORVI40"), QStringLiteral("CORVI-40"), QStringLiteral("CORVI-40PRO")},
         QStringLiteral("ULVA"),
         [](double) { return fixed("assets/images/icon_ulva40.png"); }},
    };
    return table;
}

bool matchesEntry(const QString &model, const QString &entry)
{
    // "DAC-R4-EU" matches the entry "DAC-R4", but "DAC-R4PRO" does not, since "P" follows instead
    // of a hyphen. Such variants need an entry of their own.
    return model == entry || (model.startsWith(entry) && model.size() > entry.size() && model.at(entry.size()) == u'-');
}

} // namespace

QString DeviceModelImageResolver::resolve(const std::optional<QString> &model, double devicePixelRatio)
{
    if (!model)
        return kDefaultPicture;
    const QString normalized = model->trimmed().toUpper();
    if (normalized.isEmpty())
        return kDefaultPicture;
    // Every threshold test is false for a ratio that is not a number.
    const double ratio = devicePixelRatio;
    for (const PictureRow &row : rows()) {
        // The empty test is essential: every string starts with an empty prefix, so the first row
        // would otherwise match any model. Unlike entries, a prefix needs no hyphen after it, so
        // "ULVA200" matches the last row.
        bool match = !row.prefix.isEmpty() && normalized.startsWith(row.prefix);
        for (qsizetype i = 0; !match && i < row.entries.size(); ++i)
            match = matchesEntry(normalized, row.entries.at(i));
        if (match)
            return row.picture(ratio);
    }
    return kDefaultPicture;
}
