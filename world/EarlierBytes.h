#pragma once
// Files the world had and wrote over since the state on disk was saved (a
// creature import brings in a genome or photograph the world already
// held): what each held before is kept in the Basement, so that a load of
// that saved state, which knows nothing of the write, puts those bytes back.
// A load of a later state drops them. The journal and the copies live in the
// Basement folder beside its own journal, under names no moved file takes
// (moved files keep their game names, which end in their extensions).
#include <string>
#include <vector>

#include "common/FilePath.h"
#include "common/SystemTime.h"

class EarlierBytes {
public:
    static constexpr char kJournal[] = "ClimbingOutOfTheBasement.earlier";

    // Keeps bytes as what file held in the state saved at savedAt, and
    // rewrites the journal. False when they could not be kept.
    bool Keep(const std::string& basement, const FilePath& file, const std::string& bytes, const SYSTEMTIME& savedAt);
    // At a load of the state saved at loadedAt: each file kept for that
    // state gets its earliest kept bytes back; then every copy and the
    // journal go, and nothing is kept any more.
    void PutBack(const std::string& basement, const SYSTEMTIME& loadedAt);

private:
    struct Entry {
        SYSTEMTIME savedAt;
        FilePath file;
        std::string copy;  // its name in the Basement
    };
    bool WriteJournal(const std::string& basement) const;

    std::vector<Entry> m_entries;
};
