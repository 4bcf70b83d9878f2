#pragma once
// The one way the subcommands open the files they are given: a missing file
// is called missing, an empty one empty, and a file of another kind than
// the subcommand reads is named as what it is, before any reader sees it.
#include <string>

#include "common/BasicException.h"

namespace ombtool {

enum class FileKind { Script, Request, Genome, Pray, Archive, Music, Sprite, Wave, Png, Unknown };

// A file refused before it was read; the text names the file and why.
class InputFileError : public BasicException {
public:
    using BasicException::BasicException;
};

// "genome file", "music file", ...
const char* KindName(FileKind kind);
// "a genome file", "an archive file", ...
std::string WithArticle(FileKind kind);

// What the bytes of the file at path are, by their first bytes (and for
// sprites the name's suffix); Unknown when nothing says.
FileKind KindOf(const std::string& path, const std::string& bytes);

// The whole file, or InputFileError when it is missing, a folder, empty,
// unreadable, of another kind than expected, or (for a script) not text.
std::string ReadInputFile(const std::string& path, FileKind expected);

}  // namespace ombtool
