#pragma once

class MusicProvider;
struct StreamingPlaybackContext;

// Gives provider the play rules of each streaming service the app knows.
void registerStreamingPlaybackRules(MusicProvider &provider, const StreamingPlaybackContext &context);
