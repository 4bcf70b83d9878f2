// ombtool sound render [--catalogue DIR] [--cache KB] SOUNDS TICKS OUT.wav [EVENTS]
// An effects sound manager on memory output, its sounds in directory
// SOUNDS. EVENTS (a file, else standard input) holds one event a line,
// "TICK OP ARGS":
//   effect NAME DELAY VOLUME PAN      controlled NAME VOLUME PAN LOOP
//   update CHANNEL VOLUME PAN         stop CHANNEL FADE
//   volume VOLUME      mute      unmute
// For each tick: its events in file order, the manager's update, then the
// tick's share of frames (1102.5 a tick). Prints "TICK OP CODE" per event
// ("TICK controlled CODE CHANNEL") and writes OUT.wav, 22,050 Hz 16-bit
// stereo, as it renders. Exits 1, after writing OUT.wav, when an event's
// code reports a failure; a missing SOUNDS, a refused EVENTS file or more
// TICKS than a WAV file holds writes nothing.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/Catalogue.h"
#include "common/DirectoryTable.h"
#include "platform/OfflineAudioOutput.h"
#include "sound/SoundManager.h"
#include "sound/SoundToken.h"
#include "tools/ombtool/DemoData.h"
#include "tools/ombtool/InputFile.h"
#include "tools/ombtool/Subcommand.h"
#include "tools/ombtool/WaveOutput.h"
#include "tools/ombtool/WaveStream.h"

namespace ombtool {

static int RunSound(const std::vector<std::string>& args);
static const Subcommand kSound{"sound", "sound render [--catalogue DIR] [--cache KB] SOUNDS TICKS OUT.wav [EVENTS]",
                               RunSound};
static SubcommandRegistrar soundCommand(kSound);

namespace {

constexpr int kDefaultCacheKilobytes = 2048;

bool ParseSoundInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end;
}

struct Event {
    int tick = 0;
    std::string op;
    std::string name;
    int numbers[3] = {};
};

// How many numbers follow each operation, and whether a name comes first.
struct OpShape {
    const char* op;
    bool named;
    int numbers;
};
constexpr OpShape kShapes[] = {
    {"effect", true, 3},  {"controlled", true, 3}, {"update", false, 3}, {"stop", false, 2},
    {"volume", false, 1}, {"mute", false, 0},      {"unmute", false, 0},
};

bool ParseEvent(const std::string& line, Event& event) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    if (words.size() < 2 || !ParseSoundInt(words[0], event.tick))
        return false;
    event.op = words[1];
    for (const OpShape& shape : kShapes) {
        if (event.op != shape.op)
            continue;
        std::size_t next = 2;
        if (shape.named) {
            if (words.size() < 3)
                return false;
            event.name = words[next++];
        }
        if (words.size() != next + static_cast<std::size_t>(shape.numbers))
            return false;
        for (int i = 0; i < shape.numbers; ++i)
            if (!ParseSoundInt(words[next + i], event.numbers[i]))
                return false;
        return true;
    }
    return false;
}

bool IsFlag(int value) { return value == 0 || value == 1; }

// Carries out one event, prints its line and answers its code.
int RunEvent(SoundManager& manager, const Event& event) {
    const int* n = event.numbers;
    int code = 0;
    if (event.op == "effect") {
        code = manager.PlaySoundEffect(SoundTokenFromName(event.name), n[0], n[1], n[2]);
    } else if (event.op == "controlled") {
        int channel = -1;
        code = manager.PlayControlledSound(SoundTokenFromName(event.name), channel, n[0], n[1], n[2] != 0);
        std::printf("%d controlled %d %d\n", event.tick, code, channel);
        return code;
    } else if (event.op == "update") {
        code = manager.UpdateControlledSound(n[0], n[1], n[2]);
    } else if (event.op == "stop") {
        code = manager.StopControlledSound(n[0], n[1] != 0);
    } else if (event.op == "volume") {
        code = manager.SetVolume(n[0]);
    } else if (event.op == "mute") {
        code = manager.Mute();
    } else {
        code = manager.Unmute();
    }
    std::printf("%d %s %d\n", event.tick, event.op.c_str(), code);
    return code;
}

int RenderSound(const std::vector<std::string>& args) {
    std::size_t i = 1;
    std::string catalogueDirectory;
    int cacheKilobytes = kDefaultCacheKilobytes;
    for (; i + 1 < args.size() && (args[i] == "--catalogue" || args[i] == "--cache"); i += 2) {
        if (args[i] == "--catalogue")
            catalogueDirectory = args[i + 1];
        else if (!ParseSoundInt(args[i + 1], cacheKilobytes) || cacheKilobytes < 0)
            return UsageError(kSound);
    }
    const std::size_t positional = args.size() - i;
    int ticks = 0;
    if (positional < 3 || positional > 4 || !ParseSoundInt(args[i + 1], ticks) || ticks < 0)
        return UsageError(kSound);
    const std::string soundsDirectory = args[i];
    const std::string outPath = args[i + 2];
    if (ticks > kMostWaveTicks) {
        std::fprintf(stderr, "error: %s: %d ticks cannot be rendered: a WAV file holds at most %lld ticks\n",
                     outPath.c_str(), ticks, kMostWaveTicks);
        return kReportedError;
    }

    std::error_code error;
    if (!std::filesystem::exists(soundsDirectory, error)) {
        std::fprintf(stderr, "error: %s is missing\n", soundsDirectory.c_str());
        return kReportedError;
    }
    if (!std::filesystem::is_directory(soundsDirectory, error)) {
        std::fprintf(stderr, "error: %s is not a folder of sounds\n", soundsDirectory.c_str());
        return kReportedError;
    }

    std::vector<Event> events;
    {
        std::istringstream file;
        if (positional == 4) {
            try {
                file.str(ReadInputFile(args[i + 3], FileKind::Script));
            } catch (const InputFileError& refusal) {
                std::fprintf(stderr, "error: %s\n", refusal.what());
                return kReportedError;
            }
        }
        std::istream& in = positional == 4 ? static_cast<std::istream&>(file) : std::cin;
        int lineNumber = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNumber;
            if (line.find_first_not_of(" \t\r") == std::string::npos)
                continue;
            Event event;
            const bool flagsOk = !ParseEvent(line, event)   ? false
                                 : event.op == "controlled" ? IsFlag(event.numbers[2])
                                 : event.op == "stop"       ? IsFlag(event.numbers[1])
                                                            : true;
            if (!flagsOk || event.tick < 0) {
                std::fprintf(stderr, "error: %s line %d: bad event: %s\n",
                             positional == 4 ? args[i + 3].c_str() : "standard input", lineNumber, line.c_str());
                return kReportedError;
            }
            events.push_back(event);
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.tick < b.tick; });

    Catalogue& catalogue = theCatalogue();
    catalogue.Clear();
    catalogue.ReadDirectory(catalogueDirectory.empty() ? DemoCatalogueDirectory() : catalogueDirectory, "en");
    theDirectoryTable().SetDirectory(SOUNDS_DIR, soundsDirectory);

    OfflineAudioOutput output;
    int failures = 0;
    bool written = true;
    std::string whyNot;
    {
        WaveStream wave(outPath, WaveDataBytesOfTicks(ticks));
        SoundManager manager(output);
        manager.SetMaxCacheSize(cacheKilobytes);
        std::size_t next = 0;
        for (int tick = 0; tick < ticks && written; ++tick) {
            for (; next < events.size() && events[next].tick == tick; ++next)
                failures += RunEvent(manager, events[next]) != SoundManager::kDone;
            manager.Update();
            output.Render(static_cast<int>(FramesBeforeTick(tick + 1) - FramesBeforeTick(tick)));
            // An output that takes no more (its reader gone) ends the rendering.
            written = wave.TakeRendered(output, tick + 1 == ticks);
        }
        std::fflush(stdout);
        written = wave.Close() && written;
        if (!written)
            whyNot = wave.GetErrorReason();
    }
    if (!written) {
        std::fprintf(stderr, "error: cannot write %s: %s\n", outPath.c_str(), whyNot.c_str());
        return kReportedError;
    }
    if (failures != 0) {
        std::fprintf(stderr, "error: %d of %zu events failed (their codes are not 0)\n", failures, events.size());
        return kReportedError;
    }
    return kOk;
}

}  // namespace

static int RunSound(const std::vector<std::string>& args) {
    if (args.empty() || args[0] != "render")
        return UsageError(kSound);
    return RenderSound(args);
}

}  // namespace ombtool
