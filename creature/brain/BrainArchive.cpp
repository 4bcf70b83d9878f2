// The brain's archived form. Saved worlds come from outside, so the reader
// checks that the lists it reads describe one brain: every lobe and tract
// once, owned by no other brain, the components exactly those, tracts joining
// this brain's lobes and instincts belonging to it. Nothing is taken over
// until all of it holds.
#include <algorithm>
#include <set>

#include "common/OmbrelianArchive.h"
#include "creature/brain/Brain.h"
#include "creature/brain/Instinct.h"
#include "creature/brain/Lobe.h"
#include "creature/brain/Tract.h"

namespace {
// Drive decisions are indexed by neuron of the "driv" lobe, so a lobe's neuron limit bounds them
// as well.
constexpr int32_t kMaxDriveDecisions = Lobe::kMaxNeurons;

[[noreturn]] void Refuse(const char* why) { throw OmbrelianArchive::Exception(std::string("Brain::Read: ") + why); }

// Checks the count before a caller loops on it, so a negative or huge number ends the reading
// instead of driving the loop.
int32_t ReadCount(OmbrelianArchive& archive, int32_t limit, const char* why) {
    int32_t count = 0;
    archive.ReadInt32(count);
    if (count < 0 || count > limit)
        Refuse(why);
    return count;
}

// Keeps the archive's order and lets null pointers through; AllDistinctAndFree turns those away
// later.
template <class T>
std::vector<T*> ReadObjects(OmbrelianArchive& archive, int32_t limit, const char* why) {
    const int32_t count = ReadCount(archive, limit, why);
    std::vector<T*> objects;
    for (int32_t i = 0; i < count; ++i) {
        T* object = nullptr;
        ReadObjectPointer(archive, object);
        objects.push_back(object);
    }
    return objects;
}

template <class T>
bool AllDistinctAndFree(const std::vector<T*>& objects) {
    std::set<const T*> seen;
    // The null test has to come first because the next one dereferences the object. The insert
    // fails on a pointer already seen, which catches repeats.
    for (const T* object : objects)
        if (!object || object->IsOwned() || !seen.insert(object).second)
            return false;
    return true;
}
}  // namespace

// The order of the fields is the format: Read takes them back in exactly this sequence, so a
// change here needs the same change there. Lobes and tracts appear twice, once in their own list
// and again among the components, and Read expects both mentions to yield the same pointer.
bool Brain::Write(OmbrelianArchive& archive) const {
    Faculty::Write(archive);
    archive.WriteInt32(static_cast<int32_t>(m_lobes.size()));
    for (const Lobe* lobe : m_lobes)
        archive.WriteObject(lobe);
    archive.WriteInt32(static_cast<int32_t>(m_tracts.size()));
    for (const Tract* tract : m_tracts)
        archive.WriteObject(tract);
    archive.WriteInt32(static_cast<int32_t>(m_components.size()));
    for (const auto& component : m_components)
        archive.WriteObject(component.get());
    archive.WriteInt32(m_instinctProcessing);
    archive.WriteInt32(static_cast<int32_t>(m_instincts.size()));
    for (const auto& instinct : m_instincts)
        archive.WriteObject(instinct.get());
    archive.WriteInt32(static_cast<int32_t>(m_driveCounter));
    archive.WriteInt32(static_cast<int32_t>(m_driveDecisions.size()));
    for (const DriveDecision& decision : m_driveDecisions) {
        archive.WriteInt32(static_cast<int32_t>(decision.attention));
        archive.WriteInt32(static_cast<int32_t>(decision.decision));
        archive.WriteInt32(decision.value);
    }
    return true;
}

bool Brain::Read(OmbrelianArchive& archive) {
    // A version that is too old answers false before anything is read, whereas inconsistent
    // contents throw through Refuse.
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion || !Faculty::Read(archive))
        return false;
    // Everything goes into locals first, so a refusal further down leaves this brain's own lists
    // as they were.
    const std::vector<Lobe*> lobes = ReadObjects<Lobe>(archive, kMaxLobes, "more than 255 lobes");
    const std::vector<Tract*> tracts = ReadObjects<Tract>(archive, kMaxTracts, "more than 255 tracts");
    const std::vector<BrainComponent*> components =
        ReadObjects<BrainComponent>(archive, kMaxLobes + kMaxTracts, "more components than lobes and tracts");
    bool processing = false;
    archive.ReadInt32(processing);
    const std::vector<Instinct*> instincts = ReadObjects<Instinct>(archive, kMaxInstincts, "more than 255 instincts");
    int32_t counter = 0;
    archive.ReadInt32(counter);
    const int32_t decisionCount = ReadCount(archive, kMaxDriveDecisions, "more drive decisions than neurons");
    std::vector<DriveDecision> decisions;
    for (int32_t i = 0; i < decisionCount; ++i) {
        int32_t attention = 0, decision = 0;
        float value = 0.0f;
        archive.ReadInt32(attention);
        archive.ReadInt32(decision);
        archive.ReadInt32(value);
        decisions.push_back({attention, decision, value});
    }

    if (!AllDistinctAndFree(lobes) || !AllDistinctAndFree(tracts) || !AllDistinctAndFree(components) ||
        !AllDistinctAndFree(instincts))
        Refuse("a component or instinct is missing, repeated or another brain's");
    // The two sets hold base pointers, so lobes and tracts can be compared with the component
    // list. The lobes are kept apart as well for the check of the tract ends.
    const std::set<const BrainComponent*> listed(lobes.begin(), lobes.end());
    std::set<const BrainComponent*> all(listed);
    all.insert(tracts.begin(), tracts.end());
    // Equal sizes alone would not do, since a stranger could stand in for a lobe. With 2 lobes and
    // 3 tracts the set holds 5; 5 distinct components that are all in it must be exactly those.
    // This relies on the check for repeats above.
    if (all.size() != components.size() ||
        !std::all_of(components.begin(), components.end(), [&](const BrainComponent* c) { return all.count(c) != 0; }))
        Refuse("the components are not the lobes and tracts");
    // A null end is refused too, because the set holds no null by this point.
    for (const Tract* tract : tracts)
        if (!listed.count(tract->GetSourceLobe()) || !listed.count(tract->GetDestinationLobe()))
            Refuse("a tract joins a lobe of another brain");
    for (const Instinct* instinct : instincts)
        if (instinct->GetBrain() != this)
            Refuse("an instinct belongs to another brain");

    // Destroys the old components, so the pointers in m_lobes and m_tracts dangle until they are
    // replaced below; nothing in between may follow them.
    m_components.clear();
    m_instincts.clear();
    // The archived order becomes the update order, as nothing sorts the components here.
    for (BrainComponent* component : components)
        AddComponent(std::unique_ptr<BrainComponent>(component));
    m_lobes = lobes;
    // Rebuilt from the lobes, since the tokens have no list of their own in the archive. Entry i
    // must belong to lobe i, or FindLastLobe would return the wrong lobe.
    m_lobeTokens.clear();
    for (const Lobe* lobe : m_lobes)
        m_lobeTokens.push_back(lobe->GetToken());
    m_tracts = tracts;
    for (Instinct* instinct : instincts) {
        // Marked as owned so that another brain's Read refuses the same instinct.
        instinct->SetOwned();
        m_instincts.emplace_back(instinct);
    }
    m_instinctProcessing = processing;
    // Taken as read: DreamOfDrive compares the counter with the number of drives before using it
    // as an index.
    m_driveCounter = counter;
    m_driveDecisions = std::move(decisions);
    return true;
}
