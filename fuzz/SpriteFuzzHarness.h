#pragma once
// Reads one input as a sprite file through the engine's readers: the
// gallery of its kind (mapped from a file, as the engine maps it), a cloned
// copy of it where the kind can be cloned, and a walk over what was read.
// Answers the refusal text, "" when the file was read. Shared by the fuzz
// targets and the test that reads their kept inputs again.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/Catalogue.h"
#include "common/ErrorMessageHandler.h"
#include "common/FilePath.h"
#include "common/FlightRecorder.h"
#include "display/BackgroundGallery.h"
#include "display/ClonedGallery.h"
#include "display/CompressedGallery.h"
#include "display/NormalGallery.h"
#include "display/SpriteFileFormat.h"
#include "display/TintManager.h"
#include "fuzz/FuzzWorkFolder.h"

namespace sprite_fuzz {

// A folder of its own for the input file and the registry stores, catalogue
// texts for the readers' messages, and dialogs that record their text.
inline std::string& LastMessage() {
    static std::string message;
    return message;
}

inline const std::string& WorkFolder() {
    static const fuzz_support::TemporaryFolder folder("omb_sprite_fuzz");
    return folder.path;
}

// Registry stores in the folder, catalogue texts for the readers' messages
// (when none are loaded) and dialogs that record their text instead of
// showing it. Set on every input: cheap, and a test run between others
// finds them as it needs them.
inline void PrepareEnvironment() {
    setenv("OMB_REGISTRY_DIR", WorkFolder().c_str(), 1);
    if (!theCatalogue().TagPresent("display_engine") || !theCatalogue().TagPresent("gallery_error") ||
        !theCatalogue().TagPresent("file_error")) {
        std::ostringstream texts;
        for (const char* tag : {"display_engine", "gallery_error", "file_error"}) {
            texts << "TAG \"" << tag << "\"\n";
            for (int i = 0; i < 24; ++i)
                texts << "\"" << tag << " " << i << " %s %d %d\"\n";
        }
        std::istringstream stream(texts.str());
        theCatalogue().Clear();
        theCatalogue().ReadStream(stream, "sprite-fuzz.catalogue");
    }
    theFlightRecorder().SetCategories(0);
    theErrorMessageHandler().SetDialog([](const std::string&, const std::string& text) {
        LastMessage() = text;
        return static_cast<int>(ErrorMessageHandler::Continue);
    });
}

// Touches what a reader made: transparency over a corner of each sprite,
// tinting and conversion (in memory: the mapping is copy-on-write).
inline void Walk(Gallery& gallery) {
    TintManager tint;
    tint.BuildTintTable(200, 90, 128, 140, 100, kPixelFormat565);
    for (int i = 0; i < gallery.GetCount(); ++i) {
        Bitmap* bitmap = gallery.GetBitmap(i);
        if (!bitmap)
            continue;
        for (int y = -1; y <= bitmap->GetHeight() && y < 40; ++y)
            for (int x = -1; x <= bitmap->GetWidth() && x < 40; ++x)
                gallery.IsPixelTransparent(x, y, i);
    }
    gallery.RemapColours(tint.GetTable());
    gallery.ConvertPixelFormat(gallery.GetPixelFormat() == kPixelFormat565 ? kPixelFormat555 : kPixelFormat565);
}

inline std::string ReadInput(SpriteFileKind kind, const std::uint8_t* data, std::size_t size) {
    PrepareEnvironment();
    const std::string folder = WorkFolder();
    const char* extension = kind == SpriteFileKind::Plain ? "s16" : kind == SpriteFileKind::RunLength ? "c16" : "blk";
    const std::string path = folder + "/input." + extension;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    LastMessage().clear();
    const FilePath file(path, -1);
    std::string refusal;
    try {
        std::unique_ptr<Gallery> gallery;
        if (kind == SpriteFileKind::Plain)
            gallery = std::make_unique<NormalGallery>(file);
        else if (kind == SpriteFileKind::Tiles)
            gallery = std::make_unique<BackgroundGallery>(file);
        else
            gallery = std::make_unique<CompressedGallery>(file);
        if (gallery->IsValid())
            Walk(*gallery);
        else
            refusal = LastMessage().empty() ? "refused" : LastMessage();
        if (kind == SpriteFileKind::RunLength && gallery->IsValid()) {
            // A second file loaded into owned copies of its sprites.
            auto* runs = static_cast<CompressedGallery*>(gallery.get());
            const std::string copy = folder + "/copy.c16";
            // Written from the input itself: a file copy can be cut short by
            // the fuzzer's own timer signal.
            std::ofstream(copy, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
            if (runs->InitBitmaps(FilePath(copy, -1)))
                Walk(*runs);
        }
    } catch (const BasicException& e) {
        refusal = e.what();
    }
    if (kind != SpriteFileKind::Tiles) {
        try {
            ClonedGallery cloned(file, 0, 0);
            Walk(cloned);
        } catch (const BasicException& e) {
            if (refusal.empty())
                refusal = std::string("cloned: ") + e.what();
        }
    }
    return refusal;
}

}  // namespace sprite_fuzz
