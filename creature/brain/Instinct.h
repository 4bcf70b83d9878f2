#pragma once
// An inherited training episode: up to three lobe inputs, an action and a
// reward, replayed by the brain while the creature dreams so that its tracts
// learn the association before the creature meets the situation.
#include <array>
#include <string>

#include "common/PersistantObject.h"

class Brain;
class Genome;

class Instinct : public PersistantObject {
public:
    static constexpr int kInputCount = 3;
    // The lobe name of an input that reaches no lobe.
    static constexpr const char* kNoLobe = "****";

    struct Input {
        std::string lobe = kNoLobe;
        int neuron = 0;
    };

    // For the archive.
    Instinct() = default;
    // From an instinct gene; lobe names are resolved in brain now.
    Instinct(Genome& genome, Brain& brain);

    const char* GetClassName() const override;
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    // Replays the instinct in its brain; always true.
    bool Process();

    Brain* GetBrain() const { return m_brain; }
    const Input& GetInput(int index) const { return m_inputs[static_cast<size_t>(index)]; }
    int GetAction() const { return m_action; }
    int GetDrive() const { return m_drive; }
    float GetReward() const { return m_reward; }

    // Set by the brain that queues it, so that no archive gives it to two.
    bool IsOwned() const { return m_owned; }
    void SetOwned() { m_owned = true; }

private:
    Brain* m_brain = nullptr;
    std::array<Input, kInputCount> m_inputs{};
    int m_action = -1;
    int m_drive = 0;
    float m_reward = 0.0f;
    int m_reserved = 0;
    bool m_owned = false;
};
