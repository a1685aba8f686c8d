/*
 * Converts simplified Chinese to the traditional forms of Taiwan or Hong Kong, using a character
 * table and a whole-phrase table per region. Both regions' tables are built together on the first
 * lookup and then only read. The build order matters: shared characters come first, regional rows
 * then override or remove them, and the finished character tables supply each phrase that has no
 * regional wording.
 */
#include "core/localization/chinese_traditional_conversion.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/localization/hardcoded_ui_text_data.h"

#include <QtCore/QHash>

namespace {

// Splits UTF-16 into code points, so a character outside the basic plane counts as one item when
// pairs are read or a field's length is checked. An unpaired surrogate is kept as an item of its
// own.
QList<char32_t> codePoints(QStringView text)
{
    QList<char32_t> out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out << QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else {
            out << text[i].unicode();
        }
    }
    return out;
}

struct RegionTables {
    QHash<char32_t, char32_t> characters;
    QHash<QString, QString> phrases;
};

struct TraditionalTables {
    RegionTables taiwan;
    RegionTables hongKong;
};

// Source and replacement may differ in UTF-16 length: a pair can become one unit and the reverse,
// so the output size need not equal the input size.
QString convertWith(const QHash<char32_t, char32_t> &table, const QString &text)
{
    QString out;
    out.reserve(text.size());
    const QChar *data = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t cp = data[i].unicode();
        // A valid surrogate pair is one code point; an unpaired surrogate is taken by itself.
        const bool pair = data[i].isHighSurrogate() && i + 1 < size && data[i + 1].isLowSurrogate();
        if (pair)
            cp = QChar::surrogateToUcs4(data[i], data[i + 1]);
        const auto found = table.constFind(cp);
        if (found == table.constEnd()) {
            out += data[i];
            if (pair)
                out += data[i + 1];
        } else if (QChar::requiresSurrogates(found.value())) {
            out += QChar(QChar::highSurrogate(found.value()));
            out += QChar(QChar::lowSurrogate(found.value()));
        } else {
            out += QChar(char16_t(found.value()));
        }
        // The low half was handled together with its high half and must not be looked up again.
        if (pair)
            ++i;
    }
    return out;
}

const TraditionalTables &tables()
{
    static const TraditionalTables built = [] {
        TraditionalTables t;
        // Shared pairs, written back to back on each line.
        for (const auto &row : hardcoded_ui_data::sectionRows(traditionalChineseSharedCharacterData(), {})) {
            const QList<char32_t> cps = codePoints(row.fields.value(0));
            // A row "ABCD" yields A to B and C to D. The bound i + 1 drops an odd last character,
            // and a row without fields yields nothing.
            for (qsizetype i = 0; i + 1 < cps.size(); i += 2) {
                t.taiwan.characters.insert(cps.at(i), cps.at(i + 1));
                t.hongKong.characters.insert(cps.at(i), cps.at(i + 1));
            }
        }
        static const QString none = QStringLiteral("—");
        for (const auto &row : hardcoded_ui_data::sectionRows(traditionalChineseRegionalCharacterData(), {})) {
            if (row.fields.size() != 3)
                continue;
            const QList<char32_t> key = codePoints(row.fields.at(0));
            if (key.size() != 1)
                continue;
            RegionTables *regions[] = {&t.taiwan, &t.hongKong};
            for (int r = 0; r < 2; ++r) {
                const QString &value = row.fields.at(1 + r);
                const QList<char32_t> cps = codePoints(value);
                // A dash, an empty field or several characters removes the shared entry for that
                // region, so the character then stays unconverted there.
                if (value == none || cps.size() != 1)
                    regions[r]->characters.remove(key.first());
                else
                    regions[r]->characters.insert(key.first(), cps.first());
            }
        }
        QHash<QString, QString> taiwanWording;
        for (const auto &[phrase, wording] : hardcoded_ui_data::pairRows(taiwanPhraseData(), {}))
            taiwanWording.insert(phrase, wording);
        QHash<QString, QString> hongKongWording;
        for (const auto &[phrase, wording] : hardcoded_ui_data::pairRows(hongKongPhraseData(), {}))
            hongKongWording.insert(phrase, wording);
        // The phrase tables hold every fixed text of the code.
        for (const HardcodedEnglishEntry &entry : hardcodedEnglishEntries()) {
            const QString &key = entry.chinese;
            // A regional wording wins over character conversion. Wordings whose phrase is not
            // among the entries are never copied, so they have no effect.
            t.taiwan.phrases.insert(key, taiwanWording.value(key, convertWith(t.taiwan.characters, key)));
            t.hongKong.phrases.insert(key, hongKongWording.value(key, convertWith(t.hongKong.characters, key)));
        }
        return t;
    }();
    return built;
}

const RegionTables &regionTables(const QString &region)
{
    return region == u"HK" ? tables().hongKong : tables().taiwan;
}

} // namespace

QString translateGeneratedTraditionalChineseText(const QString &text, const QString &region)
{
    const RegionTables &r = regionTables(region);
    // Only the complete text matches a phrase; the same phrase with an extra leading space falls
    // through to character conversion.
    const auto phrase = r.phrases.constFind(text);
    if (phrase != r.phrases.constEnd())
        return phrase.value();
    return convertWith(r.characters, text);
}

QString convertTraditionalChineseCharacters(const QString &text, const QString &region)
{
    return convertWith(regionTables(region).characters, text);
}

qsizetype traditionalChineseCharacterCount(const QString &region)
{
    return regionTables(region).characters.size();
}

char32_t traditionalChineseCharacter(char32_t codePoint, const QString &region)
{
    return regionTables(region).characters.value(codePoint, 0);
}
