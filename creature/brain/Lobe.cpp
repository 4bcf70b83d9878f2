#include "creature/brain/Lobe.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "creature/brain/DumpWriter.h"
#include "creature/brain/LobeToken.h"

static PersistantObject* MakeLobe() { return new Lobe; }
static int lobeRegistration = ClassRegistry::Register("Lobe", MakeLobe);

Lobe::Lobe() { SetName(); }

const char* Lobe::GetClassName() const { return "Lobe"; }

void Lobe::SetName() {
    const std::string letters = TokenText(m_token);
    std::copy(letters.begin(), letters.end(), m_name.begin());
    m_name[kTokenLength] = '\0';
}

void Lobe::MakeNeurons(int count) {
    m_neurons.assign(static_cast<size_t>(count), Neuron{});
    for (int i = 0; i < count; ++i)
        m_neurons[static_cast<size_t>(i)].id = i;
    m_inputs.assign(static_cast<size_t>(count), 0.0f);
    m_spare = m_neurons.empty() ? nullptr : m_neurons[0].states.data();
}

void Lobe::Initialise() {
    if (m_initialised)
        return;
    m_initialised = true;
    float* scratch = SVRule::ScratchBlock();
    for (size_t i = 0; i < m_neurons.size(); ++i) {
        Neuron& neuron = m_neurons[i];
        if (m_initEveryTick)
            neuron.states.fill(0.0f);
        else
            m_initRule.ExecuteLineByLine(scratch, scratch, neuron.states.data(), scratch, static_cast<int>(i),
                                         static_cast<int>(i), nullptr);
    }
}

void Lobe::DoUpdate() {
    if (m_updateTime == 0 || m_neurons.empty())
        return;
    if (!m_initEveryTick && UpdateStraight())
        return;
    const bool draws = m_updateRule.Draws() || (m_initEveryTick && m_initRule.Draws());
    if (m_initEveryTick)
        draws ? UpdateNeurons<true, true>() : UpdateNeurons<true, false>();
    else
        draws ? UpdateNeurons<false, true>() : UpdateNeurons<false, false>();
}

// The pass keeps the spare and the winner in locals and sets in the frames
// only what changes from one neuron to the next: the rules' input and
// dendrite arrays are always the scratch block, and each rule's constants and
// chemicals stay bound to its own frame for the whole pass. Whether the init
// rule runs too is decided once, so the usual pass carries one rule's code,
// and so is whether any rule may draw a random number.
template <bool kInitEveryTick, bool kMayDraw>
void Lobe::UpdateNeurons() {
    // Inlined, like the rule's interpreter, so that the loop holds no call.
    UpdateNeurons<kInitEveryTick, kMayDraw>([this](const SVFrame& frame) __attribute__((always_inline)) {
        return m_updateRule.ExecuteBound<kMayDraw>(frame, nullptr);
    });
}

namespace {
// The lines of the usual short update rules (store the input, add it in,
// pick the winner), as SVStep::threaded gives them, for which the pass keeps
// copies of its loop: one per rule of one or two of these lines. A store to
// the neuron's state 0, the commonest, has copies of its own.
constexpr int Threaded(int step, int kind) { return kThreadedKinds * step + kind; }
constexpr int kStraightSteps[] = {Threaded(svrule::kStore, kThreadedState0), Threaded(svrule::kStore, kThreadedBlock),
                                  Threaded(svrule::kAddAndStore, kThreadedState0),
                                  Threaded(svrule::kAddAndStore, kThreadedBlock),
                                  Threaded(svrule::kWinnerTakesAll, kThreadedBlock)};
constexpr int kMaxStraightLines = 2;
}  // namespace

// Picks the copy of the pass made for the update rule's lines, one line at a
// time (kChosen are the codes of the lines before); false when there is
// none.
template <int... kChosen>
bool Lobe::UpdateStraight() {
    constexpr int chosen = static_cast<int>(sizeof...(kChosen));
    if (chosen == m_updateRule.GetRunLength()) {
        UpdateNeurons<false, false>([this](const SVFrame& frame) __attribute__((always_inline)) {
            return m_updateRule.RunStraight<kChosen...>(frame);
        });
        return true;
    }
    if constexpr (chosen < kMaxStraightLines) {
        const int threaded = m_updateRule.GetStep(chosen).threaded;
        return [&]<size_t... k>(std::index_sequence<k...>) {
            return ((threaded == kStraightSteps[k] && UpdateStraight<kChosen..., kStraightSteps[k]>()) || ...);
        }
        (std::make_index_sequence<std::size(kStraightSteps)>());
    } else {
        return false;
    }
}

template <bool kInitEveryTick, bool kMayDraw, class RunUpdate>
void Lobe::UpdateNeurons(RunUpdate runUpdate) {
    Neuron zero;
    float* spare = zero.states.data();
    int winner = 0;
    float* scratch = SVRule::ScratchBlock();
    float* const inputs = m_inputs.data();
    Neuron* const neurons = m_neurons.data();
    SVFrame frame, initFrame;
    frame.Set(scratch, scratch, nullptr, spare, 0, 0);
    m_updateRule.Bind(frame);
    if constexpr (kInitEveryTick) {
        initFrame.Set(scratch, scratch, nullptr, spare, 0, 0);
        m_initRule.Bind(initFrame);
    }
    const size_t count = m_neurons.size();
    for (size_t i = 0; i < count; ++i) {
        Neuron& neuron = neurons[i];
        // Stored last, so that the rule's first read of it need not wait.
        const float input = inputs[i];
        inputs[i] = 0.0f;
        scratch[0] = input;
        float* states = neuron.states.data();
        bool registered = false;
        if constexpr (kInitEveryTick) {
            initFrame.SetNeuron(states, spare, neuron.id);
            registered = m_initRule.ExecuteBound<kMayDraw>(initFrame, nullptr);
        }
        frame.SetNeuron(states, spare, neuron.id);
        if (runUpdate(frame) || registered) {
            spare = states;
            winner = static_cast<int>(i);
        }
    }
    if (spare == zero.states.data()) {
        winner = 0;
        spare = neurons[0].states.data();
    }
    m_spare = spare;
    m_winner = winner;
}

void Lobe::Trace() {
    // The debug trace discards what it is given.
    char line[64];
    for (const Neuron& neuron : m_neurons)
        std::snprintf(line, sizeof line, "LOBE %s: state %d: %f\n", m_name.data(), 0,
                      static_cast<double>(neuron.states[0]));
}

void Lobe::AddInput(int neuron, float amount) {
    if (neuron < 0 || neuron >= GetNeuronCount())
        return;
    m_inputs[static_cast<size_t>(neuron)] += amount;
}

float Lobe::GetNeuronState(int neuron, int state) const {
    if (neuron < 0 || neuron >= GetNeuronCount() || state < 0 || state >= Neuron::kStateCount)
        return 0.0f;
    return m_neurons[static_cast<size_t>(neuron)].states[static_cast<size_t>(state)];
}

float* Lobe::GetNeuronStateAddress(int neuron, int state) {
    if (neuron < 0 || neuron >= GetNeuronCount() || state < 0 || state >= Neuron::kStateCount)
        return nullptr;
    return &m_neurons[static_cast<size_t>(neuron)].states[static_cast<size_t>(state)];
}

bool Lobe::SetNeuronState(int neuron, int state, float value) {
    float* address = GetNeuronStateAddress(neuron, state);
    if (!address || !(value >= -1.0f && value <= 1.0f))
        return false;
    *address = value;
    return true;
}

void Lobe::ClearStates() {
    for (Neuron& neuron : m_neurons)
        neuron.states[0] = 0.0f;
}

bool Lobe::Write(OmbrelianArchive& archive) const {
    BrainComponent::Write(archive);
    archive.WriteInt32(static_cast<int32_t>(m_winner));
    archive.WriteInt32(static_cast<int32_t>(m_token));
    archive.WriteInt32(static_cast<int32_t>(m_tissueId));
    archive.WriteInt32(static_cast<int32_t>(m_neurons.size()));
    for (const Neuron& neuron : m_neurons) {
        archive.WriteInt32(static_cast<int32_t>(neuron.id));
        for (const float& state : neuron.states)
            archive.WriteFloatRefTarget(state);
    }
    for (int value : {m_x, m_y, m_width, m_height, m_red, m_green, m_blue})
        archive.WriteInt32(static_cast<int32_t>(value));
    archive.WriteBytes(m_name.data(), m_name.size());
    for (float input : m_inputs)
        archive.WriteInt32(input);
    return true;
}

bool Lobe::Read(OmbrelianArchive& archive) {
    if (!BrainComponent::Read(archive))
        return false;
    int32_t winner = 0, token = 0, tissue = 0, count = 0;
    archive.ReadInt32(winner);
    archive.ReadInt32(token);
    archive.ReadInt32(tissue);
    archive.ReadInt32(count);
    if (count < 1 || count > kMaxNeurons)
        throw OmbrelianArchive::Exception("Lobe::Read: a lobe holds 1 to 65025 neurons");
    // Made whole before any state is read: the states are reference targets
    // whose addresses must not move.
    MakeNeurons(count);
    for (int32_t i = 0; i < count; ++i) {
        Neuron& neuron = m_neurons[static_cast<size_t>(i)];
        int32_t id = 0;
        archive.ReadInt32(id);
        if (id != i)
            throw OmbrelianArchive::Exception("Lobe::Read: neuron ids are not in order");
        for (float& state : neuron.states)
            archive.ReadFloatRefTarget(state);
    }
    int32_t place[7] = {};
    for (int32_t& value : place)
        archive.ReadInt32(value);
    if (place[2] < 1 || place[2] > kMaxSide || place[3] < 1 || place[3] > kMaxSide || place[2] * place[3] != count)
        throw OmbrelianArchive::Exception("Lobe::Read: the neuron count is not width x height");
    if (winner < 0 || winner >= count || tissue < 0 || tissue > 255)
        throw OmbrelianArchive::Exception("Lobe::Read: winner or tissue out of range");
    char name[kTokenLength + 1];
    archive.ReadBytes(name, sizeof name);
    for (float& input : m_inputs)
        archive.ReadInt32(input);
    m_winner = winner;
    m_token = token;
    m_tissueId = tissue;
    m_x = place[0];
    m_y = place[1];
    m_width = place[2];
    m_height = place[3];
    m_red = place[4];
    m_green = place[5];
    m_blue = place[6];
    // The name always spells the token.
    SetName();
    return true;
}

void Lobe::Dump(std::ostream& out) const {
    dump::Int32(out, m_id);
    dump::Int32(out, m_winner);
    dump::Int32(out, m_token);
    dump::Int32(out, m_updateTime);
    for (int value : {m_x, m_y, m_width, m_height, m_red, m_green, m_blue})
        dump::Int32(out, value);
    dump::Int32(out, m_tissueId);
    DumpRules(out);
    for (int i = 0; i < GetNeuronCount(); ++i)
        DumpNeuron(i, out);
    dump::Byte(out, m_initEveryTick ? 1 : 0);
}

void Lobe::DumpNeuron(int index, std::ostream& out) const {
    const Neuron& neuron = m_neurons[static_cast<size_t>(index)];
    dump::Float32(out, m_inputs[static_cast<size_t>(index)]);
    dump::Int32(out, neuron.id);
    for (float state : neuron.states)
        dump::Float32(out, state);
}
