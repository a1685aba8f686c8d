#pragma once

class MusicModel;

// Whether the information of a song may be edited: only plain files of the device library,
// never a track inside a CUE sheet or disc image, nor a stream of an app.
class SongInformationEditPolicy {
public:
    static bool canEdit(const MusicModel &track);
};
