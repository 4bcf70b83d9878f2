#pragma once
// A pair of resource directories in a fresh folder and a manager over them,
// as the application sets one up.
#include <string>
#include <vector>

#include "pray/PrayManager.h"
#include "support/PrayFileWriter.h"
#include "support/TempDir.h"

class PrayFolders {
public:
    static constexpr const char* kResources = "Resource Files/";
    static constexpr const char* kExported = "Exported Rudedevav/";

    explicit PrayFolders(const std::vector<std::string>& extensions = {"agents", "creature"}) : manager("en") {
        manager.AddDir(dir.dir() + kResources);
        manager.AddDir(dir.dir() + kExported);
        manager.GetExtensions() = extensions;
        dir.Write(std::string(kResources) + ".keep", "");
        dir.Write(std::string(kExported) + ".keep", "");
    }

    // Writes the file under its folder and answers its full path.
    std::string Write(const std::string& name, const std::string& bytes) {
        dir.Write(name, bytes);
        return dir / name;
    }

    TempDir dir;
    PrayManager manager;
};

// Runs f, which must throw PrayException; answers it.
template <class F>
PrayException CaughtPrayException(F&& f) {
    try {
        f();
    } catch (const PrayException& e) {
        return e;
    }
    return PrayException("(nothing thrown)", -1);
}
