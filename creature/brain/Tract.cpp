/*
 * Wires the neurons of two lobes with dendrites, runs the tract's rules over them on each update,
 * and saves, restores and dumps the result. In a migrating tract an update first lets Migrate move
 * dendrites from the weak list that the previous pass gathered, then runs the rules, in lanes or
 * one dendrite at a time, and gathers a new list. The weak list holds plain pointers into
 * m_dendrites, so code that replaces the dendrites must refill it. A dendrite's id is its index in
 * m_dendrites, which lets the archive name dendrites by number.
 */
#include "creature/brain/Tract.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "common/CatalogueMessageNumbers.h"
#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "common/Random.h"
#include "creature/brain/CatalogueNumber.h"
#include "creature/brain/DumpWriter.h"
#include "creature/brain/Lobe.h"
#include "creature/brain/Neuron.h"

static PersistantObject* MakeTract() { return new Tract; }
// Initialising this static makes the call, so the registry learns the name without any other code
// here being run.
static int tractRegistration = ClassRegistry::Register("Tract", MakeTract);

namespace {
constexpr const char* kMigrationParameters = "Migration Parameters";
constexpr int kMaxSixteenBit = 0xFFFF;

// A NaN fails both comparisons and comes back unchanged.
inline float ClampWeight(float y, float lo, float hi) { return y < lo ? lo : (y > hi ? hi : y); }

// Does not return, so Read can use a value straight after its check, as it does with the lobe
// pointer that Rebuild needs.
[[noreturn]] void RefuseTract(const char* why) {
    throw OmbrelianArchive::Exception(std::string("Tract::Read: ") + why);
}
}  // namespace

Tract::Tract() { ReadMigrationParameters(); }

const char* Tract::GetClassName() const { return "Tract"; }

void Tract::ReadMigrationParameters() {
    // Both are bytes; the weight index addresses one of the 8 weights.
    m_weakListSize = CatalogueInteger(kMigrationParameters, migrationParameterWeakListSize) & 0xFF;
    // The mask comes first and also turns a negative value into 0-255, so the remainder is a valid
    // index: 300 becomes 44 and then weight 4.
    m_weakWeight =
        (CatalogueInteger(kMigrationParameters, migrationParameterWeakWeight) & 0xFF) % Dendrite::kWeightCount;
    // One place more than the limit, because OfferToWeakList inserts a dendrite before it drops
    // the last one; the list then need not reallocate during a pass.
    m_weak.reserve(static_cast<size_t>(m_weakListSize) + 1);
}

// Collects neurons lower to upper, both included, cut off at the lobe's last one: 5 to 9 in a lobe
// of 8 gives neurons 5, 6 and 7. The list stays empty without a lobe, or when lower lies past its
// end. Entry k is neuron lower + k, which Read relies on to turn saved ids into pointers.
void Tract::End::Rebuild() {
    neurons.clear();
    if (!lobe)
        return;
    const int last = lobe->GetNeuronCount() - 1;
    for (int i = lower; i <= upper && i <= last; ++i)
        neurons.push_back(&lobe->GetNeuron(i));
}

// Both sizes and both counts must be above zero, as each is a divisor here. With 2 sources, 3
// destinations, a source count of 1 and a destination count of 3, the destination moves on after
// each dendrite and the source after every third, so both cursors are back at 0 after 6.
int Tract::FixedDendriteCount(int sources, int destinations, int sourceCount, int destinationCount) {
    // The cursors of WireFixed, without the dendrites.
    int s = 0, d = 0, made = 0;
    do {
        ++made;
        if (made % sourceCount == 0)
            d = (d + 1) % destinations;
        if (made % destinationCount == 0)
            s = (s + 1) % sources;
    } while (made < kMaxDendrites && !(s == 0 && d == 0));
    return made;
}

int Tract::MigratingDendriteCount(int counted, int count, int partners) {
    // The product is formed in 64 bits: 40000 neurons with 60000 dendrites each make 2.4 billion,
    // more than a 32-bit int holds, before the cap applies. With random counts WireMigrating may
    // make fewer than this.
    const std::int64_t each = std::min(count, partners);
    return static_cast<int>(std::min<std::int64_t>(kMaxDendrites, each * counted));
}

// Stops when both cursors are back at their first neuron or the tract is full. The test follows
// the body because both cursors also stand at 0 before the first dendrite. A change to the
// stepping must be made in FixedDendriteCount too, or its count no longer matches.
void Tract::WireFixed() {
    const size_t sources = m_source.neurons.size();
    const size_t destinations = m_destination.neurons.size();
    size_t s = 0, d = 0;
    do {
        Dendrite dendrite;
        dendrite.id = static_cast<int>(m_dendrites.size());
        dendrite.source = m_source.neurons[s];
        dendrite.destination = m_destination.neurons[d];
        m_dendrites.push_back(dendrite);
        const size_t made = m_dendrites.size();
        if (made % static_cast<size_t>(m_source.count) == 0)
            d = (d + 1) % destinations;
        if (made % static_cast<size_t>(m_destination.count) == 0)
            s = (s + 1) % sources;
    } while (m_dendrites.size() < static_cast<size_t>(kMaxDendrites) && !(s == 0 && d == 0));
}

void Tract::WireMigrating() {
    // Each neuron of the counted end gets its dendrites to distinct partners
    // drawn at random; the count cannot exceed the partners there are.
    const bool fromSource = m_source.count > 0;
    // Taken by reference so that the cap below changes the tract's own count, which Write and Dump
    // then give out.
    End& counted = fromSource ? m_source : m_destination;
    const std::vector<Neuron*>& partners = fromSource ? m_destination.neurons : m_source.neurons;
    const int partnerCount = static_cast<int>(partners.size());
    if (counted.count > partnerCount)
        counted.count = partnerCount;
    std::vector<char> used(partners.size());
    // The partners one neuron took: only they are cleared for the next, not
    // the whole array (a wide tract has tens of thousands of neurons).
    std::vector<int> taken;
    for (Neuron* neuron : counted.neurons) {
        const int c = m_randomCounts ? RandomInt(1, counted.count) : counted.count;
        for (const int partner : taken)
            used[static_cast<size_t>(partner)] = 0;
        taken.clear();
        for (int j = 0; j < c; ++j) {
            if (m_dendrites.size() >= static_cast<size_t>(kMaxDendrites))
                return;
            int drawn;
            // Draws again until it meets a partner this neuron has not taken. The loop can end
            // because c is at most partnerCount, so a free partner remains at each draw: with 3
            // partners and 2 taken, one index still gets through.
            do
                drawn = RandomInt(0, partnerCount - 1);
            while (used[static_cast<size_t>(drawn)]);
            used[static_cast<size_t>(drawn)] = 1;
            taken.push_back(drawn);
            Dendrite dendrite;
            dendrite.id = static_cast<int>(m_dendrites.size());
            dendrite.source = fromSource ? neuron : partners[static_cast<size_t>(drawn)];
            dendrite.destination = fromSource ? partners[static_cast<size_t>(drawn)] : neuron;
            m_dendrites.push_back(dendrite);
        }
    }
}

// Only the weights belong to the dendrite; input, neuron and spare states are all the one scratch
// block, so a rule cannot touch the real neurons here. Because those arrays coincide, the neuron's
// states cannot be held in registers for the run, and the line-by-line form is used.
void Tract::RunInitRule(Dendrite& dendrite) {
    float* scratch = SVRule::ScratchBlock();
    m_initRule.ExecuteLineByLine(scratch, dendrite.weights.data(), scratch, scratch, dendrite.source->id,
                                 dendrite.destination->id, m_reinforcement ? &m_plasticity : nullptr);
}

void Tract::Initialise() {
    if (m_initialised)
        return;
    // Set before the work, so a second call leaves weights that have since been learned alone.
    m_initialised = true;
    for (Dendrite& dendrite : m_dendrites) {
        // With an init rule that runs on every tick, the pass itself computes the starting
        // weights, so zeros are enough here.
        if (m_initEveryTick)
            dendrite.weights.fill(0.0f);
        else
            RunInitRule(dendrite);
    }
}

// Does nothing when the update time is 0 or there is no source lobe, whose spare states the rules
// need.
void Tract::DoUpdate() {
    if (m_updateTime == 0 || !m_source.lobe)
        return;
    // Must come before the rules: it uses up the list of the previous pass and empties it, so that
    // this pass gathers its own from nothing.
    if (m_migrates)
        Migrate();
    m_updatedInLanes = UpdateInLanes();
    if (m_updatedInLanes) {
        // The weights are final once a dendrite's rules ran: offering them
        // after the pass, in order, fills the list as offering each in turn.
        if (m_migrates)
            for (Dendrite& dendrite : m_dendrites)
                if (MayJoinWeakList(dendrite))
                    OfferToWeakList(dendrite);
        return;
    }
    // One flag covers both rules of a pass, so either one drawing is enough; the init rule counts
    // only when it runs in the pass.
    const bool draws = m_updateRule.Draws() || (m_initEveryTick && m_initRule.Draws());
    if (m_initEveryTick)
        draws ? UpdateDendrites<true, true>() : UpdateDendrites<true, false>();
    else
        draws ? UpdateDendrites<false, true>() : UpdateDendrites<false, false>();
}

// A false result makes DoUpdate run the whole pass one dendrite at a time instead.
bool Tract::UpdateInLanes() {
    // A dendrite's destination must not be the source of another.
    if (m_source.lobe == m_destination.lobe)
        return false;
    TractLanes::Rules rules;
    rules.init = m_initEveryTick ? &m_initRule : nullptr;
    rules.update = &m_updateRule;
    rules.spare = m_source.lobe->GetSpareStates();
    rules.plasticity = &m_plasticity;
    rules.chemicals = m_chemicals;
    return m_lanes.Run(m_dendrites, *m_source.lobe, *m_destination.lobe, rules);
}

// Like the lobe's pass: each rule's frame is bound once, and whether the init
// rule runs too, or any rule may draw, is decided before the loop. So is
// whether reinforcement acts, unless a rule may set its records.
template <bool kInitEveryTick, bool kMayDraw>
void Tract::UpdateDendrites() {
    float* spare = m_source.lobe->GetSpareStates();
    TractPlasticity* learning = m_reinforcement ? &m_plasticity : nullptr;
    SVFrame frame, initFrame;
    m_updateRule.Bind(frame);
    if constexpr (kInitEveryTick)
        m_initRule.Bind(initFrame);
    const bool recordsMayChange =
        learning && (m_updateRule.SetsReinforcement() || (kInitEveryTick && m_initRule.SetsReinforcement()));
    // Asked once for the pass; this answer is used only while no rule can alter the records.
    const bool reinforces = Reinforces();
    for (Dendrite& dendrite : m_dendrites) {
        float* const source = dendrite.source->states.data();
        float* const weights = dendrite.weights.data();
        float* const destination = dendrite.destination->states.data();
        if constexpr (kInitEveryTick) {
            initFrame.Set(source, weights, destination, spare, dendrite.source->id, dendrite.destination->id);
            m_initRule.ExecuteBound<kMayDraw>(initFrame, learning);
        }
        frame.Set(source, weights, destination, spare, dendrite.source->id, dendrite.destination->id);
        m_updateRule.ExecuteBound<kMayDraw>(frame, learning);
        // Follows the rules, which may just have set the destination's state 2 that Reinforce
        // tests, and precedes the offer below, which must see the final weights.
        if (recordsMayChange ? Reinforces() : reinforces)
            Reinforce(dendrite);
        if (m_migrates && MayJoinWeakList(dendrite))
            OfferToWeakList(dendrite);
    }
}

// Adjusts weight 0 by how far each active record's chemical exceeds its threshold, and leaves the
// dendrite alone while the destination's state 2 is zero. With level 0.7, threshold 0.5 and rate
// 0.5 the weight gains 0.1, so 0.95 is held at 1. A negative rate lowers it. The records act in
// turn, each on the weight the one before left.
void Tract::Reinforce(Dendrite& dendrite) {
    if (dendrite.destination->states[2] == 0.0f)
        return;
    for (const ReinforcementRecord& record : m_plasticity.reinforcement) {
        if (!record.active)
            continue;
        const float level = m_chemicals[record.chemical];
        if (level > record.threshold)
            dendrite.weights[0] =
                ClampWeight(dendrite.weights[0] + (level - record.threshold) * record.rate, -1.0f, 1.0f);
    }
}

// Keeps the dendrites with the lowest m_weakWeight weights, in ascending order and at most
// m_weakListSize of them. An equal weight goes behind those already there, so earlier dendrites
// win ties. With a limit of 3 and weights 0.1, 0.3 and 0.5, offering 0.3 gives 0.1, 0.3 and 0.3;
// offering 0.5 instead is refused.
void Tract::OfferToWeakList(Dendrite& dendrite) {
    if (m_weakListSize == 0)
        return;
    const float weight = dendrite.weights[static_cast<size_t>(m_weakWeight)];
    const size_t limit = static_cast<size_t>(m_weakListSize);
    if (m_weak.size() >= limit && !(weight < m_weak.back()->weights[static_cast<size_t>(m_weakWeight)]))
        return;
    size_t at = 0;
    while (at < m_weak.size() && !(m_weak[at]->weights[static_cast<size_t>(m_weakWeight)] > weight))
        ++at;
    m_weak.insert(m_weak.begin() + static_cast<std::ptrdiff_t>(at), &dendrite);
    if (m_weak.size() > limit)
        m_weak.pop_back();
}

// Searches all dendrites, so its cost grows with the tract; Migrate asks it only for source
// neurons with a positive state.
bool Tract::Joins(const Neuron* source, const Neuron* destination) const {
    for (const Dendrite& dendrite : m_dendrites)
        if (dendrite.source == source && dendrite.destination == destination)
            return true;
    return false;
}

// Moves weak dendrites to the most active destination neuron, each to a different active source
// neuron. At most one is moved for each source chosen, and the moved ones start again with fresh
// weights.
void Tract::Migrate() {
    if (m_weak.empty())
        return;
    const size_t sourceState = static_cast<size_t>(m_source.migrationState);
    const size_t destinationState = static_cast<size_t>(m_destination.migrationState);
    Neuron* target = nullptr;
    float greatest = -1.0f;
    for (Neuron* neuron : m_destination.neurons) {
        // The strict comparison keeps the first neuron among equals.
        if (neuron->states[destinationState] > greatest) {
            greatest = neuron->states[destinationState];
            target = neuron;
        }
    }
    if (target && greatest > 0.0f) {
        // The most active source neurons, best first, earlier first among
        // equals; as many as there are weak dendrites.
        const size_t wanted = m_weak.size();
        std::vector<Neuron*> chosen;
        chosen.reserve(wanted + 1);
        for (Neuron* neuron : m_source.neurons) {
            const float state = neuron->states[sourceState];
            size_t at = chosen.size();
            // Walks back from the end past less active neurons, which keeps the list in descending
            // order; an equal state stops the walk, so the earlier neuron stays ahead.
            while (at > 0 && state > chosen[at - 1]->states[sourceState])
                --at;
            if (at >= wanted)
                continue;
            chosen.insert(chosen.begin() + static_cast<std::ptrdiff_t>(at), neuron);
            if (chosen.size() > wanted)
                chosen.pop_back();
        }
        for (Neuron* neuron : chosen) {
            const float state = neuron->states[sourceState];
            // An inactive source gains nothing, and a pair that is already joined must not get a
            // second dendrite.
            if (!(state > 0.0f) || Joins(neuron, target))
                continue;
            for (size_t i = 0; i < m_weak.size(); ++i) {
                Dendrite& weak = *m_weak[i];
                // A dendrite moves only if its weight is below the source's state. With weights
                // 0.1 and 0.5 listed, a source at 0.4 takes the first; a next one at 0.3 finds
                // only 0.5 and takes none.
                if (!(weak.weights[static_cast<size_t>(m_weakWeight)] < state))
                    continue;
                weak.source = neuron;
                weak.destination = target;
                // The dendrite's ends have changed, so the lanes are told, as they are after Read
                // replaces the dendrites.
                m_lanes.Invalidate();
                // Taken off the list so that no later source moves it again. The reference weak
                // stays valid, as it refers to the dendrite and not to the list entry, and the
                // break below ends the loop whose indices have shifted.
                m_weak.erase(m_weak.begin() + static_cast<std::ptrdiff_t>(i));
                if (m_initEveryTick)
                    weak.weights.fill(0.0f);
                else
                    RunInitRule(weak);
                break;
            }
        }
    }
    // Dropped even when nothing moved, since the coming pass offers the dendrites anew with their
    // current weights.
    m_weak.clear();
}

void Tract::Trace() {
    // The debug trace discards what it is given.
    char line[96];
    for (const Dendrite& dendrite : m_dendrites)
        for (int w = 0; w < Dendrite::kWeightCount; ++w)
            std::snprintf(line, sizeof line, "TRACT %s: state %d: %f", m_name.c_str(), w,
                          static_cast<double>(dendrite.weights[static_cast<size_t>(w)]));
}

// Refuses an index or value out of range and changes nothing then. The range test is negated as a
// whole so that a NaN is refused too.
bool Tract::SetDendriteWeight(int dendrite, int weight, float value) {
    if (dendrite < 0 || dendrite >= GetDendriteCount() || weight < 0 || weight >= Dendrite::kWeightCount ||
        !(value >= -1.0f && value <= 1.0f))
        return false;
    m_dendrites[static_cast<size_t>(dendrite)].weights[static_cast<size_t>(weight)] = value;
    return true;
}

// The order of the fields is the format: Read takes them back in the same sequence, so a change
// here needs its match there. Neurons and weak dendrites are saved as ids, not pointers.
bool Tract::Write(OmbrelianArchive& archive) const {
    BrainComponent::Write(archive);
    archive.WriteString(m_name);
    for (const End* end : {&m_source, &m_destination}) {
        archive.WriteObject(end->lobe);
        archive.WriteInt32(static_cast<int32_t>(end->lower));
        archive.WriteInt32(static_cast<int32_t>(end->upper));
        archive.WriteInt32(static_cast<int32_t>(end->count));
        archive.WriteInt32(static_cast<int32_t>(end->migrationState));
    }
    archive.WriteInt32(static_cast<int32_t>(m_dendrites.size()));
    for (const Dendrite& dendrite : m_dendrites) {
        for (float weight : dendrite.weights)
            archive.WriteInt32(weight);
        archive.WriteInt32(static_cast<int32_t>(dendrite.id));
        archive.WriteInt32(static_cast<int32_t>(dendrite.source->id));
        archive.WriteInt32(static_cast<int32_t>(dendrite.destination->id));
    }
    archive.WriteInt32(static_cast<int32_t>(m_weak.size()));
    for (const Dendrite* dendrite : m_weak)
        archive.WriteInt32(static_cast<int32_t>(dendrite->id));
    archive.WriteInt32(m_migrates);
    archive.WriteInt32(m_randomCounts);
    m_initRule.Write(archive);
    m_updateRule.Write(archive);
    for (const ReinforcementRecord& record : m_plasticity.reinforcement) {
        archive.WriteInt32(record.active);
        archive.WriteInt32(record.threshold);
        archive.WriteInt32(record.rate);
        archive.WriteByte(static_cast<unsigned char>(record.chemical));
    }
    return true;
}

// Returns false if the base part cannot be read; damage found later throws through RefuseTract
// instead. Ranges are checked before they are used as sizes or indices.
bool Tract::Read(OmbrelianArchive& archive) {
    if (!BrainComponent::Read(archive))
        return false;
    archive.ReadString(m_name);
    for (End* end : {&m_source, &m_destination}) {
        ReadObjectPointer(archive, end->lobe);
        int32_t lower = 0, upper = 0, count = 0, state = 0;
        archive.ReadInt32(lower);
        archive.ReadInt32(upper);
        archive.ReadInt32(count);
        archive.ReadInt32(state);
        if (!end->lobe)
            RefuseTract("a tract joins two lobes");
        if (lower < 0 || lower > kMaxSixteenBit || upper < 0 || upper > kMaxSixteenBit || count < 0 ||
            count > kMaxSixteenBit)
            RefuseTract("a range or count is not a 16-bit value");
        if (state < 0 || state >= Neuron::kStateCount)
            RefuseTract("a migration state is not 0-7");
        end->lower = lower;
        end->upper = upper;
        end->count = count;
        end->migrationState = state;
        // Has to happen before the dendrites are read, as their saved neuron ids are looked up in
        // these lists.
        end->Rebuild();
    }
    int32_t count = 0;
    archive.ReadInt32(count);
    // Checked before the assignment below allocates that many dendrites.
    if (count < 0 || count > kMaxDendrites)
        RefuseTract("a tract holds at most 65025 dendrites");
    m_dendrites.assign(static_cast<size_t>(count), Dendrite{});
    for (int32_t i = 0; i < count; ++i) {
        Dendrite& dendrite = m_dendrites[static_cast<size_t>(i)];
        for (float& weight : dendrite.weights)
            archive.ReadInt32(weight);
        int32_t id = 0, source = 0, destination = 0;
        archive.ReadInt32(id);
        archive.ReadInt32(source);
        archive.ReadInt32(destination);
        // The weak list finds its dendrites by using an id as an index, so ids must run 0, 1, 2
        // and so on.
        if (id != i)
            RefuseTract("dendrite ids are not in order");
        // Ids count from the lobe's start and the lists from lower: with lower 10, source 13 is
        // entry 3. Testing against lower first keeps the difference from being negative.
        if (source < m_source.lower || source - m_source.lower >= static_cast<int32_t>(m_source.neurons.size()) ||
            destination < m_destination.lower ||
            destination - m_destination.lower >= static_cast<int32_t>(m_destination.neurons.size()))
            RefuseTract("a dendrite joins a neuron outside the tract's ranges");
        dendrite.id = id;
        dendrite.source = m_source.neurons[static_cast<size_t>(source - m_source.lower)];
        dendrite.destination = m_destination.neurons[static_cast<size_t>(destination - m_destination.lower)];
    }
    m_lanes.Invalidate();
    int32_t weakCount = 0;
    archive.ReadInt32(weakCount);
    // The limit comes from the catalogue and not from the archive, so a list saved under a larger
    // limit is refused.
    if (weakCount < 0 || weakCount > m_weakListSize)
        RefuseTract("the weak list is longer than its limit");
    m_weak.clear();
    for (int32_t i = 0; i < weakCount; ++i) {
        int32_t id = 0;
        archive.ReadInt32(id);
        if (id < 0 || id >= count)
            RefuseTract("the weak list names a dendrite the tract lacks");
        // These pointers hold because m_dendrites already has its full size and does not grow
        // here.
        m_weak.push_back(&m_dendrites[static_cast<size_t>(id)]);
    }
    archive.ReadInt32(m_migrates);
    archive.ReadInt32(m_randomCounts);
    if (!m_initRule.Read(archive) || !m_updateRule.Read(archive))
        RefuseTract("a rule is damaged");
    for (ReinforcementRecord& record : m_plasticity.reinforcement) {
        archive.ReadInt32(record.active);
        archive.ReadInt32(record.threshold);
        archive.ReadInt32(record.rate);
        unsigned char chemical = 0;
        archive.ReadByte(chemical);
        record.chemical = chemical;
    }
    return true;
}

// Writes the fields in a fixed order, with -1 standing for the id of an absent lobe.
void Tract::Dump(std::ostream& out) const {
    dump::Int32(out, m_id);
    dump::Int32(out, m_updateTime);
    for (const End* end : {&m_source, &m_destination}) {
        dump::Int32(out, end->lobe ? end->lobe->GetId() : -1);
        dump::Int32(out, end->lower);
        dump::Int32(out, end->upper);
        dump::Byte(out, static_cast<unsigned>(end->count));
    }
    dump::Byte(out, m_migrates ? 1 : 0);
    dump::Byte(out, m_randomCounts ? 1 : 0);
    DumpRules(out);
    dump::Int32(out, GetDendriteCount());
    for (int i = 0; i < GetDendriteCount(); ++i)
        DumpDendrite(i, out);
    dump::Byte(out, m_initEveryTick ? 1 : 0);
}

// The index is not checked, so it must lie between 0 and GetDendriteCount() - 1.
void Tract::DumpDendrite(int index, std::ostream& out) const {
    const Dendrite& dendrite = m_dendrites[static_cast<size_t>(index)];
    dump::Int32(out, dendrite.id);
    dump::Int32(out, dendrite.source->id);
    dump::Int32(out, dendrite.destination->id);
    for (float weight : dendrite.weights)
        dump::Float32(out, weight);
}
