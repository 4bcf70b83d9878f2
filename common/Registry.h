#pragma once
// The engine's settings: typed reads that fall back to the caller's default
// and write it back when the value is missing, and typed writes. Values live
// in two text stores: "machine.reg" (HKEY_LOCAL_MACHINE) and "user.reg"
// (HKEY_CURRENT_USER) in the registry folder (OMB_REGISTRY_DIR, else
// $XDG_CONFIG_HOME/ombrelian, else ~/.config/ombrelian). No operation throws.
#include <cstdint>
#include <string>

enum class RegistryRoot { LocalMachine, CurrentUser };
inline constexpr RegistryRoot HKEY_LOCAL_MACHINE = RegistryRoot::LocalMachine;
inline constexpr RegistryRoot HKEY_CURRENT_USER = RegistryRoot::CurrentUser;

class Registry {
public:
    // Stores in the registry folder named by the environment at each call.
    Registry();
    // Stores in a fixed folder (tests, tools).
    explicit Registry(std::string storeDirectory);
    virtual ~Registry();

    void SetGameName(const std::string& gameName);
    std::string GetGameKeyPath() const;

    // value holds the default on entry. True when the value was read; a
    // missing value, or one of the other type, leaves the default in value,
    // writes it to the store and gives false.
    bool GetString(const std::string& keyPath, const std::string& valueName, std::string& value, RegistryRoot root);
    bool GetDword(const std::string& keyPath, const std::string& valueName, std::uint32_t& value, RegistryRoot root);
    // A number; true exactly when it is non-zero. The default goes back as 0 or 1.
    bool GetBool(const std::string& keyPath, const std::string& valueName, bool& value, RegistryRoot root);

    bool SetString(const std::string& keyPath, const std::string& valueName, const std::string& value,
                   RegistryRoot root);
    bool SetDword(const std::string& keyPath, const std::string& valueName, std::uint32_t value, RegistryRoot root);
    bool SetBool(const std::string& keyPath, const std::string& valueName, bool value, RegistryRoot root);

    // The store file for a root ("" when no registry folder can be found).
    std::string GetStorePath(RegistryRoot root) const;

private:
    std::string m_storeDirectory;  // empty: from the environment
    std::string m_gameKeyPath;
};

// The one Registry of the engine, built on first use.
Registry& theRegistry();
