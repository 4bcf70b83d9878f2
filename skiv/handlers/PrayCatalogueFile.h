#pragma once
// Catalogue files installed from resource chunks. The catalogue is read at
// every start, and a file that does not parse leaves the game without its
// texts: a catalogue file's bytes must parse before it is written, and when
// the catalogue still cannot be read with it, it is taken back out.
#include <cstddef>
#include <string>

namespace pray_handlers {

// Whether the name is read as a catalogue file ("*.catalogue").
bool IsCatalogueFileName(const std::string& name);

// Whether the bytes parse as a catalogue file at path; when not, the
// catalogue's error (naming the file and the line) is shown.
bool ParsesAsCatalogue(const std::string& path, const void* data, std::size_t size);

// Reads the catalogue again with the file at path in it. When that fails,
// the file is removed and the catalogue read as it was: false.
bool ReloadCatalogueWith(const std::string& path);

}  // namespace pray_handlers
