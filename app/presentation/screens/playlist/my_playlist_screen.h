#pragma once

class QWidget;

// The user's playlists; a placeholder page until the playlist screens are built.
class MyPlaylistScreen {
public:
    static void open(QWidget *context);
};
