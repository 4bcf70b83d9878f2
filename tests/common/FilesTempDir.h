#pragma once
// A fresh folder per test, removed afterwards; unique across the test
// processes that run in parallel.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

class FilesTempDir {
public:
    FilesTempDir() {
        std::random_device rd;
        std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
        auto base = std::filesystem::temp_directory_path();
        for (;;) {
            m_path = base / ("omb_files_" + std::to_string(gen()));
            if (std::filesystem::create_directory(m_path))
                break;
        }
    }
    ~FilesTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    FilesTempDir(const FilesTempDir&) = delete;
    FilesTempDir& operator=(const FilesTempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The folder as text ending in "/", as the engine holds directories.
    std::string dir() const { return m_path.string() + "/"; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

    // Writes a file (making its folders), bytes as given.
    void Write(const std::string& name, const std::string& content) const {
        auto p = m_path / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << content;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(m_path / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_path;
};
