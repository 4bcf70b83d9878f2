/*
 * Turns each read or write of a setting into one on a RegistryStore made for that call, so no
 * values are cached here. Reads and writes use the key path they are given; the game name only
 * changes what GetGameKeyPath answers. Booleans go through the number functions.
 */
#include "common/Registry.h"

#include "platform/RegistryStore.h"

namespace {
const char kKeyPrefix[] = "Software\\Quenlore Technology\\";
}

Registry::Registry() : m_gameKeyPath(std::string(kKeyPrefix) + "Zq9") {}

Registry::Registry(std::string storeDirectory)
    : m_storeDirectory(std::move(storeDirectory)), m_gameKeyPath(std::string(kKeyPrefix) + "Zq9") {}

Registry::~Registry() = default;

void Registry::SetGameName(const std::string& gameName) { m_gameKeyPath = std::string(kKeyPrefix) + gameName; }

std::string Registry::GetGameKeyPath() const { return m_gameKeyPath; }

// Without a fixed folder, the platform is asked for it again at each call. "/cfg" and "/cfg/" both
// give "/cfg/user.reg".
std::string Registry::GetStorePath(RegistryRoot root) const {
    std::string dir = m_storeDirectory.empty() ? platform::RegistryStoreDirectory() : m_storeDirectory;
    if (dir.empty())
        return std::string();
    if (dir.back() != '/')
        dir += '/';
    return dir + (root == RegistryRoot::LocalMachine ? "machine.reg" : "user.reg");
}

bool Registry::GetString(const std::string& keyPath, const std::string& valueName, std::string& value,
                         RegistryRoot root) {
    platform::RegistryStore store(GetStorePath(root));
    if (store.ReadString(keyPath, valueName, value))
        return true;
    // The answer is false whether or not this write succeeds: it tells only that no stored value
    // was read.
    SetString(keyPath, valueName, value, root);
    return false;
}

bool Registry::GetDword(const std::string& keyPath, const std::string& valueName, std::uint32_t& value,
                        RegistryRoot root) {
    platform::RegistryStore store(GetStorePath(root));
    if (store.ReadDword(keyPath, valueName, value))
        return true;
    SetDword(keyPath, valueName, value, root);
    return false;
}

bool Registry::GetBool(const std::string& keyPath, const std::string& valueName, bool& value, RegistryRoot root) {
    // Works on a copy, so value changes only after a successful read: a stored 5 gives true, a
    // missing number leaves value as it was.
    std::uint32_t number = value ? 1 : 0;
    if (!GetDword(keyPath, valueName, number, root))
        return false;
    value = number != 0;
    return true;
}

bool Registry::SetString(const std::string& keyPath, const std::string& valueName, const std::string& value,
                         RegistryRoot root) {
    platform::RegistryStore store(GetStorePath(root));
    return store.WriteString(keyPath, valueName, value);
}

bool Registry::SetDword(const std::string& keyPath, const std::string& valueName, std::uint32_t value,
                        RegistryRoot root) {
    platform::RegistryStore store(GetStorePath(root));
    return store.WriteDword(keyPath, valueName, value);
}

bool Registry::SetBool(const std::string& keyPath, const std::string& valueName, bool value, RegistryRoot root) {
    return SetDword(keyPath, valueName, value ? 1 : 0, root);
}

// A function-local static, so it is built once even when several threads make the first call
// together.
Registry& theRegistry() {
    static Registry registry;
    return registry;
}
