// ombtool mng render [--seed N] [--mood M] [--threat T] [--at TICK REQUEST]...
//                    FILE TRACK SECONDS OUT.wav
// Plays TRACK of the music file FILE for SECONDS through a music sound
// manager on memory output, as the engine's tick plays it: each tick the
// requests given for it with --at, the sound manager's update, the music
// manager's update, then the tick's share of frames (1102.5 a tick). TRACK
// and each REQUEST without a backslash, other than "Silence", name a track
// of FILE. Writes OUT.wav, 22,050 Hz 16-bit stereo, as it renders (a
// length a WAV file cannot hold is refused). What the engine would
// show in its error dialog goes to standard error: the reason of a load that
// fails as "error: ...", any other message as "warning: ...".
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Catalogue.h"
#include "common/DirectoryTable.h"
#include "common/ErrorMessageHandler.h"
#include "common/RuntimeRandom.h"
#include "sound/MngFile.h"
#include "platform/OfflineAudioOutput.h"
#include "sound/MusicManager.h"
#include "sound/SoundManager.h"
#include "tools/ombtool/DemoData.h"
#include "tools/ombtool/MngScriptError.h"
#include "tools/ombtool/MngSubcommand.h"
#include "tools/ombtool/WaveOutput.h"
#include "tools/ombtool/WaveStream.h"

namespace ombtool {

namespace {

constexpr int kMusicCacheKilobytes = 1024;
constexpr int kTicksPerSecond = 20;
// The longest rendering a WAV file's 32-bit sizes can hold.
constexpr long long kMostSeconds = kMostWaveTicks / kTicksPerSecond;

template <typename T>
bool ParseRenderNumber(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end;
}

struct TimedRequest {
    long long tick;
    std::string request;
};

// A request as the manager takes it: a bare track name names a track of the
// rendered file.
std::string Qualified(const std::string& request, const std::string& fileName) {
    if (request.find('\\') != std::string::npos || request == MusicManager::kSilence)
        return request;
    return fileName + "\\" + request;
}

// The track a request names in the rendered file; empty for silence or a
// track of another file, which cannot be checked here.
std::string TrackOfFile(const std::string& request, const std::string& fileName) {
    if (request == MusicManager::kSilence)
        return "";
    const std::size_t slash = request.rfind('\\');
    if (slash == std::string::npos)
        return request;
    return request.compare(0, slash, fileName) == 0 ? request.substr(slash + 1) : "";
}

// Why the script of a file that loads cannot be parsed: where it stopped.
std::string ScriptErrorOf(const std::string& path) {
    try {
        MngFile file(path);
        const std::string script = file.ReadScript();
        MusicManager probe;
        const char* stop = probe.Parse(script.c_str());
        if (stop != nullptr)
            return path + ": " + MngStopDescription(script, static_cast<std::size_t>(stop - script.c_str()));
    } catch (const BasicException& e) {
        return path + ": " + e.what();
    }
    return path + ": the music script has an error";
}

// The first line of a dialog's text: the message itself.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Puts the music globals in place for one rendering and back after it, and
// keeps the messages the engine would show.
class MusicGlobals {
public:
    explicit MusicGlobals(AudioOutput& output) {
        std::swap(theMusicSoundManager, m_sound);
        theMusicSoundManager = std::make_unique<SoundManager>(output);
        theErrorMessageHandler().SetDialog([this](const std::string&, const std::string& text) {
            messages.push_back(FirstLine(text));
            return static_cast<int>(ErrorMessageHandler::Continue);
        });
    }
    ~MusicGlobals() {
        theErrorMessageHandler().SetDialog(nullptr);
        theMusicSoundManager.swap(m_sound);
    }

    std::vector<std::string> messages;

    MusicGlobals(const MusicGlobals&) = delete;
    MusicGlobals& operator=(const MusicGlobals&) = delete;

private:
    std::unique_ptr<SoundManager> m_sound;
};

}  // namespace

static int RenderMng(const std::vector<std::string>& args);
static const Subcommand kRender{
    "render", "mng render [--seed N] [--mood M] [--threat T] [--at TICK REQUEST]... FILE TRACK SECONDS OUT.wav",
    RenderMng};
static MngSubcommandRegistrar renderCommand(kRender);

static int RenderMng(const std::vector<std::string>& args) {
    std::uint32_t seed = 1;
    float mood = 0.0f;
    float threat = 0.0f;
    bool moodGiven = false;
    std::vector<TimedRequest> requests;
    std::size_t i = 0;
    for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
        const std::string& flag = args[i];
        if (flag == "--at") {
            TimedRequest request{};
            if (i + 2 >= args.size() || !ParseRenderNumber(args[i + 1], request.tick) || request.tick < 0)
                return UsageError(kRender);
            request.request = args[i + 2];
            requests.push_back(request);
            i += 2;
            continue;
        }
        if (i + 1 >= args.size())
            return UsageError(kRender);
        const std::string& value = args[++i];
        bool ok = false;
        if (flag == "--seed") {
            ok = ParseRenderNumber(value, seed);
        } else if (flag == "--mood") {
            ok = ParseRenderNumber(value, mood);
            moodGiven = true;
        } else if (flag == "--threat") {
            ok = ParseRenderNumber(value, threat);
            moodGiven = true;
        }
        if (!ok)
            return UsageError(kRender);
    }
    long long seconds = 0;
    if (args.size() - i != 4 || !ParseRenderNumber(args[i + 2], seconds) || seconds < 0)
        return UsageError(kRender);
    if (seconds > kMostSeconds)
        return MngError(args[i + 3] + ": " + args[i + 2] + " seconds cannot be rendered: a WAV file holds at most " +
                        std::to_string(kMostSeconds) + " seconds");
    if (std::string bytes, why; !ReadFileBytes(args[i], FileKind::Music, bytes, why))
        return MngError(why);
    try {
        MngFile(args[i]).ReadScript();
    } catch (const MngFile::MngException& e) {
        return MngError(args[i] + " is not a music file: " + e.what());
    }
    const std::filesystem::path file(args[i]);
    const std::string fileName = file.filename().string();
    const std::string track = args[i + 1];
    const std::string outPath = args[i + 3];

    Catalogue& catalogue = theCatalogue();
    catalogue.Clear();
    catalogue.ReadDirectory(DemoCatalogueDirectory(), "en");
    const std::string directory = file.parent_path().string();
    theDirectoryTable().SetDirectory(SOUNDS_DIR, directory.empty() ? "." : directory);

    OfflineAudioOutput output;
    {
        MusicGlobals globals(output);
        theMusicSoundManager->SetMaxCacheSize(kMusicCacheKilobytes);
        theMusicSoundManager->SetMNGFile(fileName);
        MusicManager music;
        music.SetMNGFile(fileName);
        if (!music.LoadScrambled()) {
            // A script error shows nothing: where it stopped stands in.
            return MngError(globals.messages.empty() ? ScriptErrorOf(args[i]) : globals.messages.back());
        }
        std::vector<std::string> named{track};
        for (const TimedRequest& request : requests)
            named.push_back(request.request);
        for (const std::string& request : named) {
            const std::string name = TrackOfFile(request, fileName);
            if (name.empty() || music.FindTrack(name) != nullptr)
                continue;
            std::string tracks;
            for (const auto& known : music.GetTracks())
                tracks += (tracks.empty() ? "" : ", ") + known->GetName();
            return MngError(args[i] + " has no track " + name + " (its tracks: " + tracks + ")");
        }
        SeedRuntimeRandom(seed);
        music.RequestPlay();
        if (moodGiven)
            music.SetMoodAndThreat(mood, threat);
        music.RequestTrack(Qualified(track, fileName));
        const long long ticks = seconds * kTicksPerSecond;
        WaveStream wave(outPath, WaveDataBytesOfTicks(ticks));
        for (long long tick = 0; tick < ticks; ++tick) {
            for (const TimedRequest& request : requests) {
                if (request.tick == tick)
                    music.RequestTrack(Qualified(request.request, fileName));
            }
            theMusicSoundManager->Update();
            music.Update();
            output.Render(static_cast<int>(FramesBeforeTick(tick + 1) - FramesBeforeTick(tick)));
            // An output that takes no more (its reader gone) ends the rendering.
            if (!wave.TakeRendered(output, tick + 1 == ticks))
                break;
        }
        for (const std::string& message : globals.messages)
            std::fprintf(stderr, "warning: %s\n", message.c_str());
        if (!wave.Close())
            return MngError("cannot write " + outPath + ": " + wave.GetErrorReason());
    }
    return kOk;
}

}  // namespace ombtool
