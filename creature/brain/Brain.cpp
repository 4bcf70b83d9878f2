/*
 * Runs the brain's components in list order and lets callers reach lobes and tracts by token,
 * index or locus. Components are owned through one list, while the lobe and tract lists hold plain
 * pointers to the same objects, so these lists have to change together. An update takes one of
 * three paths: a normal pass over the components, the replay of one queued instinct, or a dream
 * about one drive. SetDreaming chooses between waking and dreaming, and the dream of the last
 * drive ends the dreaming by itself.
 */
#include "creature/brain/Brain.h"

#include "common/CatalogueMessageNumbers.h"
#include "common/ClassRegistry.h"
#include "creature/brain/CatalogueNumber.h"
#include "creature/brain/Instinct.h"
#include "creature/brain/Lobe.h"
#include "creature/brain/LobeToken.h"
#include "creature/brain/Tract.h"

static PersistantObject* MakeBrain() { return new Brain; }
// The variable exists so that its initialiser registers the factory during static initialisation.
static int brainRegistration = ClassRegistry::Register("Brain", MakeBrain);

namespace {
constexpr const char* kBrainParameters = "Brain Parameters";
constexpr int kStatesPerLocusNeuron = 4;
// What the dream pass feeds the lobes for each drive.
constexpr float kDreamNounInput = 0.5f;
constexpr float kDreamVisionInput = 0.1f;
constexpr float kDreamDriveInput = 1.0f;

// Addressed by tokens that name no lobe of a brain: no neurons, so inputs
// vanish, states read 0 and setters refuse.
Lobe& EmptyLobe() {
    // Made on first use and never deleted, so references to it stay valid until the program ends.
    static Lobe* const empty = new Lobe;
    return *empty;
}
}  // namespace

Brain::Brain() {
    // The mask keeps each number within 0 to 255 (256 becomes 0, -1 becomes 255), so the chemical
    // array must hold at least 256 floats.
    m_dreamChemical = CatalogueInteger(kBrainParameters, brainParameterDreamChemical) & 0xFF;
    m_dreamStartChemical = CatalogueInteger(kBrainParameters, brainParameterDreamStartChemical) & 0xFF;
}

// Defined here because destroying the owned components and instincts needs their full types, which
// the header only declares.
Brain::~Brain() = default;

const char* Brain::GetClassName() const { return "Brain"; }

Lobe* Brain::GetLobe(int index) const {
    return index >= 0 && index < GetLobeCount() ? m_lobes[static_cast<size_t>(index)] : nullptr;
}

Tract* Brain::GetTract(int index) const {
    return index >= 0 && index < GetTractCount() ? m_tracts[static_cast<size_t>(index)] : nullptr;
}

Lobe* Brain::FindLastLobe(int token) const {
    // Counts down from the end so that a later lobe hides an earlier one with the same token. With
    // three lobes the indices tried are 2, 1, 0. The position found is used in m_lobes too, so
    // both lists must keep the same order.
    for (std::size_t index = m_lobeTokens.size(); index-- > 0;)
        if (m_lobeTokens[index] == token)
            return m_lobes[index];
    return nullptr;
}

const Lobe& Brain::FindLobe(std::string_view token) const {
    const Lobe* found = FindLastLobe(TokenOf(token));
    return found ? *found : EmptyLobe();
}

Lobe& Brain::FindLobe(std::string_view token) {
    return const_cast<Lobe&>(static_cast<const Brain*>(this)->FindLobe(token));
}

void Brain::AddNeuronInput(std::string_view token, int neuron, float amount) {
    FindLobe(token).AddInput(neuron, amount);
}

int Brain::GetLobeWinner(std::string_view token) const { return FindLobe(token).GetWinner(); }

float Brain::GetNeuronState(std::string_view token, int neuron, int state) const {
    return FindLobe(token).GetNeuronState(neuron, state);
}

bool Brain::SetNeuronState(std::string_view token, int neuron, int state, float value) {
    return FindLobe(token).SetNeuronState(neuron, state, value);
}

int Brain::GetNeuronCount(std::string_view token) const { return FindLobe(token).GetNeuronCount(); }

bool Brain::SetLobeNeuronState(int lobe, int neuron, int state, float value) {
    Lobe* found = GetLobe(lobe);
    return found && found->SetNeuronState(neuron, state, value);
}

bool Brain::SetDendriteWeight(int tract, int dendrite, int weight, float value) {
    Tract* found = GetTract(tract);
    return found && found->SetDendriteWeight(dendrite, weight, value);
}

bool Brain::SetLobeSVRuleFloat(int lobe, int line, float value) {
    Lobe* found = GetLobe(lobe);
    return found && found->SetSVRuleFloat(line, value);
}

bool Brain::SetTractSVRuleFloat(int tract, int line, float value) {
    Tract* found = GetTract(tract);
    return found && found->SetSVRuleFloat(line, value);
}

void Brain::SetChemicalArray(float* chemicals) {
    // The array stays the caller's and must outlive its use here. AddComponent does not pass it
    // on, so a component added later has to be given it separately.
    m_chemicals = chemicals;
    for (auto& component : m_components)
        component->SetChemicals(chemicals);
}

void Brain::SetDreaming(bool dreaming) {
    m_instinctProcessing = dreaming;
    if (dreaming) {
        // The start chemical is up for exactly one pass over the components, then gives way to the
        // dream chemical, which stays at 1 afterwards. Without an array the pass still runs.
        if (m_chemicals) {
            m_chemicals[m_dreamStartChemical] = 1.0f;
            m_chemicals[m_dreamChemical] = 0.0f;
        }
        UpdateComponents();
        if (m_chemicals) {
            m_chemicals[m_dreamStartChemical] = 0.0f;
            m_chemicals[m_dreamChemical] = 1.0f;
        }
    } else if (m_chemicals) {
        // Waking clears both chemicals but leaves the drive counter alone, so an interrupted round
        // of drives resumes where it stopped.
        m_chemicals[m_dreamStartChemical] = 0.0f;
        m_chemicals[m_dreamChemical] = 0.0f;
    }
}

const Instinct* Brain::GetInstinct(int index) const {
    return index >= 0 && index < GetInstinctCount() ? m_instincts[static_cast<size_t>(index)].get() : nullptr;
}

DriveDecision Brain::GetDriveDecision(int drive) const {
    if (drive < 0 || drive >= GetDriveDecisionCount())
        return DriveDecision{};
    return m_driveDecisions[static_cast<size_t>(drive)];
}

void Brain::ClearLobeStates() {
    for (Lobe* lobe : m_lobes)
        lobe->ClearStates();
}

void Brain::UpdateComponents() {
    for (auto& component : m_components)
        component->DoUpdate();
}

std::string Brain::GetLobeNameByTissue(int tissue) const {
    // The first match wins here, whereas GetLocusAddress takes the last lobe with the tissue id.
    for (const Lobe* lobe : m_lobes)
        if (lobe->GetTissueId() == tissue)
            return lobe->GetName();
    return std::string();
}

void Brain::Update() {
    if (!m_instinctProcessing) {
        UpdateComponents();
        return;
    }
    // Drives are dreamt of only once the queue is empty. An instinct is still in the queue while
    // it is processed and is destroyed straight after.
    if (!m_instincts.empty()) {
        // The most recently queued first, one per update.
        m_instincts.back()->Process();
        m_instincts.pop_back();
        return;
    }
    DreamOfDrive();
}

void Brain::DreamOfDrive() {
    Lobe& drives = FindLobe("driv");
    const int count = drives.GetNeuronCount();
    const int drive = m_driveCounter;
    // With no "driv" lobe the count is 0, so this returns before any state is touched.
    if (drive < 0 || drive >= count)
        return;
    // Wipes what the previous update left, so the decision recorded below answers this one drive
    // and the even noun and vision inputs.
    ClearLobeStates();
    Lobe& nouns = FindLobe("noun");
    for (int i = 0; i < nouns.GetNeuronCount(); ++i)
        nouns.AddInput(i, kDreamNounInput);
    Lobe& vision = FindLobe("visn");
    for (int i = 0; i < vision.GetNeuronCount(); ++i)
        vision.AddInput(i, kDreamVisionInput);
    drives.AddInput(drive, kDreamDriveInput);
    UpdateComponents();
    // Grows to one entry per drive on the first dream; drives not yet dreamt of keep the default
    // of -1, -1 and 0.
    if (static_cast<int>(m_driveDecisions.size()) < count)
        m_driveDecisions.resize(static_cast<size_t>(count));
    const int decision = GetLobeWinner("decn");
    m_driveDecisions[static_cast<size_t>(drive)] = {GetLobeWinner("attn"), decision,
                                                    GetNeuronState("decn", decision, 0)};
    // With 3 drives the counter runs 0, 1, 2; the third dream makes it 3, which ends the dreaming
    // and rewinds it for the next round.
    if (++m_driveCounter >= count) {
        m_instinctProcessing = false;
        m_driveCounter = 0;
    }
    // Keeps the dream's activity from leaking into the next update.
    ClearLobeStates();
}

float* Brain::GetLocusAddress(int type, int organ, int tissue, int id) {
    if (organ != kBrainOrgan)
        return nullptr;
    for (auto it = m_lobes.rbegin(); it != m_lobes.rend(); ++it) {
        if ((*it)->GetTissueId() != tissue)
            continue;
        // Four consecutive ids address one neuron: id 9 is state 1 of neuron 2. The remainder of a
        // negative id can be negative, as -3 is for id -3, and then there is no address.
        const int state = id % kStatesPerLocusNeuron;
        return state < 0 ? nullptr : (*it)->GetNeuronStateAddress(id / kStatesPerLocusNeuron, state);
    }
    return nullptr;
}

void Brain::AddComponent(std::unique_ptr<BrainComponent> component) {
    // Marks the component as taken, which is what Brain::Read looks at to refuse an object that
    // already has an owner. Appending keeps the caller's order, and that is the order in which
    // UpdateComponents runs them.
    component->SetOwned();
    m_components.push_back(std::move(component));
}
