#pragma once
// The libFuzzer dictionary of the script fuzz target: every command and
// function name of the language dictionary (two-word commands whole and by
// their second word), with one of each numbered variable family. Kept in
// tests/fixtures/fuzz/script.dict; a test fails when the file is stale.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/AsciiCase.h"
#include "skiv/SKIVDescription.h"

namespace script_fuzz {

inline std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), LowerAscii);
    return text;
}

// A libFuzzer dictionary value: quotes and backslashes escaped.
inline std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// The entries for libFuzzer, one quoted name a line, sorted. The
// language dictionary must be registered.
inline std::string MakeDictionary() {
    std::vector<OpSpec> records;
    SKIVDescription::CollectAllRecords(records);
    std::set<std::string> names{"va00", "ov00", "mv00"};
    for (const OpSpec& record : records) {
        const std::string name = Lower(record.GetName());
        if (name.size() == 4 && name.compare(2, 2, "xx") == 0)
            continue;  // the numbered families, given above
        names.insert(name);
        names.insert(Lower(record.GetFullName()));
    }
    std::string text = "# Generated from the language dictionary: the names of its commands and functions.\n";
    for (const std::string& name : names)
        text += Quoted(name) + "\n";
    return text;
}

}  // namespace script_fuzz
