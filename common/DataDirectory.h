#pragma once
// Where the programs find their default data, the demo game (a folder
// "demo" inside the data directory): the directory named by OMB_DATA_DIR
// when it is set, and then nowhere else; otherwise the installed data
// directory, found relative to the running program so that a moved
// installation still works; otherwise the source tree the program was built
// from.
#include <string>
#include <vector>

#include "common/BasicException.h"

class DataDirectory {
public:
    class Err : public BasicException {
    public:
        using BasicException::BasicException;
    };

    // One place looked in: a directory that would hold "demo/".
    struct Place {
        std::string path;
        std::string origin;  // how it was found: "OMB_DATA_DIR", "installed", "source tree"
        bool holdsData = false;
    };

    // What the search works from; the process's own values by default.
    struct Inputs {
        bool environmentSet = false;
        std::string environment;    // OMB_DATA_DIR (an empty value counts as unset)
        std::string programPath;    // the running program's full path
        std::string installedPath;  // the data directory relative to the program's folder
        std::string sourceTree;     // the source tree's data directory
    };

    static Inputs ProcessInputs();

    explicit DataDirectory(const Inputs& inputs = ProcessInputs());

    // Every place looked in, in order.
    const std::vector<Place>& Places() const { return m_places; }
    // The first place that holds the data, or nullptr.
    const Place* Found() const;

    // The demo game's folder in the first place that holds it. Err, naming
    // every place looked in, when none does.
    std::string DemoGame() const;
    // The demo game's catalogue folder; Err as DemoGame.
    std::string DemoCatalogue() const;

    // A heading, then one line per place looked in:
    // "  PATH (ORIGIN): found|missing".
    std::string Describe() const;

private:
    std::vector<Place> m_places;
};
