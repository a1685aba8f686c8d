#pragma once

// The pages the favourites hub opens, by request: the library's, the search's and the streaming
// services' own pages, each pushed with the request's bottom-bar behaviour and awaited until it
// closes. Installed once at start-up.
namespace UnifiedFavoritesPages {
void install();
}
