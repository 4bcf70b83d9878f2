/*
 * Turns plain descriptions of brain genes into byte strings of fixed length. The caller fills a
 * gene struct and passes it to the matching body function, which appends each field in file order
 * to a new vector through the small Put helpers. Fields carry no names or lengths, so their order
 * and width are the format. Values are not range-checked: each keeps only the low 8 or 16 bits
 * that fit.
 */
#pragma once
// Bodies of the brain's genes (lobes, tracts, instincts) for tests, tools,
// benchmarks and the demo's genomes; a genome file wraps them in gene headers.
#include <cstdint>
#include <string>
#include <vector>

namespace braingenes {

using Bytes = std::vector<unsigned char>;

struct RuleLine {
    int opcode = 0;
    int operandType = 0;
    int operand = 0;
};
// Up to 16 lines; the rest are 0 (stop).
using Rule = std::vector<RuleLine>;

struct LobeGene {
    std::string token = "lobe";
    int updateTime = 1;
    int x = 0, y = 0;
    int width = 1, height = 1;
    int red = 0, green = 0, blue = 0;
    int tissue = 0;
    bool initEveryTick = false;
    Rule init;
    Rule update;
};

struct TractGene {
    int updateTime = 1;
    std::string source = "srce";
    int sourceLower = 0, sourceUpper = 0, sourceCount = 1;
    std::string destination = "dest";
    int destinationLower = 0, destinationUpper = 0, destinationCount = 1;
    bool migrates = false;
    bool randomCounts = false;
    int sourceState = 0, destinationState = 0;
    bool initEveryTick = false;
    Rule init;
    Rule update;
};

struct InstinctGene {
    int lobes[3] = {0, 0, 0};  // tissue id + 1, 0 for none
    int neurons[3] = {0, 0, 0};
    int actionScript = 0;
    int drive = 0;
    // Already in byte form, not -1 to 1: 124 is what bodygenes::SignedAmountByte gives for 0.
    int rewardByte = 124;
};

// High byte first: 300 is written as 1, 44.
inline void Put16(Bytes& out, int value) {
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
    out.push_back(static_cast<unsigned char>(value & 0xFF));
}

// Takes exactly four bytes, padding a short token with 0 and cutting a long one, so that the
// fields after it keep their places.
inline void PutToken(Bytes& out, const std::string& token) {
    for (size_t i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(i < token.size() ? token[i] : 0));
}

// Always 48 bytes, 16 lines of three; lines past the sixteenth are dropped.
inline void PutRule(Bytes& out, const Rule& rule) {
    for (size_t i = 0; i < 16; ++i) {
        const RuleLine line = i < rule.size() ? rule[i] : RuleLine{};
        out.push_back(static_cast<unsigned char>(line.opcode));
        out.push_back(static_cast<unsigned char>(line.operandType));
        out.push_back(static_cast<unsigned char>(line.operand));
    }
}

// 121 bytes.
inline Bytes LobeBody(const LobeGene& gene) {
    Bytes out;
    PutToken(out, gene.token);
    Put16(out, gene.updateTime);
    Put16(out, gene.x);
    Put16(out, gene.y);
    // The literal 0 fills a byte between blue and tissue that no field sets.
    for (int value : {gene.width, gene.height, gene.red, gene.green, gene.blue, 0, gene.tissue})
        out.push_back(static_cast<unsigned char>(value));
    out.push_back(gene.initEveryTick ? 1 : 0);
    out.insert(out.end(), 7, 0);
    PutRule(out, gene.init);
    PutRule(out, gene.update);
    return out;
}

// 128 bytes.
inline Bytes TractBody(const TractGene& gene) {
    Bytes out;
    Put16(out, gene.updateTime);
    PutToken(out, gene.source);
    Put16(out, gene.sourceLower);
    Put16(out, gene.sourceUpper);
    Put16(out, gene.sourceCount);
    PutToken(out, gene.destination);
    Put16(out, gene.destinationLower);
    Put16(out, gene.destinationUpper);
    Put16(out, gene.destinationCount);
    for (int value : {gene.migrates ? 1 : 0, gene.randomCounts ? 1 : 0, gene.sourceState, gene.destinationState,
                      gene.initEveryTick ? 1 : 0, 0})
        out.push_back(static_cast<unsigned char>(value));
    // These four zeros bring the part before the rules to 32 bytes; two rules of 48 make up the
    // 128.
    out.insert(out.end(), 4, 0);
    PutRule(out, gene.init);
    PutRule(out, gene.update);
    return out;
}

// 9 bytes.
inline Bytes InstinctBody(const InstinctGene& gene) {
    Bytes out;
    // Lobes and neurons alternate in the bytes, pair by pair, though the struct holds them as
    // separate arrays.
    for (int i = 0; i < 3; ++i) {
        out.push_back(static_cast<unsigned char>(gene.lobes[i]));
        out.push_back(static_cast<unsigned char>(gene.neurons[i]));
    }
    for (int value : {gene.actionScript, gene.drive, gene.rewardByte})
        out.push_back(static_cast<unsigned char>(value));
    return out;
}

}  // namespace braingenes
