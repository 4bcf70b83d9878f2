#pragma once
// The catalogue texts the machine and handler tests read, carried by the
// tests so that they do not hang on the demo game's wording. Each text names
// its tag and index; texts that are formats take the arguments the engine
// gives with them.
#include <map>
#include <sstream>
#include <string>

#include "common/Catalogue.h"

namespace machine_test {

// Entries of each tag: as many as the engine's indices reach.
inline constexpr int kRunErrorTexts = 118;
inline constexpr int kCompilerTexts = 22;
inline constexpr int kRequestTexts = 7;

// The conversions of the texts that are formats, by index.
inline const std::map<int, std::string> kRunErrorFormats = {
    {13, "%d %d %d %d"}, {14, "%d %d %d %d"}, {20, "%d"},     {23, "%d"},        {24, "%f %f"},
    {25, "%f %f"},       {104, "%s"},         {105, "%d %d"}, {106, "%d %d %d"}, {107, "%d %d"},
    {108, "%d"},         {109, "%s %d %d"},   {114, "%f %f"}, {115, "%d"},       {116, "%s"}};
inline const std::map<int, std::string> kCompilerFormats = {{10, "%s (at \\\"%s\\\")"}, {11, "%s"}};
inline const std::map<int, std::string> kRequestFormats = {{4, "%s"}};

// One tag of count texts "TAG INDEX", with the format after it where there is one.
inline std::string TagTexts(const std::string& tag, int count, const std::map<int, std::string>& formats) {
    std::string text = "TAG \"" + tag + "\"\n";
    for (int i = 0; i < count; ++i) {
        const auto format = formats.find(i);
        text += "\"" + tag + " " + std::to_string(i) + (format == formats.end() ? "" : " " + format->second) + "\"\n";
    }
    return text;
}

// Replaces the catalogue's texts with the tests' own.
inline void ReadMachineTestTexts() {
    theCatalogue().Clear();
    std::istringstream texts(
        TagTexts("skiv", kRunErrorTexts, kRunErrorFormats) + TagTexts("orderiser", kCompilerTexts, kCompilerFormats) +
        TagTexts("script_error", kRequestTexts, kRequestFormats) + TagTexts("skiv_user_abort_frozen_script", 1, {}));
    theCatalogue().ReadStream(texts, "machine-test.catalogue");
}

}  // namespace machine_test
