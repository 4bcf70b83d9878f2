// ombtool genome store [--seed S] MAIN WORLD OP...: one genome store over
// MAIN (the game's genetics directory) and WORLD (the world's copy of it).
// Each OP prints "OP true|false" ("OP done" for clear and cloneall); then
// every slot, then every creature history in moniker order with its events.
//   load:SLOT:PATTERN  clone:SLOT:FROM  cross:CHILD:MUM:DAD:MC:MD:DC:DD
//   conceive:CHILD:MUM:DAD:MC:MD:DC:DD  twin:CHILD:MUM:DAD:SIB
//   set:SLOT:MONIKER  move:SLOT:FROM  clear:SLOT  cloneall
// FROM and SIB are a slot's number or else a moniker.
#include "tools/ombtool/GenomeCommand.h"

#include "app/App.h"
#include "common/DirectoryTable.h"
#include "common/FileFunctions.h"
#include "common/Random.h"
#include "creature/GenomeStore.h"
#include "world/World.h"

#include <cstdio>
#include <filesystem>

namespace ombtool {

namespace {

namespace fs = std::filesystem;

// The world the store works in, named so that its copy of the genetics
// directory is WORLD: a temporary Worlds folder holds the world's folder,
// whose genetics folder links to WORLD.
class StoreWorld {
public:
    bool Make(const fs::path& main, const fs::path& world) {
        std::error_code error;
        const fs::path mainDir = fs::absolute(main, error).lexically_normal();
        fs::path name = mainDir.filename();
        if (name.empty())
            name = mainDir.parent_path().filename();
        if (name.empty() || !fs::is_directory(mainDir, error))
            return false;
        fs::create_directories(world, error);
        const fs::path worldDir = fs::absolute(world, error).lexically_normal();
        if (!fs::is_directory(worldDir, error))
            return false;
        m_worlds = MakeUniqueTemporaryFolder("ombtool-genome-");
        if (m_worlds.empty())
            return false;
        fs::create_directory(m_worlds / kWorldName, error);
        fs::create_directory_symlink(worldDir, m_worlds / kWorldName / name, error);
        if (error)
            return false;

        DirectoryTable& directories = theDirectoryTable();
        directories.SetDirectory(GENETICS_DIR, mainDir.string());
        directories.SetDirectory(WORLDS_DIR, m_worlds.string());
        World* w = new World;
        w->Init();
        theApp().AdoptWorld(std::unique_ptr<World>(w));
        directories.SetWorldName(kWorldName);
        return true;
    }
    ~StoreWorld() {
        theApp().AdoptWorld(nullptr);
        std::error_code error;
        if (!m_worlds.empty())
            fs::remove_all(m_worlds, error);  // removes the link, not WORLD
    }

private:
    static constexpr const char* kWorldName = "world";
    fs::path m_worlds;
};

std::vector<std::string> SplitOp(const std::string& op) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = op.find(':', start);
        parts.push_back(op.substr(start, colon - start));
        if (colon == std::string::npos)
            return parts;
        start = colon + 1;
    }
}

// A slot's moniker when the text is a number, else the text itself.
std::string MonikerOf(const GenomeStore& store, const std::string& text) {
    int slot = 0;
    return ParseInt(text, slot) ? store.GetMoniker(slot) : text;
}

const char* Dash(const std::string& text) { return text.empty() ? "-" : text.c_str(); }

// Runs one operation: 1 true, 0 false, 2 done, -1 bad usage.
int RunOp(GenomeStore& store, const std::vector<std::string>& p) {
    const std::string& name = p[0];
    std::vector<int> n;
    auto numbers = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            int v = 0;
            if (!ParseInt(p[i], v))
                return false;
            n.push_back(v);
        }
        return true;
    };
    auto chance = [&](std::size_t i) { return static_cast<std::uint8_t>(n[i]); };
    if (name == "load" && p.size() == 3 && numbers(1, 2))
        return store.LoadEngineeredFile(n[0], p[2]);
    if (name == "clone" && p.size() == 3 && numbers(1, 2))
        return store.CloneGenome(n[0], MonikerOf(store, p[2]));
    if ((name == "cross" || name == "conceive") && p.size() == 8 && numbers(1, 8)) {
        for (std::size_t i = 3; i < 7; ++i)
            if (n[i] < 0 || n[i] > 255)
                return -1;
        return store.Crossover(n[0], store, n[1], store, n[2], chance(3), chance(4), chance(5), chance(6),
                               name == "conceive");
    }
    if (name == "twin" && p.size() == 5 && numbers(1, 4))
        return store.IdenticalTwin(n[0], store, n[1], store, n[2], MonikerOf(store, p[4]));
    if (name == "set" && p.size() == 3 && numbers(1, 2))
        return store.SetMoniker(n[0], p[2]);
    if (name == "move" && p.size() == 3 && numbers(1, 3))
        return store.MoveSlotFrom(n[0], store, n[1]);
    if (name == "clear" && p.size() == 2 && numbers(1, 2)) {
        store.ClearSlot(n[0]);
        return 2;
    }
    if (name == "cloneall" && p.size() == 1) {
        store.CloneAll();
        return 2;
    }
    return -1;
}

}  // namespace

int RunGenomeStore(const GenomeArgs& a) {
    int seed = 0;
    if (a.positional.size() < 2 || !a.Int("--seed", seed) || !a.OnlyOptions({"--seed"}))
        return kUsage;
    std::vector<std::vector<std::string>> ops;
    for (std::size_t i = 2; i < a.positional.size(); ++i)
        ops.push_back(SplitOp(a.positional[i]));

    StoreWorld world;
    if (!world.Make(a.positional[0], a.positional[1])) {
        std::fprintf(stderr, "ombtool genome store: cannot use %s and %s\n", a.positional[0].c_str(),
                     a.positional[1].c_str());
        return kReportedError;
    }
    GenomeStore store;
    theRandomSeed() = static_cast<std::uint32_t>(seed);
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const int result = RunOp(store, ops[i]);
        if (result < 0)
            return kUsage;
        std::printf("%s %s\n", a.positional[i + 2].c_str(), result == 2 ? "done" : result ? "true" : "false");
    }
    for (int slot = 0; slot < store.GetSlotCount(); ++slot)
        std::printf("slot %d %s\n", slot, Dash(store.GetMoniker(slot)));
    HistoryStore& histories = theApp().GetWorld()->GetHistoryStore();
    for (std::string moniker = histories.GetNextMoniker(""); !moniker.empty();
         moniker = histories.GetNextMoniker(moniker)) {
        const CreatureHistory& history = histories.GetCreatureHistory(moniker);
        std::printf("history %s %d %d %d\n", moniker.c_str(), history.genus, history.pointMutationCount,
                    history.crossoverCount);
        for (const LifeEvent& event : history.events)
            std::printf("event %d %s %s\n", event.type, Dash(event.moniker1.str()), Dash(event.moniker2.str()));
    }
    return kOk;
}

}  // namespace ombtool
