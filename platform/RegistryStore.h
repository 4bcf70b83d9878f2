#pragma once
// The text stores that hold the engine's settings in place of the system
// registry. One store is one file of sections and values:
//
//   [Software\Quenlore Technology\GAME]
//   "Name"=sz:text
//   "Count"=dword:0000000f
//
// In a name and in an sz text "\\", "\"" and "\n" are the escapes. Key paths
// and value names match ignoring ASCII letter case, as registry keys do.
// Lines that cannot be read are kept as they are when the store is rewritten.
// Every write re-reads the store under an exclusive lock on "<store>.lock" and
// replaces it atomically (temporary file, then rename), so engines running
// side by side lose none of each other's values; reads need no lock.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// OMB_REGISTRY_DIR, else $XDG_CONFIG_HOME/ombrelian, else ~/.config/ombrelian.
// Empty when none of them can be found.
std::string RegistryStoreDirectory();

class RegistryStore {
public:
    // path is the store file; its folder is created on the first write.
    explicit RegistryStore(std::string path);

    // False when the value is missing, of the other type, or the store
    // cannot be read; value is then unchanged.
    bool ReadString(const std::string& keyPath, const std::string& name, std::string& value) const;
    bool ReadDword(const std::string& keyPath, const std::string& name, std::uint32_t& value) const;

    // Replaces (or adds) the value, whatever its type was. False when the
    // store could not be read or written; the store is then unchanged.
    bool WriteString(const std::string& keyPath, const std::string& name, const std::string& value);
    bool WriteDword(const std::string& keyPath, const std::string& name, std::uint32_t value);

    const std::string& GetPath() const { return m_path; }

    // The text forms, shared with the tests.
    static std::string EscapeText(const std::string& text);
    // False on an unknown escape or a lone trailing backslash.
    static bool UnescapeText(const std::string& text, std::string& out);

private:
    bool Write(const std::string& keyPath, const std::string& name, const std::string& line);
    std::string m_path;
};

}  // namespace platform
