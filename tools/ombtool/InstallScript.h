#pragma once
// An install script file cut into the pieces the installer compiles: its
// event scripts ("scrp F G S E" ... "endm") and its install parts, read
// line by line by the installer's rules (a "*" line is a comment, "iscr" is
// passed over, "rscr" ends what is read). Each piece keeps where its text
// came from in the file, so that positions in it can be told as the
// author's file offsets.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace ombtool {

struct InstallPiece {
    bool isEventScript = false;
    std::array<int, 4> classifier{};  // family, genus, species, event
    std::string text;                 // the lines joined as the installer joins them

    // Where each line of text came from.
    struct Line {
        std::size_t textOffset;
        std::size_t fileOffset;
        std::size_t length;
    };
    std::vector<Line> lines;

    // The file offset of a position in text (the blank after a line is its
    // line end).
    std::size_t FileOffset(std::size_t textPosition) const;
};

// True when a line of the file begins (after white space) with scrp, iscr,
// rscr or endm: the file is meant for the installer, not a plain script.
bool IsInstallScript(const std::string& file);

std::vector<InstallPiece> SplitInstallScript(const std::string& file);

}  // namespace ombtool
