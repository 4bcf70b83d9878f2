#pragma once
// The in-process world behind "ombtool run" and the script fuzz target: the
// engine's code with no window, no ticks and no shared memory. The game's
// directories are the demo game's, except those the engine writes into
// (Main, Worlds, Journal, Resource Files, Exported Rudedevav), which live in
// a scratch directory removed with this object; the catalogue is read, and
// the application adopts a new world and a resource manager over the
// scratch Resource Files and Exported Rudedevav, as the engine makes it.
#include <string>

#include "common/BasicException.h"

class HeadlessWorld {
public:
    struct Settings {
        std::string gameDirectory;       // the demo game's folder
        std::string catalogueDirectory;  // "" for the game's own Catalogue folder
        std::string bootstrapDirectory;  // "" for the game's own, installed only when given
    };

    // Throws BasicException when the scratch directory cannot be made or
    // the catalogue cannot be read.
    explicit HeadlessWorld(const Settings& settings);
    ~HeadlessWorld();
    HeadlessWorld(const HeadlessWorld&) = delete;
    HeadlessWorld& operator=(const HeadlessWorld&) = delete;

    // A new world and resource manager in place of those adopted, the
    // written directories made empty again, so that nothing of an earlier
    // run is seen.
    void Renew();

    const std::string& ScratchDirectory() const { return m_scratch; }

private:
    void MakeWrittenDirectories();
    void MakePrayManager();

    std::string m_scratch;
};
