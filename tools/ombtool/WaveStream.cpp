#include "tools/ombtool/WaveStream.h"

#include "tools/ombtool/WaveOutput.h"

namespace ombtool {

WaveStream::WaveStream(const std::string& path, std::uint32_t dataBytes)
    : m_out(platform::ReplacementFile::Beside(path)), m_promised(dataBytes) {
    m_out.Write(WaveHeader(dataBytes));
}

void WaveStream::Append(const std::vector<std::int16_t>& samples) {
    std::string bytes;
    bytes.reserve(samples.size() * sizeof(std::int16_t));
    for (std::int16_t sample : samples)
        PutLittleEndian(bytes, static_cast<std::uint16_t>(sample), 2);
    m_out.Write(bytes);
    m_appended += bytes.size();
}

bool WaveStream::Close() {
    if (m_appended != m_promised) {
        m_out.Discard();
        return false;
    }
    return m_out.Replace();
}

}  // namespace ombtool
