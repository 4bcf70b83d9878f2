/*
 * Owns the installed scripts in a vector and finds them through a hash map from folded classifier
 * to vector position. Positions never shift: a replacement takes over the old slot, a removal
 * leaves a null there, and a new key is appended. The map therefore stays valid without rebuilding
 * and never leads to a null entry. Changes also move a counter shared by all scriptoriums, which
 * lets callers tell whether an earlier lookup still holds. Saving writes the vector in order, and
 * loading installs the scripts again one by one.
 */
#include "skiv/Scriptorium.h"

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "skiv/MacroScript.h"

namespace {
PersistantObject* MakeScriptorium() { return new Scriptorium; }
// Initialising this constant performs the registration at start-up; nothing else reads it.
const int scriptoriumRegistration = ClassRegistry::Register("Scriptorium", MakeScriptorium);
}  // namespace

std::uint64_t Scriptorium::ourChangeCount = 0;

// A new scriptorium counts as a change too, since an answer remembered from another one says
// nothing about this one.
Scriptorium::Scriptorium() { ++ourChangeCount; }

Scriptorium::~Scriptorium() { Clear(); }

// Each number has its own bit range, so different folded classifiers never collide: (2, 1, 5, 9)
// becomes 0x0002000100050009. Numbers beyond their range wrap, so family 258 shares its key with
// family 2.
std::uint64_t Scriptorium::Key(std::uint32_t family, std::uint32_t genus, std::uint32_t species, std::uint32_t event) {
    return (std::uint64_t{family & 0xFFu} << 48) | (std::uint64_t{genus & 0xFFu} << 32) |
           (std::uint64_t{species & 0xFFFFu} << 16) | std::uint64_t{event & 0xFFFFu};
}

MacroScript* Scriptorium::Find(std::uint64_t key) const {
    auto found = m_index.find(key);
    return found == m_index.end() ? nullptr : m_scripts[static_cast<std::size_t>(found->second)];
}

bool Scriptorium::InstallScript(MacroScript* script) {
    if (!script)
        return false;
    // Moved before the outcome is known, so a refused install counts as well; a caller then merely
    // looks its script up again.
    ++ourChangeCount;
    const std::uint64_t key = Key(script->GetClassifier());
    auto found = m_index.find(key);
    if (found != m_index.end()) {
        MacroScript*& entry = m_scripts[static_cast<std::size_t>(found->second)];
        // The same script again (an archive naming one object twice): it is
        // already in place, and deleting the old one would delete it.
        if (entry == script)
            return true;
        if (entry->IsLocked())
            return false;
        delete entry;
        entry = script;
        return true;
    }
    m_index.emplace(key, static_cast<std::int32_t>(m_scripts.size()));
    m_scripts.push_back(script);
    return true;
}

bool Scriptorium::ZapScript(const Classifier& classifier) {
    // The key is taken before anything is deleted and the erase uses the iterator, so the
    // classifier may be a reference into the very script being removed.
    auto found = m_index.find(Key(classifier));
    if (found == m_index.end())
        return false;
    MacroScript*& entry = m_scripts[static_cast<std::size_t>(found->second)];
    if (entry->IsLocked())
        return false;
    ++ourChangeCount;
    delete entry;
    entry = nullptr;
    m_index.erase(found);
    return true;
}

MacroScript* Scriptorium::FindScriptExact(const Classifier& key) const { return Find(Key(key)); }

// Widens the search one number at a time, but the event always has to match. For (4, 2, 10, 9) the
// second try is (4, 2, 0, 9). Null means that even the (0, 0, 0, 9) script is absent.
MacroScript* Scriptorium::FindScript(const Classifier& key) const {
    const std::uint32_t f = key.Family(), g = key.Genus(), s = key.Species(), e = key.Event();
    if (MacroScript* script = Find(Key(f, g, s, e)))
        return script;
    if (MacroScript* script = Find(Key(f, g, 0, e)))
        return script;
    if (MacroScript* script = Find(Key(f, 0, 0, e)))
        return script;
    return Find(Key(0, 0, 0, e));
}

// Frees every script without asking IsLocked, so pointers handed out earlier must not be used
// afterwards.
void Scriptorium::Clear() {
    ++ourChangeCount;
    for (MacroScript* script : m_scripts)
        delete script;
    for (MacroScript* script : m_unplaced)
        delete script;
    m_scripts.clear();
    m_unplaced.clear();
    m_index.clear();
}

void Scriptorium::CollectFamilies(std::set<int>& out) const {
    for (const MacroScript* script : m_scripts) {
        if (script)
            out.insert(static_cast<int>(script->GetClassifier().Family()));
    }
}

void Scriptorium::CollectGenera(std::set<int>& out, int family) const {
    for (const MacroScript* script : m_scripts) {
        if (!script)
            continue;
        const Classifier& c = script->GetClassifier();
        // Both sides are cut to the bits that Key keeps, so the filter agrees with lookup. The
        // number put in the set is the script's own, uncut.
        if ((c.Family() & 0xFFu) == (static_cast<std::uint32_t>(family) & 0xFFu))
            out.insert(static_cast<int>(c.Genus()));
    }
}

void Scriptorium::CollectSpecies(std::set<int>& out, int family, int genus) const {
    for (const MacroScript* script : m_scripts) {
        if (!script)
            continue;
        const Classifier& c = script->GetClassifier();
        if ((c.Family() & 0xFFu) == (static_cast<std::uint32_t>(family) & 0xFFu) &&
            (c.Genus() & 0xFFu) == (static_cast<std::uint32_t>(genus) & 0xFFu))
            out.insert(static_cast<int>(c.Species()));
    }
}

void Scriptorium::CollectEvents(std::set<int>& out, int family, int genus, int species) const {
    for (const MacroScript* script : m_scripts) {
        if (!script)
            continue;
        const Classifier& c = script->GetClassifier();
        if ((c.Family() & 0xFFu) == (static_cast<std::uint32_t>(family) & 0xFFu) &&
            (c.Genus() & 0xFFu) == (static_cast<std::uint32_t>(genus) & 0xFFu) &&
            (c.Species() & 0xFFFFu) == (static_cast<std::uint32_t>(species) & 0xFFFFu))
            out.insert(static_cast<int>(c.Event()));
    }
}

bool Scriptorium::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(std::int32_t{0});
    // Counts the null entries too, because the loop passes each entry to WriteObject. Read takes
    // both integers and then the objects in this same order. Scripts kept aside in m_unplaced are
    // not saved.
    archive.WriteInt32(static_cast<std::int32_t>(m_scripts.size()));
    for (const MacroScript* script : m_scripts)
        archive.WriteObject(script);
    return true;
}

bool Scriptorium::Read(OmbrelianArchive& archive) {
    // The world clears the scriptorium before reading one; clearing here as
    // well means a reader that forgets leaks nothing.
    Clear();
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    std::int32_t ignored = 0;
    std::int32_t count = 0;
    archive.ReadInt32(ignored);
    archive.ReadInt32(count);
    if (count < 0)
        throw OmbrelianArchive::Exception("OBQ0007: Archive holds a negative length");
    // Entries arrive one by one, so a damaged count never sizes memory.
    for (std::int32_t i = 0; i < count; ++i) {
        MacroScript* script = nullptr;
        ReadObjectPointer(archive, script);
        // Entries left null by ZapScript vanish here: three saved entries with one zapped load as
        // two, at new positions.
        if (!script)
            continue;
        // A key read twice is a damaged archive: the script read first stays
        // (a machine of the same archive may run it) and the other is kept
        // aside rather than freed under that machine.
        if (FindScriptExact(script->GetClassifier()) != script && FindScriptExact(script->GetClassifier())) {
            m_unplaced.push_back(script);
            continue;
        }
        // Clashing keys were set aside above, so this either appends the script or finds the same
        // object already in place. It cannot be refused, and the result needs no check.
        InstallScript(script);
    }
    return true;
}
