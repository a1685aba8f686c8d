#pragma once

// The library's search button opens the search results.
#include "presentation/screens/search/search_history_screen.h"
