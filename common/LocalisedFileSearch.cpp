#include "common/LocalisedFileSearch.h"

#include "common/FileFunctions.h"

#include <algorithm>
#include <map>

namespace {

bool IsSearchSeparator(char c) { return c == '/' || c == ':' || c == '\\'; }

std::size_t AfterLastSeparator(const std::string& path) {
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsSearchSeparator(path[i - 1]))
            return i;
    return 0;
}

}  // namespace

LocalisedFileSearch::FileRecord LocalisedFileSearch::SplitPath(const std::string& path) {
    FileRecord record;
    const std::size_t nameStart = AfterLastSeparator(path);
    record.directory = path.substr(0, nameStart);
    record.name = path.substr(nameStart);
    const std::size_t dot = record.name.find('.');
    const std::string stem = record.name.substr(0, dot);
    if (dot != std::string::npos)
        record.extension = record.name.substr(dot);
    const std::size_t dash = stem.find('-');
    record.base = stem.substr(0, dash);
    if (dash != std::string::npos) {
        const std::string rest = stem.substr(dash + 1);
        const std::size_t dash2 = rest.find('-');
        record.language = rest.substr(0, dash2);
        if (dash2 != std::string::npos)
            record.sublanguage = rest.substr(dash2 + 1);
    }
    return record;
}

bool LocalisedFileSearch::ListFiles(const std::string& directory, std::vector<FileRecord>& records,
                                    const std::string& pattern) {
    // The pattern may carry a folder of its own in front of its wildcard part.
    const std::string full = directory + pattern;
    const std::size_t nameStart = AfterLastSeparator(full);
    const std::string listed = full.substr(0, nameStart);
    const std::string wildcard = full.substr(nameStart);

    // The common listing: sorted by name byte-wise; names matching the
    // pattern exactly, or when there are none, those matching it ignoring case.
    std::vector<DirectoryEntry> entries;
    if (!ListMatchingEntries(listed, wildcard, entries))
        return false;
    bool any = false;
    for (const auto& entry : entries) {
        if (entry.isDirectory)
            continue;
        records.push_back(SplitPath(listed + entry.name));
        any = true;
    }
    return any;
}

namespace {

// The variant to take of one file's variants (records of one directory,
// base and extension, in listing order) for the language: the exact
// language and sublanguage, the language alone, no language, "EN", any "EN"
// variant, else the first. Null when there are none.
const LocalisedFileSearch::FileRecord* ChooseVariant(
    const std::vector<const LocalisedFileSearch::FileRecord*>& variants, const std::string& language) {
    using FileRecord = LocalisedFileSearch::FileRecord;
    const std::size_t dash = language.find('-');
    const std::string wantedLanguage = language.substr(0, dash);
    const std::string wantedSublanguage = dash == std::string::npos ? std::string() : language.substr(dash + 1);
    const std::vector<bool (*)(const FileRecord&, const std::string&, const std::string&)> passes = {
        [](const FileRecord& r, const std::string& l, const std::string& s) {
            return r.language == l && r.sublanguage == s;
        },
        [](const FileRecord& r, const std::string& l, const std::string&) {
            return r.language == l && r.sublanguage.empty();
        },
        [](const FileRecord& r, const std::string&, const std::string&) {
            return r.language.empty() && r.sublanguage.empty();
        },
        [](const FileRecord& r, const std::string&, const std::string&) {
            return r.language == "EN" && r.sublanguage.empty();
        },
        [](const FileRecord& r, const std::string&, const std::string&) { return r.language == "EN"; },
        [](const FileRecord&, const std::string&, const std::string&) { return true; },
    };
    for (auto pass : passes) {
        for (const FileRecord* record : variants) {
            if (pass(*record, wantedLanguage, wantedSublanguage))
                return record;
        }
    }
    return nullptr;
}

}  // namespace

bool LocalisedFileSearch::FindFiles(std::string directory, const std::string& language, std::vector<std::string>& names,
                                    const std::string& pattern) {
    if (!directory.empty() && !IsSearchSeparator(directory.back()))
        directory += '/';
    std::vector<FileRecord> records;
    if (!ListFiles(directory, records, pattern))
        return false;

    // The variants of each file, files in the order of their first variant.
    std::vector<std::vector<const FileRecord*>> files;
    std::map<std::string, std::size_t> fileIndex;
    for (const auto& record : records) {
        const auto [at, added] = fileIndex.try_emplace(record.directory + record.base + record.extension, files.size());
        if (added)
            files.emplace_back();
        files[at->second].push_back(&record);
    }
    for (const auto& variants : files) {
        const FileRecord* chosen = ChooseVariant(variants, language);
        // The listed name itself, so a name with an empty language part
        // ("foo-.catalogue") still leads to the file that exists.
        names.push_back(chosen->directory + chosen->name);
    }
    return true;
}

bool LocalisedFileSearch::ResolveVariant(std::string& path, const std::string& language, const std::string& pattern) {
    const FileRecord wanted = SplitPath(path);
    std::vector<FileRecord> records;
    if (!ListFiles(wanted.directory, records, pattern))
        return false;
    std::vector<const FileRecord*> variants;
    for (const auto& record : records) {
        if (record.directory == wanted.directory && record.base == wanted.base && record.extension == wanted.extension)
            variants.push_back(&record);
    }
    const FileRecord* chosen = ChooseVariant(variants, language);
    if (!chosen)
        return false;
    path = chosen->directory + chosen->name;
    return true;
}
