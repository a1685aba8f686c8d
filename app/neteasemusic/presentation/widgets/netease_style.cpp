/*
 * Builds the one shared palette on the first call and returns that same object for every theme,
 * since the theme argument is not read.
 */
#include "neteasemusic/presentation/widgets/netease_style.h"

const NetEaseStyle &NetEaseStyle::forTheme(AppTheme)
{
    // The values are matched to the struct's fields by position, and as all are QColor a swapped
    // pair still compiles. Each is 0xAARRGGBB: 0xB2000000 is black at 178/255, about 70 %.
    static const NetEaseStyle style{
        QColor::fromRgba(0xFF000000), // background
        QColor::fromRgba(0xFFE5484D), // accent
        QColor::fromRgba(0xFFFF3A3A), // playing
        QColor::fromRgba(0xFFEEC170), // gold
        QColor::fromRgba(0xFF8D8E91), // grey
        QColor::fromRgba(0xFF14171D), // sheet
        QColor::fromRgba(0xB2000000), // scrim
        QColor::fromRgba(0xFFFFFFFF), // primaryText
        QColor::fromRgba(0xFF17181B), // card
        QColor::fromRgba(0xFF24262B), // cardHover
        QColor::fromRgba(0xFF2A2A2A), // placeholder
        QColor::fromRgba(0xFF1C1C1E), // rankPlaceholder
        QColor::fromRgba(0xFFFF8A8A), // errorText
        QColor::fromRgba(0x14FFFFFF), // divider
        QColor::fromRgba(0x33FFFFFF), // handle
        QColor::fromRgba(0x12FFFFFF), // tabPill
        QColor::fromRgba(0x1AFFFFFF), // border
        QColor::fromRgba(0xFFFF4B54), // quickIcon
        QColor::fromRgba(0xFFEFF3F5), // backIcon
    };
    return style;
}
