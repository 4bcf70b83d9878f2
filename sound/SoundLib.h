#pragma once
// Where the sound manager's waves come from: a ".wav" file of the Sounds
// directory named by the sound id's four-character token, or a wave stored
// in the manager's music file (ids from kFirstMusicWave). GetWaveSize tells
// the room a sound needs before it is loaded; OpenSound opens its source,
// checks the chunk tags, reads the format and leaves the file at the
// sample data.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class File;

class SoundLib {
public:
    // "RIFF", the RIFF length, "WAVE", "fmt ": the bytes of a WAV file that a
    // music file does not store; its waves begin with the fmt length.
    static constexpr std::size_t kWaveFileHeaderSize = 16;
    // Ids from here on name wave (id - kFirstMusicWave) of the music file.
    static constexpr std::uint32_t kFirstMusicWave = 0xFF000000u;

    // The format chunk's six fields, as the file gives them.
    struct WaveFormat {
        std::uint16_t formatTag = 0;
        std::uint16_t channels = 0;
        std::uint32_t samplesPerSecond = 0;
        std::uint32_t averageBytesPerSecond = 0;
        std::uint16_t blockAlignment = 0;
        std::uint16_t bitsPerSample = 0;
    };

    // An opened source, positioned at its sample data.
    struct OpenedWave {
        OpenedWave();
        ~OpenedWave();
        std::unique_ptr<File> file;
        WaveFormat format;
        // What the "data" chunk says it holds, and what remains of the file
        // from here: no more than that is ever read.
        std::uint32_t dataLength = 0;
        std::uint32_t bytesLeft = 0;
    };

    // The bytes begin "RIFF", any 4 bytes, "WAVE", "fmt ".
    static bool HasWaveFileHeader(std::string_view bytes);

    // The path of a sound's source: the token's ".wav" file (the world's
    // copy of the Sounds directory first), or the music file musicFile in
    // the application's Sounds directory.
    static std::string GetSourcePath(std::uint32_t id, const std::string& musicFile);

    // A ".wav" file's whole length, or the size in a music wave's table
    // entry; 0 after a file error, which is shown under
    // "SoundLib::GetWaveSize".
    static int GetWaveSize(std::uint32_t id, const std::string& musicFile);

    // Opens the source and reads up to the sample data. False when a file
    // error (shown under "SoundLib::OpenSound") or a tag that does not
    // match refuses it.
    static bool OpenSound(std::uint32_t id, const std::string& musicFile, OpenedWave& wave);

    // Opens the ".wav" file at path as OpenSound opens a sound's own file
    // and reads up to the sample data: for tools that check a wave before
    // the engine meets it. False when a tag refuses it; throws
    // File::FileException when it cannot be opened.
    static bool OpenWaveFile(const std::string& path, OpenedWave& wave);

    // Whether an opened wave is one the sound manager loads and the mixer
    // plays: 0, or the number of the "sound_error" text that refuses it
    // (its format, or no sample data).
    static int CheckPlayable(const OpenedWave& wave);

private:
    // From the format chunk's length to the sample data, as both sources
    // hold it; false when no data chunk follows the format.
    static bool ReadFormatAndData(std::unique_ptr<File> file, OpenedWave& wave);
};
