#pragma once

#include <vector>

class MusicProvider;
class PlaybackMarks;
struct StreamingPlaybackContext;
struct StreamingRecordIdentity;

// Gives provider the play rules of each streaming service the app knows.
void registerStreamingPlaybackRules(MusicProvider &provider, const StreamingPlaybackContext &context);

// Has each streaming service's device control tell marks when its plays start and end.
void feedStreamingMarks(PlaybackMarks &marks);

// How each streaming service's records name its songs, asked in this order: a record that two
// services could claim is the first one's.
const std::vector<StreamingRecordIdentity> &streamingRecordIdentities();
