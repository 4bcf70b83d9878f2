#pragma once
// The names in a folder, each under its form in lower case, for lookups
// that ignore letter case; and the names of the folders looked up lately,
// kept on each thread. A kept folder is watched, so its names are kept up
// with the files made, removed and renamed in it (by this program or any
// other) without reading the folder again; where it cannot be watched, it is
// read again whenever its times show that a name may have come or gone.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {
struct FolderStamp;
}

class FolderNames {
public:
    FolderNames() = default;
    // The names of a listing, without "." and "..".
    explicit FolderNames(const std::vector<std::string>& listed);

    void Add(const std::string& name);
    void Remove(const std::string& name);
    // The first name in byte-wise order that equals lower (in lower case)
    // ignoring letter case; null when there is none.
    const std::string* FirstVariant(const std::string& lower) const;
    bool Has(const std::string& lower) const { return m_variants.count(lower) != 0; }

private:
    std::map<std::string, std::set<std::string>> m_variants;
};

// Reads the names of a folder ("." and ".." may be among them); false when
// the folder cannot be read.
using FolderReader = std::function<bool(const std::string& folder, std::vector<std::string>& names)>;

// The names of the folder (whose path ends in "/", and whose stamp was just
// taken): those kept since an earlier call when they are still true, else
// read. Null when the folder cannot be read.
std::shared_ptr<const FolderNames> KeptFolderNames(const std::string& folder, const platform::FolderStamp& stamp,
                                                   const FolderReader& read);
