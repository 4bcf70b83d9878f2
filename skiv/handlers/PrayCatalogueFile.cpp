/*
 * Screens a catalogue file around its installation: by name, by parsing its bytes in memory, and
 * finally by reloading the localisation with the file in place.
 */
#include "skiv/handlers/PrayCatalogueFile.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "common/AppHost.h"
#include "common/AsciiCase.h"
#include "common/Catalogue.h"
#include "common/ErrorMessageHandler.h"
#include "pray/ChunkStream.h"

namespace pray_handlers {

bool IsCatalogueFileName(const std::string& name) {
    constexpr std::string_view kEnding = ".catalogue";
    // The length test comes first because the subtraction below would wrap for a shorter name.
    return name.size() >= kEnding.size() &&
           EqualNoCaseAscii(std::string_view(name).substr(name.size() - kEnding.size()), kEnding);
}

bool ParsesAsCatalogue(const std::string& path, const void* data, std::size_t size) {
    ByteViewStream bytes(data, size);
    try {
        Catalogue::Check(bytes, path);
        return true;
    } catch (const Catalogue::Err& error) {
        ErrorMessageHandler::ShowException(error, "PrayHandlers::InstallFile");
        return false;
    }
}

bool ReloadCatalogueWith(const std::string& path) {
    if (theAppHost().InitLocalisation())
        return true;
    std::error_code error;
    // The error code overload keeps a failed removal from throwing, so the second reload still
    // runs.
    std::filesystem::remove(path, error);
    theAppHost().InitLocalisation();
    return false;
}

}  // namespace pray_handlers
