#pragma once
// Whether a genome file name is taken in a genetics folder, in any letter
// case (the engine's file lookups ignore case, so "a.gen" and "A.gen" would
// be one genome to them). The folder is listed once and again only when its
// modification time has changed; the files the genome store writes itself
// are added as it writes them. A new moniker is checked against the folder
// at every conception, and a world's folder holds a file for every creature
// it ever had: listing it each time made a conception cost more as the
// world grew. The exact name is always looked for on the disk itself.
#include <cstdint>
#include <memory_resource>
#include <string>
#include <unordered_set>

class GenomeFileNames {
public:
    // True when folder (ending in "/") holds name in any letter case. A
    // folder that cannot be read holds nothing (writing there fails later).
    bool IsTaken(const std::string& folder, const std::string& name);
    // The store has just written folder + name, after IsTaken found the
    // name free: the listing takes it in without being made again. Any
    // other change to the folder shows in its modification time.
    void Written(const std::string& folder, const std::string& name);
    // Forgets the listing.
    void Clear();

private:
    bool List(const std::string& folder);
    bool IsCurrent(const std::string& folder);
    // name folded into m_lowered.
    void Fold(const std::string& name);

    std::string m_folder;
    std::int64_t m_modified = 0;
    // The names and their entries come from a pool of their own: a name
    // added at each conception takes room the pool holds, not an allocation
    // of its own. Declared before the set: it outlives what it hands out.
    std::pmr::unsynchronized_pool_resource m_namePool;
    std::pmr::unordered_set<std::pmr::string> m_lowerNames{&m_namePool};
    // The name asked about (or written), folded (kept for its room).
    std::pmr::string m_lowered;
    std::string m_path;  // folder + name asked about (kept for its room)
    bool m_listed = false;
    // IsTaken found the listing current: Written may bring it up to date.
    bool m_currentAtCheck = false;
};
