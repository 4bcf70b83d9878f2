#pragma once
// Makes resource files byte by byte for tests and fuzz seeds: the signature,
// then chunk headers and data exactly as given, so that broken files are as
// easy to make as good ones.
#include <cstdint>
#include <string>

#include <zlib.h>

class PrayFileWriter {
public:
    static constexpr std::int32_t kCompressed = 1;

    explicit PrayFileWriter(std::string signature = "PRAY") : m_bytes(std::move(signature)) {}

    // A chunk of data, stored as it is or as a zlib stream.
    PrayFileWriter& Chunk(const std::string& type, const std::string& name, const std::string& data,
                          bool compressed = false) {
        if (!compressed)
            return Raw(type, name, static_cast<std::int32_t>(data.size()), static_cast<std::int32_t>(data.size()), 0,
                       data);
        const std::string packed = Deflate(data);
        return Raw(type, name, static_cast<std::int32_t>(packed.size()), static_cast<std::int32_t>(data.size()),
                   kCompressed, packed);
    }

    // A header with any fields, followed by stored as it is.
    PrayFileWriter& Raw(const std::string& type, const std::string& name, std::int32_t storedSize, std::int32_t size,
                        std::int32_t flags, const std::string& stored) {
        m_bytes += Header(type, name, storedSize, size, flags);
        m_bytes += stored;
        return *this;
    }

    PrayFileWriter& Bytes(const std::string& bytes) {
        m_bytes += bytes;
        return *this;
    }

    const std::string& bytes() const { return m_bytes; }
    std::size_t size() const { return m_bytes.size(); }

    static std::string Header(const std::string& type, const std::string& name, std::int32_t storedSize,
                              std::int32_t size, std::int32_t flags) {
        std::string header = (type + std::string(4, '\0')).substr(0, 4);
        header += (name + std::string(128, '\0')).substr(0, 128);
        header += Int32(storedSize) + Int32(size) + Int32(flags);
        return header;
    }

    static std::string Int32(std::int32_t value) {
        const auto u = static_cast<std::uint32_t>(value);
        return {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                static_cast<char>(u >> 24)};
    }

    static std::string Deflate(const std::string& data) {
        uLongf length = compressBound(static_cast<uLong>(data.size()));
        std::string packed(length, '\0');
        compress(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(data.data()),
                 static_cast<uLong>(data.size()));
        packed.resize(length);
        return packed;
    }

private:
    std::string m_bytes;
};
