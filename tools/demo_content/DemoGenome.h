#pragma once
// The genome of the demo's creatures: one genus, written as two genome files
// that differ only in their pigments. Everything a creature needs to live
// and learn is here:
//
// Brain. Sensory lobes copy their inputs into state 0 (drives, nouns, verbs,
// vision, smell, situation, details, reward and punishment). Attention
// ("attn", one neuron per agent category) and decision ("decn", one per
// action) add what their tracts gave them in state 1, part of the level of
// the last winner (so that a choice holds for a while) and some noise, and
// pick the largest as winner (the winner keeps its level in state 2). Drives feed both through learnt weights. The
// reward lobe "resp" is copied into state 3 of the drive lobe; when a drive
// falls (a negative "resp" input) the weights from that drive to the
// winning decision and the winning category grow, and when it rises they
// shrink. So a creature learns what to do, and to what, for each need.
//
// Chemistry. Each drive has its chemical (148 + d for most), copied into
// the drive by a receptor. Hunger, weariness, sleepiness, loneliness and boredom build up
// by emitters from the constant locus; food, sleep, play and company bring
// them down through stimuli and reactions. Energy (35) is spent into 36 by
// the organs and turned back; injury (127) kills a creature whose organs
// have starved.
//
// Life. An ageing chemical (50) grows by one 255th at a steady rate, the
// one number of the genome that sets how long a life is, and never fades;
// seven receptors read it and move the creature on, stage by stage, from
// baby to senile and at the last to death. From the adult stage on two
// more make it fertile and, for a female, receptive.
//
// Body. Appearance genes pick the demo's body files, poses 0-11 reach for
// IT, poses 13 and 14 make gait 0 walk, pigments tint the fur.
//
// The action numbers, stimulus numbers and agent categories are those of
// the demo's catalogue and Bootstrap scripts; change them together.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content_writers/BodyGenes.h"
#include "tools/content_writers/BrainGenes.h"
#include "tools/content_writers/ChemistryGenes.h"
#include "tools/content_writers/GeneWriter.h"

namespace demo_content::genome {

namespace bg = braingenes;

constexpr int kDrives = 20;
constexpr int kCategories = 40;
constexpr int kActions = 14;
constexpr int kRemembered = 8;

// Drive chemicals, as the catalogue's "drive_chemical_numbers" gives them:
// drives 0-16 are chemicals 148-164, drives 17-19 chemicals 185-187 (the
// chemicals between hold the smells of the room).
constexpr int kFirstDriveChemical = 148;
constexpr int kDrivesBeforeSmells = 17;
constexpr int kFirstLateDriveChemical = 185;
constexpr int DriveChemical(int drive) {
    return drive < kDrivesBeforeSmells ? kFirstDriveChemical + drive
                                       : kFirstLateDriveChemical + drive - kDrivesBeforeSmells;
}

// Drives by number, as "Creature Drives" names them.
constexpr int kPain = 0, kHunger = 1, kWeary = 5, kSleepy = 6, kLonely = 9, kScared = 11, kBored = 12;

// Action scripts, as "Creature Actions" names them.
constexpr int kActQuiet = 0, kActPush = 1, kActApproach = 4, kActGet = 6, kActRest = 9, kActLeft = 10, kActRight = 11,
              kActEat = 12;

// Agent categories of the demo's catalogue.
constexpr int kCategoryCreature = 0, kCategoryFood = 7, kCategoryToy = 21;

// Chemicals of the demo's own.
constexpr int kHealth = 4, kEnergy = 35, kSpentEnergy = 36, kAgeing = 50, kNutrient = 60, kRest = 70, kInjury = 127;

// Stimulus numbers of the engine's table that the demo's scripts send.
constexpr int kStimPointerPat = 1, kStimCreaturePat = 2, kStimPointerSlap = 3, kStimCreatureSlap = 4, kStimBump = 7,
              kStimPointerWord = 10, kStimCreatureWord = 11, kStimStayed = 12, kStimWatched = 16, kStimWalked = 23,
              kStimRested = 21, kStimEatenFood = 79, kStimPlayedWithToy = 97, kStimButton = 89;

// Lobe tissue ids, in gene order.
enum Tissue : int { Driv, Noun, Verb, Visn, Elvn, Smel, Situ, Detl, Resp, Prox, Attn, Decn, Forf, Comb };

// Update times: sensory lobes first, then the reward copy, then the tracts
// into attention and decision, then those two lobes.
constexpr int kSenseTime = 1, kRewardTime = 2, kFeedTime = 3, kChooseTime = 4;

// SV rule opcodes and operand types used here.
namespace op {
constexpr int Stop = 0, Zero = 1, Store = 2, Load = 3, Add = 16, SubtractFrom = 18, Multiply = 19, Absolute = 27,
              AddTo = 34, AddRandom = 41, Register = 42, StopIfZero = 46;
}
namespace arg {
constexpr int Acc = 0, Input = 1, Dendrite = 2, Neuron = 3, Random = 5, One = 10, Value = 11, Negative = 12;
}
// The operand that gives a value of v (0-1) with operand type 11.
constexpr int V(double v) { return static_cast<int>(v * 248.0 + 0.5); }

// state 0 = the input, clamped.
inline bg::Rule CopyInput() { return {{op::Store, arg::Neuron, 0}}; }

// The choice of attention and decision: state 1 holds what the tracts gave,
// state 2 the level of the last winner.
inline bg::Rule Choose(double hold, double noise) {
    return {{op::Load, arg::Neuron, 2},  {op::Multiply, arg::Value, V(hold)},
            {op::Add, arg::Neuron, 1},   {op::Add, arg::Input, 0},
            {op::Zero, arg::Neuron, 1},  {op::Zero, arg::Neuron, 2},
            {op::Store, arg::Neuron, 0}, {op::AddRandom, arg::Value, V(noise)},
            {op::Register, 0, 0}};
}

// A drive feeds half its weight times its level into state 1 of the
// destination (so that many strong needs together do not all reach the
// top); when the destination won the last choice, the reward in the drive's
// state 3 (negative when the drive fell) moves the weight.
inline bg::Rule FeedAndLearn() {
    return {{op::Load, arg::Dendrite, 0},       {op::Multiply, arg::Input, 0},
            {op::Multiply, arg::Value, V(0.5)}, {op::AddTo, arg::Neuron, 1},
            {op::Load, arg::Neuron, 2},         {op::StopIfZero, arg::Acc, 0},
            {op::Load, arg::Input, 3},          {op::Multiply, arg::Negative, V(0.5)},
            {op::AddTo, arg::Dendrite, 0}};
}

// Weights start small and random.
inline bg::Rule RandomWeight(double most) {
    return {{op::Load, arg::Random, 0}, {op::Multiply, arg::Value, V(most)}, {op::Store, arg::Dendrite, 0}};
}

// The source's state 0 added to the destination's state 1.
inline bg::Rule Pass(double gain) {
    return {{op::Load, arg::Input, 0}, {op::Multiply, arg::Value, V(gain)}, {op::AddTo, arg::Neuron, 1}};
}

// A category in sight draws attention, the nearer the more.
inline bg::Rule Sight() {
    return {{op::Load, arg::Input, 0},       {op::StopIfZero, arg::Acc, 0},      {op::Absolute, arg::Acc, 0},
            {op::SubtractFrom, arg::One, 0}, {op::Multiply, arg::Value, V(0.3)}, {op::Add, arg::Value, V(0.4)},
            {op::AddTo, arg::Neuron, 1}};
}

// The reward of a drive copied into state 3 of the drive's neuron.
inline bg::Rule CopyToState3() { return {{op::Store, arg::Neuron, 3}}; }

inline void Lobe(GeneWriter& g, const std::string& token, Tissue tissue, int width, int height, int updateTime,
                 bg::Rule update, int red, int green, int blue) {
    bg::LobeGene lobe;
    lobe.token = token;
    lobe.tissue = tissue;
    lobe.width = width;
    lobe.height = height;
    lobe.updateTime = updateTime;
    lobe.update = std::move(update);
    lobe.x = 10 + 30 * tissue;
    lobe.y = 10;
    lobe.red = red;
    lobe.green = green;
    lobe.blue = blue;
    g.Gene({.type = 0, .subtype = 0, .id = static_cast<std::uint8_t>(tissue)}, bg::LobeBody(lobe));
}

// Every neuron of the source to every neuron of the destination, or (pairs)
// neuron i to neuron i.
inline void Tract(GeneWriter& g, int id, const std::string& from, int fromNeurons, const std::string& to, int toNeurons,
                  bool pairs, int updateTime, bg::Rule update, bg::Rule init = {}) {
    bg::TractGene tract;
    tract.updateTime = updateTime;
    tract.source = from;
    tract.sourceUpper = fromNeurons - 1;
    tract.sourceCount = 1;
    tract.destination = to;
    tract.destinationUpper = toNeurons - 1;
    tract.destinationCount = pairs ? 1 : toNeurons;
    tract.update = std::move(update);
    tract.init = std::move(init);
    g.Gene({.type = 0, .subtype = 2, .id = static_cast<std::uint8_t>(id)}, bg::TractBody(tract));
}

inline void WriteBrain(GeneWriter& g) {
    Lobe(g, "driv", Driv, kDrives, 1, kSenseTime, CopyInput(), 220, 80, 60);
    Lobe(g, "noun", Noun, kCategories, 1, kSenseTime, CopyInput(), 80, 160, 220);
    Lobe(g, "verb", Verb, kActions, 1, kSenseTime, CopyInput(), 80, 220, 120);
    Lobe(g, "visn", Visn, kCategories, 1, kSenseTime, CopyInput(), 200, 200, 80);
    Lobe(g, "elvn", Elvn, kCategories, 1, kSenseTime, CopyInput(), 180, 180, 100);
    Lobe(g, "smel", Smel, kCategories, 1, kSenseTime, CopyInput(), 160, 120, 200);
    Lobe(g, "situ", Situ, 9, 1, kSenseTime, CopyInput(), 120, 120, 120);
    Lobe(g, "detl", Detl, 11, 1, kSenseTime, CopyInput(), 140, 140, 140);
    Lobe(g, "resp", Resp, kDrives, 1, kSenseTime, CopyInput(), 240, 200, 60);
    Lobe(g, "prox", Prox, kDrives, 1, kSenseTime, CopyInput(), 240, 160, 60);
    Lobe(g, "attn", Attn, kCategories, 1, kChooseTime, Choose(0.5, 0.2), 60, 200, 240);
    Lobe(g, "decn", Decn, kActions, 1, kChooseTime, Choose(0.4, 0.2), 240, 80, 200);
    // The sensory faculty keeps its memory of other creatures and its marks
    // of categories and decisions in these two; their states are written
    // directly, so they never update.
    Lobe(g, "forf", Forf, kRemembered + 1, 1, 0, {}, 100, 100, 200);
    Lobe(g, "comb", Comb, kCategories, kActions, 0, {}, 100, 200, 100);

    int id = 0;
    Tract(g, id++, "resp", kDrives, "driv", kDrives, true, kRewardTime, CopyToState3());
    Tract(g, id++, "driv", kDrives, "decn", kActions, false, kFeedTime, FeedAndLearn(), RandomWeight(0.3));
    Tract(g, id++, "driv", kDrives, "attn", kCategories, false, kFeedTime, FeedAndLearn(), RandomWeight(0.05));
    Tract(g, id++, "visn", kCategories, "attn", kCategories, true, kFeedTime, Sight());
    Tract(g, id++, "noun", kCategories, "attn", kCategories, true, kFeedTime, Pass(1.0));
    Tract(g, id++, "smel", kCategories, "attn", kCategories, true, kFeedTime, Pass(0.5));
    Tract(g, id++, "verb", kActions, "decn", kActions, true, kFeedTime, Pass(1.0));
}

// Inherited lessons, replayed while the creature dreams: what to do, and to
// what, when a drive is high. Each life stage queues them again for its
// first dream, and the most needed come twice.
constexpr int kInstinctStages = 3;

inline void WriteInstincts(GeneWriter& g, std::uint8_t stage) {
    auto instinct = [&](int drive, int category, int action, float reward) {
        bg::InstinctGene gene;
        gene.lobes[0] = Driv + 1;
        gene.neurons[0] = drive;
        if (category >= 0) {
            gene.lobes[1] = Attn + 1;  // read as the noun of that category
            gene.neurons[1] = category;
        }
        gene.actionScript = action;
        gene.drive = drive;
        gene.rewardByte = bodygenes::SignedAmountByte(reward);
        bodygenes::Instinct(g, gene, stage);
    };
    instinct(kHunger, kCategoryFood, kActEat, -0.8f);
    instinct(kHunger, kCategoryFood, kActEat, -0.8f);
    instinct(kHunger, kCategoryFood, kActApproach, -0.4f);
    instinct(kBored, kCategoryToy, kActPush, -0.5f);
    instinct(kBored, -1, kActLeft, -0.3f);
    instinct(kBored, -1, kActRight, -0.3f);
    instinct(kLonely, kCategoryCreature, kActApproach, -0.5f);
    instinct(kSleepy, -1, kActRest, -0.6f);
}

inline void WriteStimuli(GeneWriter& g) {
    using bodygenes::StimulusChemical;
    auto stim = [&](int number, int significance, int verb, std::vector<StimulusChemical> chemicals, int flags = 0) {
        bodygenes::Stimulus(g, {.number = number,
                                .significance = significance,
                                .verb = verb,
                                .flags = flags,
                                .chemicals = std::move(chemicals)});
    };
    const auto d = DriveChemical;
    stim(kStimPointerPat, 200, -1, {{d(kLonely), -0.2f}, {d(kBored), -0.3f}});
    stim(kStimCreaturePat, 150, -1, {{d(kLonely), -0.3f}});
    stim(kStimPointerSlap, 200, -1, {{d(kPain), 0.3f}, {d(kScared), 0.1f}});
    stim(kStimCreatureSlap, 150, -1, {{d(kPain), 0.2f}});
    stim(kStimBump, 60, -1, {{d(kPain), 0.05f}});
    stim(kStimPointerWord, 100, -1, {{d(kLonely), -0.1f}});
    stim(kStimCreatureWord, 100, -1, {{d(kLonely), -0.15f}});
    // Standing about and watching grow dull; walking is a change.
    stim(kStimStayed, 20, -1, {{d(kBored), 0.1f}});
    stim(kStimWatched, 20, -1, {{d(kBored), 0.1f}});
    stim(kStimWalked, 40, -1, {{d(kBored), -0.05f}, {d(kWeary), 0.02f}});
    stim(kStimRested, 40, -1, {{d(kWeary), -0.2f}});
    stim(kStimEatenFood, 200, kActEat, {{d(kHunger), -0.5f}, {kNutrient, 0.3f}});
    stim(kStimPlayedWithToy, 150, -1, {{d(kBored), -0.4f}});
    stim(kStimButton, 120, -1, {{d(kBored), -0.2f}});
}

// Half-lives: the energy, health and ageing chemicals keep; drives fade
// slowly; the rest fade fast.
inline std::vector<std::uint8_t> HalfLives() {
    std::vector<std::uint8_t> bytes(256, 32);
    for (int c : {kHealth, kEnergy, kSpentEnergy, kAgeing})
        bytes[c] = 255;
    for (int drive = 0; drive < kDrives; ++drive)
        bytes[DriveChemical(drive)] = 72;
    // Pain and fear pass within a minute or so.
    for (int drive : {kPain, kScared})
        bytes[DriveChemical(drive)] = 44;
    bytes[kNutrient] = 48;
    bytes[kRest] = 24;
    bytes[kInjury] = 64;
    return bytes;
}

// Locus numbers: organ 1 is the creature, tissue 0 its ageing triggers, 2
// reproduction (receptors 0 ovulate, 1 receptive; emitters 0 fertile, 1
// pregnant), 3 dying, 4 the sensorimotor loci (0 the constant, 1 asleep;
// receptor ids 0-7 the involuntary actions), 5 the drives.
constexpr int kCreatureOrgan = 1;
constexpr int kSomatic = 0, kReproductive = 2, kImmune = 3, kSensorimotor = 4, kDrivesTissue = 5;
constexpr int kConstantLocus = 0, kAsleepLocus = 1;
constexpr int kOvulateLocus = 0, kReceptiveLocus = 1;
constexpr int kFertileLocus = 0, kPregnantLocus = 1;

// Life stages: 0 baby, 1 child, 2 adolescent, 3 youth, 4 adult, 5 old, 6
// senile; the trigger of stage 6 ends the life.
constexpr int kStages = 7;
constexpr int kAdult = 4, kOld = 5, kSenile = 6;
// The level of the ageing chemical (in 255ths) above which trigger i moves
// a creature from stage i to stage i + 1. Youth comes quickly; adulthood
// and old age are the long stretches.
constexpr int kAgeThresholds[kStages] = {13, 38, 64, 89, 179, 230, 250};
// The ageing rate: the chemical grows by one 255th every this many clock
// ticks of the body organ (two creature updates, eight world ticks, each).
// At 11 a creature is an adult at about 6.6 minutes at 20 ticks a second,
// old at 13 and dies at about 18.5 minutes of age.
constexpr int kAgeingDivisor = 11;
// Involuntary action 5 runs the creature's script 69 ("Sleep").
constexpr int kFallAsleep = 5;
// Receptor flag: the output is the gain whenever the chemical is over the
// threshold.
constexpr int kDigital = 2;

inline int Level(double v) { return static_cast<int>(v * 255.0 + 0.5); }

// The seven age triggers, and fertility from the adult stage on: the ageing
// chemical is always present by then, so the receptors that switch on with
// the adult genes hold ovulation and receptiveness at their full level.
inline void WriteLifeCycle(chemgenes::ChemistryWriter& chem) {
    for (int stage = 0; stage < kStages; ++stage)
        chem.Receptor({.organ = kCreatureOrgan,
                       .tissue = kSomatic,
                       .id = stage,
                       .chemical = kAgeing,
                       .threshold = kAgeThresholds[stage],
                       .gain = 255,
                       .flags = kDigital});
    chem.AtStage(kAdult);
    for (int locus : {kOvulateLocus, kReceptiveLocus})
        chem.Receptor({.organ = kCreatureOrgan,
                       .tissue = kReproductive,
                       .id = locus,
                       .chemical = kAgeing,
                       .threshold = 0,
                       .gain = 255,
                       .flags = kDigital});
    chem.AtStage(0);
}

inline void WriteChemistry(GeneWriter& g, int ageingDivisor) {
    chemgenes::ChemistryWriter chem(g);
    chem.HalfLives(HalfLives());
    chem.Concentration(kHealth, 255).Concentration(kEnergy, 255);
    // The body organ: drives from their chemicals, ageing, dying, sleep.
    for (int drive = 0; drive < kDrives; ++drive)
        chem.Receptor({.organ = kCreatureOrgan,
                       .tissue = kDrivesTissue,
                       .id = drive,
                       .chemical = DriveChemical(drive),
                       .gain = 255});
    WriteLifeCycle(chem);
    chem.Receptor({.organ = kCreatureOrgan,
                   .tissue = kImmune,
                   .id = 0,
                   .chemical = kInjury,
                   .threshold = 250,
                   .gain = 255,
                   .flags = kDigital});
    chem.Receptor({.organ = kCreatureOrgan,
                   .tissue = kSensorimotor,
                   .id = kFallAsleep,
                   .chemical = DriveChemical(kSleepy),
                   .threshold = Level(0.85),
                   .gain = 10,
                   .flags = kDigital});
    // Needs that grow by themselves, and age.
    auto grow = [&](int chemical, int divisor, int gain) {
        chem.Emitter({.organ = kCreatureOrgan,
                      .tissue = kSensorimotor,
                      .id = kConstantLocus,
                      .chemical = chemical,
                      .divisor = divisor,
                      .gain = gain});
    };
    grow(DriveChemical(kHunger), 2, 3);
    grow(DriveChemical(kBored), 2, 3);
    grow(DriveChemical(kWeary), 4, 2);
    grow(DriveChemical(kSleepy), 4, 2);
    grow(DriveChemical(kLonely), 4, 2);
    grow(kAgeing, ageingDivisor, 1);
    // Asleep, rest builds up and takes sleepiness and weariness away.
    chem.Emitter({.organ = kCreatureOrgan,
                  .tissue = kSensorimotor,
                  .id = kAsleepLocus,
                  .chemical = kRest,
                  .divisor = 1,
                  .gain = 40});
    chem.Reaction({.reactant1 = kRest, .reactant2 = DriveChemical(kSleepy), .product1 = 0, .product2 = 0, .rate = 8});
    chem.Reaction({.reactant1 = kRest, .reactant2 = DriveChemical(kWeary), .product1 = 0, .product2 = 0, .rate = 8});
    // Spent energy turns back into energy.
    chem.Reaction({.reactant1 = kSpentEnergy, .product1 = kEnergy, .rate = 0});
    // A digestive organ turns what was eaten into energy and health.
    chem.Organ({.clockRate = 128, .repairDamageRate = 10, .lifeForce = 255, .clockStart = 0, .noEnergyDamage = 255});
    chem.Reaction({.reactant1 = kNutrient, .product1 = kEnergy, .productAmount2 = 1, .product2 = kHealth, .rate = 30});
}

// Drawn expressions: content when no need presses, sad when hungry or
// lonely, angry when hurt, scared, sleepy.
inline void WriteExpressions(GeneWriter& g) {
    using bodygenes::Expression;
    Expression(g, 1, 255, {{kHunger, -1.0f}, {kBored, -1.0f}, {kLonely, -1.0f}, {kPain, -1.0f}});
    Expression(g, 2, 255, {{kHunger, 1.0f}, {kLonely, 1.0f}});
    Expression(g, 3, 255, {{kPain, 1.0f}});
    Expression(g, 4, 255, {{kScared, 1.0f}});
    Expression(g, 5, 255, {{kSleepy, 1.0f}, {kWeary, 1.0f}});
}

// Poses: direction, head, body, first leg (thigh, shin, foot), second leg,
// first arm (upper, fore), second arm, tail (root, tip).
inline void WritePoses(GeneWriter& g) {
    // Reach poses 4 h + v: h how far IT is (0 near, 2 far), v how high (0 at
    // the feet, 3 high): turn to IT, look at it, stretch the second arm.
    for (int h = 0; h < 3; ++h)
        for (int v = 0; v < 4; ++v) {
            const char arm = static_cast<char>('0' + (v < 3 ? v + 1 : 3));
            std::string pose = "??X";
            pose += h == 0 ? "111" : "221";
            pose += h == 0 ? "111" : "111";
            pose += "01";
            pose += arm;
            pose += arm;
            pose += "XX";
            bodygenes::Pose(g, 4 * h + v, pose);
        }
    // Standing.
    bodygenes::Pose(g, 12, "X12111111011100");
    // Walking: the front foot forward and planted, the back foot behind.
    // Gait 0 walks towards IT (or straight on when the creature acts
    // without IT), gait 1 away from it.
    bodygenes::Pose(g, 13, "?X2223110201211");
    bodygenes::Pose(g, 14, "?X2110223021021");
    bodygenes::Pose(g, 15, "!X2223110201211");
    bodygenes::Pose(g, 16, "!X2110223021021");
    bodygenes::Gait(g, 0, {13, 14});
    bodygenes::Gait(g, 1, {15, 16});
    // The old walk slower: each step is held for a while.
    const auto slowGait = [&](int gait, std::vector<std::uint8_t> poses) {
        poses.resize(bodygenes::kGaitPoses, 0);
        poses.insert(poses.begin(), static_cast<std::uint8_t>(gait));
        g.Gene(bodygenes::BodyGene(bodygenes::kGaitSubtype, kOld), poses);
    };
    slowGait(0, {13, 13, 13, 14, 14, 14});
    slowGait(1, {15, 15, 15, 16, 16, 16});
}

struct Tint {
    int red = 128, green = 128, blue = 128;
};

// A whole genome of genus 0 (creature genus 1); a smaller ageing divisor
// makes the same life run faster.
inline GeneWriter MakeGenome(const Tint& tint, int ageingDivisor = kAgeingDivisor) {
    GeneWriter g;
    g.Genus(0);
    for (int region = 0; region <= 5; ++region)
        bodygenes::Appearance(g, region, 0, 0);
    bodygenes::Pigment(g, 0, tint.red);
    bodygenes::Pigment(g, 1, tint.green);
    bodygenes::Pigment(g, 2, tint.blue);
    WritePoses(g);
    WriteExpressions(g);
    WriteStimuli(g);
    WriteBrain(g);
    for (int stage = 0; stage < kInstinctStages; ++stage)
        WriteInstincts(g, static_cast<std::uint8_t>(stage));
    WriteChemistry(g, ageingDivisor);
    return g;
}

struct GenomeFile {
    std::string name;  // in the Genetics folder
    Tint tint;
};

// The demo's two genome files; the eggs load them by these names.
inline std::vector<GenomeFile> GenomeFiles() {
    return {{"demo_amber.gen", {170, 130, 100}}, {"demo_slate.gen", {105, 125, 165}}};
}

}  // namespace demo_content::genome
