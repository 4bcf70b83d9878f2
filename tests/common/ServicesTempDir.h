/*
 * The constructor makes the folder and may step into it, the helpers resolve names against it, and
 * the destructor steps back out before deleting the tree.
 */
#pragma once
// A fresh folder per test, removed afterwards; unique across the test
// processes that run in parallel. Optionally made the current directory.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

class ServicesTempDir {
public:
    explicit ServicesTempDir(bool makeCurrent = false) {
        std::random_device rd;
        std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
        // create_directory returns false for a folder that exists already, so a name taken by
        // another process leads to a new draw.
        const auto base = std::filesystem::temp_directory_path();
        do
            m_path = base / ("omb_services_" + std::to_string(gen()));
        while (!std::filesystem::create_directory(m_path));
        if (makeCurrent) {
            // An empty m_previous tells the destructor that the current directory was left alone.
            m_previous = std::filesystem::current_path();
            std::filesystem::current_path(m_path);
        }
    }
    ~ServicesTempDir() {
        // The error codes keep both calls from throwing, as an exception leaving a destructor ends
        // the program.
        std::error_code ec;
        if (!m_previous.empty())
            std::filesystem::current_path(m_previous, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    // A copy would delete the same folder a second time.
    ServicesTempDir(const ServicesTempDir&) = delete;
    ServicesTempDir& operator=(const ServicesTempDir&) = delete;

    // Ends in a slash, so a file name can be appended directly.
    std::string dir() const { return m_path.string() + "/"; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

    void Write(const std::string& name, const std::string& content) const {
        const auto p = m_path / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary | std::ios::trunc) << content;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(m_path / name, std::ios::binary);
        // A missing file reads as empty text; Exists tells the two apart.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(m_path / name); }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_previous;
};
