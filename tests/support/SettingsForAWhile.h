#pragma once
// Environment variables set for a while and put back after, each as it was
// (set to its old value, or unset), whichever way the holder goes.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class SettingsForAWhile {
public:
    SettingsForAWhile() = default;
    SettingsForAWhile(const SettingsForAWhile&) = delete;
    SettingsForAWhile& operator=(const SettingsForAWhile&) = delete;

    // value: the setting's text, or nullopt to unset it.
    void Set(const std::string& name, const std::optional<std::string>& value) {
        const char* before = std::getenv(name.c_str());
        m_saved.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
        Apply(name, value);
    }
    ~SettingsForAWhile() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            Apply(it->first, it->second);
    }

private:
    static void Apply(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
