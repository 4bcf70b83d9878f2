#include "common/FolderNames.h"

#include <algorithm>

#include "common/AsciiCase.h"
#include "platform/FolderWatch.h"
#include "platform/PathStatus.h"

FolderNames::FolderNames(const std::vector<std::string>& listed) {
    for (const std::string& name : listed)
        if (name != "." && name != "..")
            Add(name);
}

void FolderNames::Add(const std::string& name) { m_variants[LowerCaseAscii(name)].insert(name); }

void FolderNames::Remove(const std::string& name) {
    const auto found = m_variants.find(LowerCaseAscii(name));
    if (found == m_variants.end())
        return;
    found->second.erase(name);
    if (found->second.empty())
        m_variants.erase(found);
}

const std::string* FolderNames::FirstVariant(const std::string& lower) const {
    const auto found = m_variants.find(lower);
    return found == m_variants.end() ? nullptr : &*found->second.begin();
}

namespace {

// The folders looked up lately, the most recently used first: reading a
// folder costs far more than a status call.
class KeptFolders {
public:
    std::shared_ptr<const FolderNames> Get(const std::string& folder, const platform::FolderStamp& stamp,
                                           const FolderReader& read) {
        TakeChanges();
        auto kept = std::find_if(m_kept.begin(), m_kept.end(), [&folder](const Kept& k) { return k.folder == folder; });
        if (kept != m_kept.end()) {
            if (StillTrue(*kept, stamp)) {
                std::rotate(m_kept.begin(), kept, kept + 1);
                return m_kept.front().names;
            }
            Drop(kept);
        }
        // Watched before it is read: a change made while it is read is
        // reported after, and applying it again does no harm.
        int watch = m_watch.Works() ? m_watch.Watch(folder) : -1;
        // Under another path the same folder has the same watch; its names
        // are kept once, and this path goes by the folder's times.
        if (watch >= 0 &&
            std::any_of(m_kept.begin(), m_kept.end(), [watch](const Kept& k) { return k.watch == watch; }))
            watch = -1;
        std::vector<std::string> listed;
        if (!read(folder, listed)) {
            m_watch.Unwatch(watch);
            return nullptr;
        }
        auto names = std::make_shared<FolderNames>(listed);
        if (watch < 0 && !stamp.settled)
            return names;
        if (m_kept.size() == kMostKept)
            Drop(m_kept.end() - 1);
        m_kept.insert(m_kept.begin(), Kept{folder, stamp, watch, names});
        TakeChanges();
        return names;
    }

private:
    static constexpr std::size_t kMostKept = 8;
    struct Kept {
        std::string folder;
        platform::FolderStamp stamp;
        int watch;  // -1: unwatched, true while the stamp stays
        std::shared_ptr<FolderNames> names;
    };

    static bool StillTrue(const Kept& kept, const platform::FolderStamp& stamp) {
        // A watch follows the folder, not its path: the path must still
        // name the same folder.
        if (kept.watch >= 0)
            return kept.stamp.device == stamp.device && kept.stamp.inode == stamp.inode;
        return kept.stamp.SameFolderState(stamp);
    }

    void Drop(std::vector<Kept>::iterator kept) {
        m_watch.Unwatch(kept->watch);
        m_kept.erase(kept);
    }

    // Brings the watched folders' names up to date.
    void TakeChanges() {
        if (!m_watch.Works())
            return;
        m_changes.clear();
        if (!m_watch.Collect(m_changes)) {
            // Some word was lost: every watched folder is read again.
            for (const Kept& kept : m_kept)
                m_watch.Unwatch(kept.watch);
            std::erase_if(m_kept, [](const Kept& kept) { return kept.watch >= 0; });
            return;
        }
        for (const platform::FolderWatch::Change& change : m_changes) {
            auto kept = std::find_if(m_kept.begin(), m_kept.end(),
                                     [&change](const Kept& k) { return k.watch == change.watch; });
            if (kept == m_kept.end())
                continue;
            // Whoever holds the names keeps them as they were when taken (a
            // listing scope answers as the folders were when it began).
            if (kept->names.use_count() > 1)
                kept->names = std::make_shared<FolderNames>(*kept->names);
            switch (change.kind) {
            case platform::FolderWatch::Change::kAdded: kept->names->Add(change.name); break;
            case platform::FolderWatch::Change::kRemoved: kept->names->Remove(change.name); break;
            case platform::FolderWatch::Change::kEnded: Drop(kept); break;
            }
        }
    }

    platform::FolderWatch m_watch;
    std::vector<Kept> m_kept;
    std::vector<platform::FolderWatch::Change> m_changes;
};

thread_local KeptFolders keptFolders;

}  // namespace

std::shared_ptr<const FolderNames> KeptFolderNames(const std::string& folder, const platform::FolderStamp& stamp,
                                                   const FolderReader& read) {
    return keptFolders.Get(folder, stamp, read);
}
