#pragma once
// Made-up creature body content for tests, benchmarks and the request tests:
// the 17 part sprite files, their attachment files, overlay files and
// genomes with body genes. Every number is chosen so that positions can be
// worked out by hand:
//
//   body joints (every frame): neck (15, 2), first hip (10, 18), second hip
//   (20, 21), first shoulder (8, 6), second shoulder (22, 6), tail (28, 15);
//   thigh and shin (3, 0)-(3, 8); a foot hangs at (12, 0) and reaches
//   (0, 5) facing the viewer or away, while facing right or left its pose
//   digit d puts its toe 6 d - 6 pixels forward, and digit 3 one pixel
//   lower: a leg reaches (0, 21) in the default pose;
//   genus 1 has a body file of its own whose hips are level (10, 18) and
//   (20, 18), for walking; its other parts are genus 0's.
//   upper arm and forearm (2, 0)-(2, 7): an arm reaches (0, 14);
//   tail root and tip (0, 2)-(6, 2): the tail reaches (12, 0);
//   head (20 x 24): neck (10, 22), mouth (10, 7 + frame) so that the mouth
//   tells the head's frame (frame 9, the default pose's: (10, 16)), parts 14,
//   15 and 16 at (2, 6), (18, 6), (10, 0); parts 14-16 hang at (1, 1).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GeneWriter.h"
#include "SpriteWriter.h"
#include "tools/content_writers/BodyGenes.h"

namespace creature_body_files {

constexpr int kPartCount = 17;
// The head's mouth lies this far down its image in frame 0, one pixel lower
// for each frame after.
constexpr int kMouthTop = 7;

struct PartShape {
    int width;
    int height;
    int images;
};

// Image sizes and counts of each part's sprite file.
inline PartShape ShapeOf(int part) {
    switch (part) {
    case 0: return {20, 24, 192};
    case 1: return {30, 20, 64};
    case 2:
    case 3:
    case 5:
    case 6: return {6, 10, 16};
    case 4:
    case 7: return {8, 6, 16};
    case 8:
    case 9:
    case 10:
    case 11: return {4, 8, 16};
    case 12:
    case 13: return {8, 4, 16};
    case 14:
    case 15: return {6, 6, 64};
    default: return {12, 6, 48};
    }
}

// The colour of a part's images: distinct per part and never transparent.
inline std::uint16_t ColourOf(int part) { return static_cast<std::uint16_t>(0x1084 + part * 0x0841); }

// A token name: part letter, genus-sex digit, age digit, variant letter.
inline std::string Token(int part, int genusSexDigit = 0, int age = 0, int variant = 0) {
    return std::string{static_cast<char>('A' + part), static_cast<char>('0' + genusSexDigit),
                       static_cast<char>('0' + age), static_cast<char>('a' + variant)};
}

inline std::string PartSprite(int part, int imageCount = -1) {
    const PartShape shape = ShapeOf(part);
    std::vector<sprite_writer::Image> images(static_cast<std::size_t>(imageCount < 0 ? shape.images : imageCount),
                                             sprite_writer::Filled(shape.width, shape.height, ColourOf(part)));
    return sprite_writer::MakeC16(1, images);
}

// Sixteen rows of the same numbers.
inline std::string Rows(const std::vector<int>& row, int count = 16) {
    std::string text;
    for (int frame = 0; frame < count; ++frame) {
        for (std::size_t i = 0; i < row.size(); ++i)
            text += (i ? " " : "") + std::to_string(row[i]);
        text += "\n";
    }
    return text;
}

inline std::string PartAttachments(int part) {
    switch (part) {
    case 0: {
        std::string text;
        for (int frame = 0; frame < 16; ++frame)
            text += Rows({10, 22, 10, kMouthTop + frame, 2, 6, 18, 6, 10, 0}, 1);
        return text;
    }
    case 1: return Rows({15, 2, 10, 18, 20, 21, 8, 6, 22, 6, 28, 15});
    case 2:
    case 3:
    case 5:
    case 6: return Rows({3, 0, 3, 8});
    case 4:
    case 7: {
        std::string text;
        for (int d = 0; d < 4; ++d)
            text += Rows({12, 0, 6 + 6 * d, d == 3 ? 6 : 5}, 1);
        for (int d = 0; d < 4; ++d)
            text += Rows({12, 0, 18 - 6 * d, d == 3 ? 6 : 5}, 1);
        return text + Rows({12, 0, 12, 5}, 8);
    }
    case 8:
    case 9:
    case 10:
    case 11: return Rows({2, 0, 2, 7});
    case 12:
    case 13: return Rows({0, 2, 6, 2});
    default: return Rows({1, 1, 0, 0});
    }
}

// Five clothing sets of 16 small images each.
inline std::string OverlaySprite() {
    std::vector<sprite_writer::Image> images;
    for (int i = 0; i < 80; ++i)
        images.push_back(sprite_writer::Filled(4, 4, static_cast<std::uint16_t>(0x7000 + i)));
    return sprite_writer::MakeC16(1, images);
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The files of a male genus-0 body of age 0, variant 0 ("A00a".."Q00a"),
// with overlays for the head, the body and the first leg's shin. Parts
// listed in skip get no sprite file.
inline void WriteBody(const std::filesystem::path& images, const std::filesystem::path& bodyData,
                      const std::filesystem::path& overlays, const std::vector<int>& skip = {}) {
    for (int part = 0; part < kPartCount; ++part) {
        bool skipped = false;
        for (int s : skip)
            skipped = skipped || s == part;
        if (!skipped)
            WriteFile(images / (Token(part) + ".C16"), PartSprite(part));
        WriteFile(bodyData / (Token(part) + ".ATT"), PartAttachments(part));
    }
    for (int part : {0, 1, 3})
        WriteFile(overlays / ("over_" + Token(part) + ".c16"), OverlaySprite());
    WriteFile(bodyData / (Token(1, 1) + ".ATT"), Rows({15, 2, 10, 18, 20, 18, 8, 6, 22, 6, 28, 15}));
}

// Creature body genes, from the shared gene writers.
using bodygenes::Appearance;
using bodygenes::BodyGene;
using bodygenes::Gait;
using bodygenes::Pigment;
using bodygenes::PigmentBleed;
using bodygenes::Pose;

// Walking poses: one foot forward and down, the other back, swapping over
// between poses 13 and 14; the direction is left as it is.
constexpr const char* kStepPose13 = "XXX113110XXXXXX";
constexpr const char* kStepPose14 = "XXX110113XXXXXX";

// A genome of the genus with the two walking poses, gait 0 walking through
// them, and a red pigment.
inline GeneWriter WalkingGenome(int genus = 0) {
    GeneWriter g;
    g.Genus(static_cast<std::uint8_t>(genus), "mum", "dad");
    Pose(g, 13, kStepPose13);
    Pose(g, 14, kStepPose14);
    Gait(g, 0, {13, 14});
    Pigment(g, 0, 200);
    return g;
}

}  // namespace creature_body_files
