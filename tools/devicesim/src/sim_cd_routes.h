#pragma once

#include "sim_http_server.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

namespace devicesim {

class DeviceSimulator;
struct SimStorage;

// Scripts over the storage group's CD drive, file favourites and cloud plays: disc states that
// follow each other poll by poll, refused or redirected CD plays, the now-playing report of a CD
// track, favourites that the file manager cannot browse or play, pages that repeat an entry, and
// cloud plays the device answers without success.
struct SimCdScript {
    struct Step {
        QString state;                // "reading", "ready", "no_disc", "unsupported_disc", or "failed" (code 500)
        bool metadataPending = false; // with "ready": the disc's metadata is not complete yet
        int polls = 1;                // answered this many times; 0 keeps the step for good
    };
    QList<Step> steps;     // empty: the drive's state as the storage group holds it
    int pollsAnswered = 0; // every /music/cd/current-tracks request so far
    bool holdPolls = false; // polls wait until releaseHeldPolls()
    QList<HttpAnswer::Responder> heldPolls;
    QList<HttpAnswer> heldAnswers;

    QString refusePlayReason;       // a play is refused with this reason ("cd_not_ready", "service_start_failed", …)
    bool discChangesOnPlay = false; // a play is accepted, but for the disc put in meanwhile ("cd-new-disc")
    bool reportMediaId = true;      // the now-playing report of a CD track carries its media id
    bool shortMediaId = false;      // cd://<disc>/track/<n> in place of cd://disc/<disc>/track/<n>

    bool favoritesBrowseSupported = true;
    bool favoritesPlaySupported = true;
    bool repeatEntryOnLaterPage = false; // every later page starts with the first entry of the page before

    bool cloudPlaysAnswerFalse = false; // /server/cloud/play and /server/webdav/play answer code 1 with data false

    // Answers the held polls in the order they came.
    void releaseHeldPolls();
};

// Installed after the storage group: wraps its CD, favourites, cloud-play and now-playing routes.
std::shared_ptr<SimCdScript> installCdScriptRoutes(DeviceSimulator &sim);

// Favourites on every source the file manager knows, with a source type in odd case and blanks.
void useEveryFavoriteSource(SimStorage &storage);

} // namespace devicesim
