#include "tools/ombtool/WaveStream.h"

#include "tools/ombtool/WaveOutput.h"

namespace ombtool {

WaveStream::WaveStream(const std::string& path, std::uint32_t dataBytes)
    : m_out(path, std::ios::binary | std::ios::trunc), m_promised(dataBytes) {
    m_out << WaveHeader(dataBytes);
}

void WaveStream::Append(const std::vector<std::int16_t>& samples) {
    std::string bytes;
    bytes.reserve(samples.size() * sizeof(std::int16_t));
    for (std::int16_t sample : samples)
        PutLittleEndian(bytes, static_cast<std::uint16_t>(sample), 2);
    m_out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    m_appended += bytes.size();
}

bool WaveStream::Close() {
    m_out.close();
    return !m_out.fail() && m_appended == m_promised;
}

}  // namespace ombtool
