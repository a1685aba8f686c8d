#pragma once

#include "kit/widgets/common/state_view.h"

// The Apple Music looks of the kit's state views, black pages whatever the theme.
namespace AppleMusicStates {
// A full list's states: the spinner and the error with its retry in boxes of the given heights,
// the empty text in one of the message height; only the one shown takes room.
StateViewLook list(int spinnerHeight, int messageHeight);
// The chart's hot songs' states under their header: the spinner in a box as high as the songs'
// pager, the error with its retry and the empty text in shorter ones; only the one shown takes room.
StateViewLook songs();
// The error row over a tab's content: a tinted box with an error mark, the message and "重试".
StateViewLook inlineError();
// A tab's view when the player handed over no developer token: the message and a retry.
StateViewLook configError();
} // namespace AppleMusicStates
