#include "tools/ombtool/WaveStream.h"

#include "tools/ombtool/WaveOutput.h"

namespace ombtool {

WaveStream::WaveStream(const std::string& path, std::uint32_t dataBytes)
    : m_out(platform::ReplacementFile::Beside(path)), m_promised(dataBytes) {
    m_out.Write(WaveHeader(dataBytes));
}

void WaveStream::Append(const std::vector<std::int16_t>& samples) {
    const std::string bytes = SampleBytes(samples);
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
