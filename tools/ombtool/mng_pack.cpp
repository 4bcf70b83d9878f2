// ombtool mng pack SCRIPT [WAV...] OUT: packs a music script and the waves it
// names into a music file: the wave count, the table of wave entries, the
// scrambled script, then each wave (its WAV file less the first 16 bytes) in
// index order. Every input is checked, each wave as the engine would play
// it, before the output is touched: a refused pack leaves OUT as it was.
#include <cstdint>
#include <filesystem>
#include <limits>

#include "common/AsciiCase.h"
#include "common/CatalogueMessageNumbers.h"
#include "common/File.h"
#include "platform/DurableFiles.h"
#include "sound/MngFile.h"
#include "sound/MusicScriptScrambling.h"
#include "sound/SoundLib.h"
#include "tools/ombtool/MngSubcommand.h"
#include "tools/ombtool/MngWaveNames.h"

namespace ombtool {

namespace {

struct WaveFile {
    std::string path;
    std::string name;  // the file name less its folder and ".wav"
    std::string bytes;
    bool named = false;
};

std::string WaveNameOf(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    constexpr std::string_view kExtension = ".wav";
    if (name.size() >= kExtension.size() &&
        EqualNoCaseAscii(std::string_view(name).substr(name.size() - kExtension.size()), kExtension))
        name.resize(name.size() - kExtension.size());
    return name;
}

// Why the engine could not play the WAV file at path, "" when it can: its
// own reader and check decide, so that a pack holds only waves it plays.
std::string WhyNotPlayable(const std::string& path) {
    SoundLib::OpenedWave opened;
    try {
        if (!SoundLib::OpenWaveFile(path, opened))
            return "it is cut short: no data chunk follows its format chunk";
    } catch (const File::FileException& e) {
        return std::string("it cannot be read: ") + e.what();
    }
    switch (SoundLib::CheckPlayable(opened)) {
    case 0: return "";
    case soundErrorBadFormat: return "its format is not one the engine plays (PCM, 1 or 2 channels, 8 or 16 bits)";
    default: return "it holds no sample data";
    }
}

void AppendUint32(std::string& out, std::uint64_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

}  // namespace

static int Pack(const std::vector<std::string>& args);
static const Subcommand kPack{"pack", "mng pack SCRIPT [WAV...] OUT", Pack};
static MngSubcommandRegistrar packCommand(kPack);

static int Pack(const std::vector<std::string>& args) {
    if (args.size() < 2)
        return UsageError(kPack);
    const std::string& scriptPath = args.front();
    const std::string& outPath = args.back();

    std::string script, why;
    if (!ReadFileBytes(scriptPath, FileKind::Script, script, why))
        return MngError(why);

    std::vector<WaveFile> waves;
    for (std::size_t i = 1; i + 1 < args.size(); ++i) {
        WaveFile wave{args[i], WaveNameOf(args[i]), {}, false};
        if (!ReadFileBytes(wave.path, FileKind::Wave, wave.bytes, why))
            return MngError(why);
        if (!SoundLib::HasWaveFileHeader(wave.bytes))
            return MngError(wave.path + ": not a WAV file (it must begin \"RIFF\", 4 bytes, \"WAVE\", \"fmt \")");
        if (const std::string unplayable = WhyNotPlayable(wave.path); !unplayable.empty())
            return MngError(wave.path + ": the engine cannot play this WAV file: " + unplayable);
        waves.push_back(std::move(wave));
    }

    // Each name of the script takes exactly one WAV, in index order.
    std::vector<const WaveFile*> ordered;
    for (const std::string& name : FindWaveNames(script)) {
        const WaveFile* match = nullptr;
        for (WaveFile& wave : waves) {
            if (!EqualNoCaseAscii(wave.name, name))
                continue;
            if (match != nullptr)
                return MngError("the wave " + name + " is matched by both " + match->path + " and " + wave.path);
            match = &wave;
            wave.named = true;
        }
        if (match == nullptr)
            return MngError("the wave " + name + " has no WAV file");
        ordered.push_back(match);
    }
    for (const WaveFile& wave : waves) {
        if (!wave.named)
            return MngError(wave.path + ": the script names no wave " + wave.name);
    }

    const std::uint64_t scriptOffset = MngFile::WaveEntryOffset(static_cast<std::uint32_t>(ordered.size()));
    std::uint64_t end = scriptOffset + script.size();
    std::string out;
    AppendUint32(out, ordered.size());
    AppendUint32(out, scriptOffset);
    AppendUint32(out, script.size());
    for (const WaveFile* wave : ordered) {
        const std::uint64_t size = wave->bytes.size() - SoundLib::kWaveFileHeaderSize;
        AppendUint32(out, end);
        AppendUint32(out, size);
        end += size;
    }
    if (end > std::numeric_limits<std::uint32_t>::max())
        return MngError(outPath + ": a music file cannot hold more than 4 GB");

    out.reserve(end);
    const std::size_t scriptStart = out.size();
    out += script;
    UnscrambleMusicScript(out.data() + scriptStart, script.size());
    for (const WaveFile* wave : ordered)
        out.append(wave->bytes, SoundLib::kWaveFileHeaderSize);

    std::string whyNot;
    if (!platform::WriteFileReplacingOrSay(outPath, out, whyNot))
        return MngError(outPath + ": cannot be written: " + whyNot);
    return kOk;
}

}  // namespace ombtool
