#pragma once
// Creature genes (gene type 2) other than the genus gene: appearance, poses,
// gaits, pigments, stimuli, instincts and expressions, written through the
// gene writer.
#include <cstdint>
#include <string>
#include <vector>

#include "BrainGenes.h"
#include "GeneWriter.h"

namespace bodygenes {

constexpr std::uint8_t kCreatureType = 2;
constexpr std::uint8_t kStimulusSubtype = 0;
constexpr std::uint8_t kAppearanceSubtype = 2;
constexpr std::uint8_t kPoseSubtype = 3;
constexpr std::uint8_t kGaitSubtype = 4;
constexpr std::uint8_t kInstinctSubtype = 5;
constexpr std::uint8_t kPigmentSubtype = 6;
constexpr std::uint8_t kPigmentBleedSubtype = 7;
constexpr std::uint8_t kExpressionSubtype = 8;

// A gene's pose strings hold this many characters (the direction, then the
// 14 limb regions).
constexpr std::size_t kPoseLength = 15;
// A gait gene names up to this many poses.
constexpr std::size_t kGaitPoses = 8;

inline std::uint8_t Byte(int value) { return static_cast<std::uint8_t>(value); }

inline GeneHeader BodyGene(std::uint8_t subtype, std::uint8_t switchOn = 0) {
    return GeneHeader{.type = kCreatureType, .subtype = subtype, .switchOn = switchOn};
}

// Region 0 head, 1 body, 2 legs, 3 arms, 4 tail, 5 hair.
inline void Appearance(GeneWriter& g, int region, int variant, int genus, std::uint8_t switchOn = 0) {
    g.Gene(BodyGene(kAppearanceSubtype, switchOn), {Byte(region), Byte(variant), Byte(genus)});
}
inline void Pose(GeneWriter& g, int number, const std::string& pose) {
    std::vector<std::uint8_t> body{Byte(number)};
    for (char c : pose)
        body.push_back(static_cast<std::uint8_t>(c));
    g.Gene(BodyGene(kPoseSubtype), body);
}
inline void Gait(GeneWriter& g, int number, std::vector<std::uint8_t> poses) {
    poses.resize(kGaitPoses, 0);
    poses.insert(poses.begin(), Byte(number));
    g.Gene(BodyGene(kGaitSubtype), poses);
}
// Colour 0 red, 1 green, 2 blue; amount 0-255, 128 neutral.
inline void Pigment(GeneWriter& g, int colour, int amount) {
    g.Gene(BodyGene(kPigmentSubtype), {Byte(colour), Byte(amount)});
}
inline void PigmentBleed(GeneWriter& g, int rotation, int swap) {
    g.Gene(BodyGene(kPigmentBleedSubtype), {Byte(rotation), Byte(swap)});
}

// A gene amount of -1 to 1 as the byte that carries it (0 is -1, 124 is 0,
// 248 is 1).
constexpr int SignedAmountByte(float amount) {
    const float clamped = amount < -1.0f ? -1.0f : (amount > 1.0f ? 1.0f : amount);
    return static_cast<int>((clamped + 1.0f) * 124.0f + 0.5f);
}

// The gene byte that names a chemical in stimulus genes: chemicals 148-255
// are 0-107, chemicals 1-147 are 108-254, 255 is none.
constexpr int StimulusChemicalByte(int chemical) {
    if (chemical <= 0 || chemical > 255)
        return 255;
    return chemical >= 148 ? chemical - 148 : chemical + 107;
}

struct StimulusChemical {
    int chemical = 0;  // 0 for none
    float amount = 0;  // -1 to 1
};

struct StimulusGene {
    int number = 0;        // 0-98
    int significance = 0;  // the noun strength, 0-255
    int verb = -1;         // action script fed to "verb"; -1 for none
    int flags = 0;
    std::vector<StimulusChemical> chemicals;  // up to four
};

inline void Stimulus(GeneWriter& g, const StimulusGene& s) {
    std::vector<std::uint8_t> body{Byte(s.number), Byte(s.significance), Byte(s.verb < 0 ? 255 : s.verb), 0,
                                   Byte(s.flags)};
    for (std::size_t i = 0; i < 4; ++i) {
        const StimulusChemical c = i < s.chemicals.size() ? s.chemicals[i] : StimulusChemical{};
        body.push_back(Byte(StimulusChemicalByte(c.chemical)));
        body.push_back(Byte(c.chemical == 0 ? 124 : SignedAmountByte(c.amount)));
    }
    g.Gene(BodyGene(kStimulusSubtype), body);
}

inline void Instinct(GeneWriter& g, const braingenes::InstinctGene& instinct, std::uint8_t switchOn = 0) {
    g.Gene(BodyGene(kInstinctSubtype, switchOn), braingenes::InstinctBody(instinct));
}

struct ExpressionWeight {
    int drive = 0;     // 0-19
    float weight = 0;  // -1 to 1
};

// Expression 0 normal, 1 happy, 2 sad, 3 angry, 4 scared, 5 sleepy; up to
// four drive weights.
inline void Expression(GeneWriter& g, int expression, int overall, const std::vector<ExpressionWeight>& weights) {
    std::vector<std::uint8_t> body{Byte(expression), 0, Byte(overall)};
    for (std::size_t i = 0; i < 4; ++i) {
        // A drive of 20 or more marks an unused pair.
        const ExpressionWeight w = i < weights.size() ? weights[i] : ExpressionWeight{255, 0};
        body.push_back(Byte(w.drive));
        body.push_back(Byte(SignedAmountByte(w.weight)));
    }
    g.Gene(BodyGene(kExpressionSubtype), body);
}

}  // namespace bodygenes
