/*
 * Holds the colour tables of the Kugou pages and builds the one KugouStyle that is shared by every
 * theme. The style keeps spans into the tables, not copies, so they must live as long as the
 * program.
 */
#include "kugoumusic/presentation/widgets/kugou_style.h"

namespace {

// Each entry is start, end and text colour. The array size is fixed: an extra entry fails to
// compile, while a missing one would be filled with zeros, which is fully transparent.
constexpr std::array<KugouCardPalette, 10> kCollectionPalettes{{
    {0xFFDB6FA5, 0xFF8F3A63, 0xFFFFFFFF},
    {0xFF7F5C55, 0xFF2B1E1A, 0xFFF8E5DD},
    {0xFFE5E0D2, 0xFF8D846E, 0xFF111214},
    {0xFF8DD3A6, 0xFF2E7A56, 0xFF092412},
    {0xFF6C86EA, 0xFF2B3373, 0xFFF2F5FF},
    {0xFF7C654B, 0xFF201812, 0xFFF7E3C6},
    {0xFF23405A, 0xFF0A131B, 0xFFD4E8F3},
    {0xFFB7C7D9, 0xFF2E3B49, 0xFF08131E},
    {0xFF95C700, 0xFF6C8B07, 0xFF101410},
    {0xFFDFE0D9, 0xFF898A85, 0xFF151515},
}};

constexpr std::array<KugouGradientPair, 5> kTrackPalettes{{
    {0xFF74B8E5, 0xFF1C557B},
    {0xFFBAB6AE, 0xFF5D5850},
    {0xFF8B4EEC, 0xFF311165},
    {0xFF5A55CC, 0xFF17143E},
    {0xFF7AB0F9, 0xFF214F88},
}};

constexpr std::array<KugouGradientPair, 12> kCategoryGradients{{
    {0xFF4A2A5B, 0xFF1E1B29},
    {0xFF5B3A12, 0xFF1F1A15},
    {0xFF123C57, 0xFF172026},
    {0xFF2E2E2E, 0xFF1A1A1A},
    {0xFF7A3E15, 0xFF251B17},
    {0xFF6D4318, 0xFF231A15},
    {0xFF444C53, 0xFF1E2227},
    {0xFF0F4A4A, 0xFF162325},
    {0xFF2B2D32, 0xFF16181B},
    {0xFF01415D, 0xFF102028},
    {0xFF542659, 0xFF1D1A27},
    {0xFF61201B, 0xFF211617},
}};

} // namespace

// The theme is ignored; the style is built on the first call and the same object is returned from
// then on.
const KugouStyle &KugouStyle::forTheme(AppTheme)
{
    namespace K = KugouColors;
    // Filled by position, in the order of the struct's fields. The first nine are all QColor, so
    // swapping two would compile and silently exchange their colours.
    static const KugouStyle style{
        color(K::background), color(K::gold),   color(K::goldLight),  color(K::grey),   color(K::placeholder),
        color(K::labelColor), color(K::scrim),  color(K::notice),     color(K::noticeText),
        kCollectionPalettes,  kTrackPalettes,   kCategoryGradients,
    };
    return style;
}
