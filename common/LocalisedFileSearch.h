#pragma once
// Finds, for each base name among the matching files of a directory, the file
// in the variant that best suits the user's language. Variants are told apart
// by "-language" and "-language-sublanguage" between the base and the
// extension (foo-de.catalogue, foo-en-gb.catalogue), "EN" being the fallback.
// All comparisons of the name parts are exact: letter case matters.
#include <string>
#include <vector>

class LocalisedFileSearch {
public:
    // The parts of a file name (see SplitPath).
    struct FileRecord {
        std::string directory;    // up to and including the last "/", ":" or "\"
        std::string base;         // before the extension, up to the first "-"
        std::string language;     // after the first "-", up to the next "-"
        std::string sublanguage;  // after the second "-"
        std::string extension;    // from the first "." of the name, "." included
        std::string name;         // the file name as listed (after the directory)
    };

    static FileRecord SplitPath(const std::string& path);

    // Appends the full path of one file per base name among the files of
    // directory matching pattern, each in the variant chosen for language.
    // False when the directory cannot be listed, nothing matches, or a name
    // cannot be resolved.
    static bool FindFiles(std::string directory, const std::string& language, std::vector<std::string>& names,
                          const std::string& pattern);

    // Appends the parts of every file (not folder) matching directory +
    // pattern, in listing order (by name, byte-wise). False when the listing
    // fails or nothing matches.
    static bool ListFiles(const std::string& directory, std::vector<FileRecord>& records, const std::string& pattern);

    // Replaces path (directory, base and extension, no language) by the path
    // of the best variant present in its directory.
    static bool ResolveVariant(std::string& path, const std::string& language, const std::string& pattern);
};
