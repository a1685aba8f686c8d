#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstddef>
#include <functional>

// Hands the memory the allocator keeps free (after start-up, after a long list was scrolled
// through and its rows, covers and decode buffers went) back to the system once the work has
// rested for a moment. Calls in a burst are folded into one release; the release runs off the
// UI thread. GUI thread only.
namespace MemoryRelease {

void releaseWhenSettled(int quietMs = 250);

// The same once start-up is over, and besides the free memory, the pages of the app's own library
// (its code and read-only tables) that start-up mapped: the loader's relocation tables, the
// initialisers, the code that built the first screens. They stay in the system's file cache; what
// the app runs later maps back in at its first use.
void releaseStartupWhenSettled(int quietMs);

// Drops this process's mappings of the pages of the file at libraryPath that are read-only and
// unchanged (no private copy of a page), as /proc/self/smaps lists them. Answers the bytes
// released; 0 where the system has no such listing.
std::size_t releaseCleanLibraryPages(const QString &libraryPath);

// The same for every file whose path (as the system lists it) the predicate accepts.
std::size_t releaseCleanFilePages(const std::function<bool(const QByteArray &path)> &wanted);

// The file the code of this library or executable was loaded from.
QString ownLibraryPath();

} // namespace MemoryRelease
