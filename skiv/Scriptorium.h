#pragma once
// The world's store of installed scripts, filed by classifier. Agents find
// the script for an event by their family, genus and species, falling back
// to species 0, then genus 0, then family 0, so one script can serve a whole
// genus or family.
#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

#include "agentvalues/Classifier.h"
#include "common/PersistantObject.h"

class MacroScript;

class Scriptorium : public PersistantObject {
public:
    Scriptorium();
    ~Scriptorium() override;
    Scriptorium(const Scriptorium&) = delete;
    Scriptorium& operator=(const Scriptorium&) = delete;

    const char* GetClassName() const override { return "Scriptorium"; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    // Installs under the script's classifier. On true the scriptorium owns
    // the script; false when the script already under that key is locked
    // (the caller keeps the new one).
    bool InstallScript(MacroScript* script);
    // Removes and deletes the script of exactly that key; false when there
    // is none or it is locked.
    bool ZapScript(const Classifier& key);
    MacroScript* FindScriptExact(const Classifier& key) const;
    // The exact script, else (f,g,0,e), else (f,0,0,e), else (0,0,0,e).
    MacroScript* FindScript(const Classifier& key) const;
    void Clear();

    // Add the distinct numbers of the installed scripts that match the
    // given prefix to the caller's set.
    void CollectFamilies(std::set<int>& out) const;
    void CollectGenera(std::set<int>& out, int family) const;
    void CollectSpecies(std::set<int>& out, int family, int genus) const;
    void CollectEvents(std::set<int>& out, int family, int genus, int species) const;

    // Installed scripts (the null entries of removed ones not counted).
    int GetScriptCount() const { return static_cast<int>(m_index.size()); }
    // Entries of the scripts vector, null ones included.
    int GetEntryCount() const { return static_cast<int>(m_scripts.size()); }

    // Grows with every change to any scriptorium (made, installed into,
    // zapped, cleared, destroyed): a script found earlier in a scriptorium
    // is still the one FindScript answers while this has not moved.
    static std::uint64_t GetChangeCount() { return ourChangeCount; }

private:
    // Family and genus keep their low 8 bits, species and event their low 16.
    static std::uint64_t Key(std::uint32_t family, std::uint32_t genus, std::uint32_t species, std::uint32_t event);
    static std::uint64_t Key(const Classifier& c) { return Key(c.Family(), c.Genus(), c.Species(), c.Event()); }
    MacroScript* Find(std::uint64_t key) const;

    std::vector<MacroScript*> m_scripts;
    // Folded key to position in m_scripts. A hash map rather than arrays
    // sized by the numbers, so large numbers cost no memory.
    std::unordered_map<std::uint64_t, std::int32_t> m_index;
    // Scripts of a damaged archive that shared a key with one already read:
    // owned, never found, freed with the rest.
    std::vector<MacroScript*> m_unplaced;
    static std::uint64_t ourChangeCount;
};
