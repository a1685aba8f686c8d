#pragma once

#include "data/services/service_result.h"
#include "kugoumusic/data/models/kugou_playlist_mutation_error.h"

#include <QtCore/QString>

#include <exception>
#include <optional>

// The failure of a Kugou call whose login is no longer valid (the stored login cleared first):
// its text is "KugouAuthExpiredException: " followed by the message.
ServiceFailure kugouSignedOutFailure(const QString &message);

// The failure of renaming or deleting a self-made playlist, "KugouPlaylistMutationException: <name>",
// and the code it carries (none for any other failure).
ServiceFailure kugouPlaylistMutationFailure(KugouPlaylistMutationErrorCode code);
std::optional<KugouPlaylistMutationErrorCode> kugouPlaylistMutationCode(const ServiceFailure &failure);

// The text of a failed load or action as the Kugou pages show it: an expired login and an HTTP
// failure give their message, anything else its error text.
QString kugouFailureText(const ServiceFailure &failure);
QString kugouFailureText(std::exception_ptr error);

// The last failure of a call tried more than once when it is one a caller can be handed as it is
// (a service, HTTP or time-out error), else an HTTP error with the fallback message.
[[noreturn]] void kugouRethrowOr(const std::exception_ptr &failure, const QString &fallbackMessage);
