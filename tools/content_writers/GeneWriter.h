#pragma once
// Builds genome files: "dna3", genes with their 8-byte headers and bodies,
// then "gend". Every test that needs a genome makes it here, and so does the
// demo's content generator.
//
//   GeneWriter g;
//   g.Genus(0, "mum", "dad")
//    .Gene({.type = 0, .subtype = 0, .id = 1}, {1, 2, 3})
//    .Gene({.type = 3, .switchOn = 5, .flags = GeneFlagMutable}, lobeBody);
//   std::string file = g.File();            // with "gend"
//   std::string cut = g.File(false);        // without it
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

struct GeneHeader {
    std::uint8_t type = 0;
    std::uint8_t subtype = 0;
    std::uint8_t id = 0;
    std::uint8_t generation = 0;
    std::uint8_t switchOn = 0;
    std::uint8_t flags = 0;
    std::uint8_t mutability = 128;
    std::uint8_t variant = 0;
};

class GeneWriter {
public:
    // Type and subtype of the genus gene, which every genome begins with.
    static constexpr std::uint8_t kGenusType = 2;
    static constexpr std::uint8_t kGenusSubtype = 1;
    static constexpr std::size_t kParentMonikerSize = 32;

    GeneWriter& Gene(const GeneHeader& h, const std::vector<std::uint8_t>& body = {}) {
        m_genes += "gene";
        for (std::uint8_t b : {h.type, h.subtype, h.id, h.generation, h.switchOn, h.flags, h.mutability, h.variant})
            m_genes += static_cast<char>(b);
        m_genes.append(body.begin(), body.end());
        return *this;
    }
    GeneWriter& Gene(const GeneHeader& h, std::initializer_list<std::uint8_t> body) {
        return Gene(h, std::vector<std::uint8_t>(body));
    }
    // The genus gene: genus byte and both parent monikers, zero-padded to 32
    // bytes each (65 body bytes).
    GeneWriter& Genus(std::uint8_t genus, const std::string& mum = "", const std::string& dad = "",
                      GeneHeader h = {.type = kGenusType, .subtype = kGenusSubtype}) {
        std::vector<std::uint8_t> body{genus};
        for (const std::string* name : {&mum, &dad}) {
            for (std::size_t i = 0; i < kParentMonikerSize; ++i)
                body.push_back(i < name->size() ? static_cast<std::uint8_t>((*name)[i]) : 0);
        }
        return Gene(h, body);
    }
    // Bytes as they are (a cut header, text that spells a marker, ...).
    GeneWriter& Raw(const std::string& bytes) {
        m_genes += bytes;
        return *this;
    }

    // The genes alone, as Genome holds them without "gend".
    const std::string& Genes() const { return m_genes; }
    // The whole file.
    std::string File(bool withEnd = true) const { return "dna3" + m_genes + (withEnd ? "gend" : ""); }
    // File offset of the next gene's marker.
    std::size_t NextOffset() const { return 4 + m_genes.size(); }

    void WriteTo(const std::filesystem::path& path, bool withEnd = true) const {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << File(withEnd);
    }

private:
    std::string m_genes;
};
