#pragma once
// Something that happens to rudedevav: a noun and a verb for the brain, up
// to four chemical changes and words to hear. A creature's stimulus genes
// fill one record per stimulus number; scripts and faculties build one, name
// its source and how it reaches rudedevav, and send it.
#include <array>
#include <string>

#include "agentvalues/AgentHandle.h"

class Genome;
class OmbrelianArchive;

struct Stimulus {
    static constexpr int kNumberCount = 99;
    static constexpr int kChemicalCount = 4;

    // How a stimulus reaches rudedevav.
    enum Mode : int { kHeard = 0, kSeen = 1, kTouched = 2, kTargetOnly = 3 };

    // Flags the receiving creature reads.
    static constexpr unsigned char kReachesSleepers = 0x04;
    // Chemical i does not teach when flag (kFirstNoTeachFlag << i) is set.
    static constexpr unsigned char kFirstNoTeachFlag = 0x10;

    // The chemical a drive value of a gene or of SWAY stands for: 255 none
    // (0), 0-107 chemicals 148-255, 108-254 chemicals 1-147.
    static int ChemicalOfDriveValue(int value);

    // Reads gene body bytes 1-12 (the caller read the number, byte 0).
    void ReadFromGene(Genome& genome);
    // Delivers the stimulus to every creature it reaches, in the agent
    // manager's creature order. nounFromSource takes the noun from the
    // source's agent category (except for a stimulus to one target).
    void Send(bool nounFromSource);

    bool Write(OmbrelianArchive& archive) const;
    bool Read(OmbrelianArchive& archive);

    int number = -1;
    int mode = -1;
    int scriptNumber = -1;
    AgentHandle source;
    AgentHandle target;
    float nounStrength = 0.0f;
    float verbStrength = 0.0f;
    int nounId = -1;
    int verbId = -1;
    std::string text;
    unsigned char flags = 0;
    std::array<int, kChemicalCount> chemicals{};
    std::array<float, kChemicalCount> amounts{};
    float strengthMultiplier = 1.0f;
    bool noLearning = false;
};
