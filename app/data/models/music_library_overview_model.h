#pragma once

#include "data/models/music_library_overview_response.h"
#include "data/models/music_model.h"

// What the library's overview tab shows: the four counts and the three recent lists.
struct MusicLibraryOverviewData : MusicLibraryOverviewPayload {
    static MusicLibraryOverviewData fromPayload(const MusicLibraryOverviewPayload &payload);
    bool hasAnyData() const;
    // The recent songs are the only part that changes in place (a favourite flag).
    MusicLibraryOverviewData copyWith(const QList<MusicModel> &songs) const;
};
