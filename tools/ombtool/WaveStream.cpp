/*
 * Streams rendered sound into a WAV file whose length is fixed beforehand. The constructor writes
 * the header at once, so the bytes Append counts must come to exactly that length by the time
 * Close compares them; otherwise the new file is discarded.
 */
#include "tools/ombtool/WaveStream.h"

#include "tools/ombtool/WaveOutput.h"

namespace ombtool {

WaveStream::WaveStream(const std::string& path, std::uint32_t dataBytes)
    : m_out(platform::ReplacementFile::Beside(path)), m_promised(dataBytes) {
    m_out.Write(WaveHeader(dataBytes));
}

namespace {
// Samples of about a second of sound.
constexpr std::size_t kSamplesPerPiece = std::size_t{AudioMixer::kOutputRate} * AudioMixer::kOutputChannels;
}  // namespace

bool WaveStream::Append(const std::vector<std::int16_t>& samples) {
    const std::string bytes = SampleBytes(samples);
    m_appended += bytes.size();
    return m_out.Write(bytes);
}

bool WaveStream::TakeRendered(OfflineAudioOutput& output, bool last) {
    // A short batch stays in output for a later call, so the final call must pass last or the tail
    // is left out.
    if (output.GetSamples().size() < kSamplesPerPiece && !last)
        return true;
    const bool written = Append(output.GetSamples());
    output.DropSamples();
    return written;
}

std::string WaveStream::GetErrorReason() const {
    const std::string reason = m_out.GetErrorReason();
    return reason.empty() ? "not all of the sound was rendered" : reason;
}

bool WaveStream::Close() {
    if (m_appended != m_promised) {
        m_out.Discard();
        return false;
    }
    return m_out.Replace();
}

}  // namespace ombtool
