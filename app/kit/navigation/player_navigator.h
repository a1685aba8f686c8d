#pragma once

#include "kit/navigation/app_navigator.h"

class QWidget;

// Opens the three player pages on the root navigator, over the shell, its tab bar and its mini player.
// Each player screen registers the builder of its page when its area starts, so the shell and the
// mini player open them without depending on the screens.
class PlayerNavigator {
public:
    enum class Page { nowPlaying, fullscreenPlayer, dacPlayer };

    static void setPageBuilder(Page page, AppPageRoute::Builder builder);

    // The now-playing screen: chrome immersive, motion player.
    static RouteFuture openNowPlaying(QWidget *context);
    // The full-screen remote: chrome immersive, motion fullscreen.
    static RouteFuture openFullscreenPlayer(QWidget *context);
    // The DAC player: chrome immersive, the chrome's default motion.
    static RouteFuture openDacPlayer(QWidget *context);

private:
    static RouteFuture open(QWidget *context, Page page, const AppPushOptions &options);
};
