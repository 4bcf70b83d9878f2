/*
 * Plays a script's tracks one at a time under commands left between ticks. RequestPlay and
 * RequestTrack store a command; Update takes it, advances the clock and drives one track. Two
 * pointers into m_tracks steer this: while a track fades it alone is updated, and the current one
 * waits to begin until the fade ends. A request for another file is parked in m_pendingFileRequest
 * during a fade, because switching files deletes the tracks.
 */
#include "sound/MusicManager.h"

#include <string>

#include "common/AsciiCase.h"
#include "common/ClassRegistry.h"
#include "common/DirectoryTable.h"
#include "common/ErrorMessageHandler.h"
#include "common/File.h"
#include "common/FilePath.h"
#include "common/OmbrelianArchive.h"
#include "sound/MngFile.h"
#include "sound/MngLexer.h"
#include "sound/MusicLayer.h"
#include "sound/MusicTick.h"
#include "sound/SoundManager.h"

std::unique_ptr<MusicManager> theMusicManager;

namespace {

PersistantObject* MakeMusicManager() { return new MusicManager; }
const int musicManagerRegistration = ClassRegistry::Register("MusicManager", MakeMusicManager);

// The file part of a request: the text before the first backslash, or the
// default file when there is none.
std::string FilePart(const std::string& request) {
    const std::size_t slash = request.find('\\');
    return slash == std::string::npos ? MusicManager::kDefaultFile : request.substr(0, slash);
}

// The text after the first backslash, or the whole request: "a.mng\Wood" and "Wood" both give
// "Wood".
std::string TrackPart(const std::string& request) {
    const std::size_t slash = request.find('\\');
    return slash == std::string::npos ? request : request.substr(slash + 1);
}

float ClampTarget(float value) {
    // Negated because comparisons with NaN are false, so NaN comes in here together with the
    // negative values.
    if (!(value >= 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

}  // namespace

MusicManager::MusicManager() = default;

MusicManager::~MusicManager() { Clear(); }

// Read takes the fields back in this same order, so a change here needs the same change there and
// a new kLayoutVersion.
bool MusicManager::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(static_cast<std::int32_t>(kLayoutVersion));
    archive.WriteString(m_currentTrack != nullptr ? m_currentTrack->GetName() : std::string(kSilence));
    archive.WriteInt32(m_volume);
    archive.WriteInt32(m_targetMood);
    archive.WriteInt32(m_targetThreat);
    return true;
}

// Another version is refused before any member changes. The track is not begun here: its name
// becomes a quick request that Update resolves. Mood and threat themselves are not stored; they
// move to the restored targets tick by tick.
bool MusicManager::Read(OmbrelianArchive& archive) {
    std::int32_t version = 0;
    archive.ReadInt32(version);
    if (version != kLayoutVersion)
        return false;
    std::string track;
    archive.ReadString(track);
    archive.ReadInt32(m_volume);
    archive.ReadInt32(m_targetMood);
    archive.ReadInt32(m_targetThreat);
    m_trackCommand = kBeginTrackQuickly;
    m_requestedTrack = track;
    return true;
}

// For writing, the two built-in names are passed over, so a script that assigns to "Mood" without
// declaring such a variable fails to parse.
float* MusicManager::GetVariable(std::string_view name, bool forWriting) {
    if (!forWriting) {
        if (name == "Mood")
            return &m_mood;
        if (name == "Threat")
            return &m_threat;
    }
    return MusicScope::GetVariable(name, forWriting);
}

// Adds to the tracks already held, so both file switches call Clear first. A read error is shown
// to the user; a script error only gives false.
bool MusicManager::LoadScrambled() {
    // The game's directory only; a file part that leaves it gives no path.
    const std::string path = FilePath(m_mngFileName, SOUNDS_DIR, false).GetFullPath();
    std::string script;
    try {
        // The reader checks the script block against the file's size before
        // it allocates anything for it.
        MngFile file(path);
        script = file.ReadScript();
    } catch (const BasicException& e) {
        ErrorMessageHandler::ShowException(e, "MusicManager::LoadScrambled");
        return false;
    }
    return Parse(script.c_str()) == nullptr;
}

// Two passes over one text: the first creates tracks, layers and variables, the second fills them
// in, so a script may use a name before the place that declares it. "Initialise" runs only when
// both passes succeed.
const char* MusicManager::Parse(const char* text) {
    MngLexer lexer(text);
    int error = ParseDeclarations(lexer);
    if (error == 0) {
        lexer.Rewind();
        error = ParseDefinitions(lexer);
    }
    if (error != 0)
        return text + lexer.GetPosition();
    RunInitialise();
    return nullptr;
}

int MusicManager::ParseDeclarations(MngLexer& lexer) {
    while (lexer.GetTokenType() != MngTokenType::End) {
        if (lexer.GetTokenType() == MngTokenType::Word) {
            if (lexer.GetTokenText() == "Track") {
                auto track = std::make_unique<MusicTrack>();
                if (const int error = track->ParseDeclarations(lexer); error != 0)
                    return error;
                // Must come before the move, which empties track. For a repeated name the index
                // keeps the first track; the later one is owned but cannot be found by name.
                m_trackIndex.try_emplace(LowerCaseAscii(track->GetName()), track.get());
                m_tracks.push_back(std::move(track));
                // The track's parser has already stepped past its closing brace, so another
                // NextToken would lose a token.
                continue;
            }
            if (lexer.GetTokenText() == "Variable") {
                if (const int error = ParseVariable(lexer); error != 0)
                    return error;
                continue;
            }
        }
        lexer.NextToken();
    }
    return 0;
}

int MusicManager::ParseDefinitions(MngLexer& lexer) { return ParseClauses(lexer, this, nullptr, nullptr, false); }

int MusicManager::ParseOwnClause(const std::string& clause, MngLexer& lexer, MusicScope*, MusicTrack*) {
    if (clause == "Track") {
        lexer.NextToken();
        std::string name;
        if (const int nameError = lexer.ParseNameArgument(name); nameError != 0)
            return nameError;
        MusicTrack* track = FindTrack(name);
        if (track == nullptr)
            return 1;
        return track->ParseDefinitions(lexer, this);
    }
    if (clause == "Effect")
        return MusicLayer::ParseEffect(lexer);
    return 1;
}

void MusicManager::RequestTrack(const std::string& request) {
    m_trackCommand = kBeginTrack;
    m_requestedTrack = request;
}

void MusicManager::SetMoodAndThreat(float mood, float threat) {
    m_targetMood = ClampTarget(mood);
    m_targetThreat = ClampTarget(threat);
}

// The text belongs to the track, so the pointer must not be kept across a Clear or a file switch.
const char* MusicManager::GetCurrentTrackName() const {
    return m_currentTrack != nullptr ? m_currentTrack->GetName().c_str() : nullptr;
}

MusicTrack* MusicManager::FindTrack(std::string_view name) const {
    const auto found = m_trackIndex.find(LowerCaseAscii(name));
    return found != m_trackIndex.end() ? found->second : nullptr;
}

// Stop needs the tracks alive, so it goes first; the raw pointers and the index are emptied before
// the tracks they refer to are deleted.
void MusicManager::Clear() {
    Stop();
    m_currentTrack = nullptr;
    m_fadingTrack = nullptr;
    m_trackIndex.clear();
    m_tracks.clear();
}

void MusicManager::Play() {
    if (m_playing != 0)
        return;
    m_playing = 1;
    m_time = 0.0f;
    // The clock starts again at 0, so an update time left from an earlier run would hold the
    // manager's "Update" list back.
    ResetUpdateTime(0.0f);
    if (m_currentTrack != nullptr)
        m_currentTrack->Begin(m_volume, m_time);
}

// The current track stays chosen, so a later Play begins it again; a fading one is forgotten.
void MusicManager::Stop() {
    if (m_playing == 0)
        return;
    m_playing = 0;
    if (m_currentTrack != nullptr)
        m_currentTrack->Stop();
    if (m_fadingTrack != nullptr)
        m_fadingTrack->Stop();
    m_fadingTrack = nullptr;
}

// Landing on the target keeps the value from swinging around it: from 0.30 to 0.38 in steps of
// 0.05 it goes to 0.35, then, with 0.03 left, exactly to 0.38.
void MusicManager::MoveToward(float& value, float target, float maxStep) {
    const float difference = target - value;
    if (difference <= maxStep && difference >= -maxStep)
        value = target;
    else
        value += difference > 0.0f ? maxStep : -maxStep;
}

void MusicManager::Update() {
    if (m_startStopCommand == kStart)
        Play();
    else if (m_startStopCommand == kStop)
        Stop();
    // Copied and cleared before it runs, since BeginTrack may store a new command that clearing
    // afterwards would wipe.
    const int command = m_trackCommand;
    m_startStopCommand = kNoStartStop;
    m_trackCommand = kNoTrackCommand;
    // "Silence" queues its fade-out for the next Update from in here.
    if (command == kBeginTrack)
        BeginTrack(m_requestedTrack, false);
    else if (command == kBeginTrackQuickly)
        BeginTrack(m_requestedTrack, true);
    else if (command == kFadeOut)
        FadeOutTrack();

    if (m_playing == 0)
        return;
    m_time += kMusicTickSeconds;
    // The manager's list runs before mood and threat move and so reads the last tick's values; the
    // track updated below reads the new ones.
    MusicScope::Update(m_time);
    MoveToward(m_mood, m_targetMood, kMoodStep);
    MoveToward(m_threat, m_targetThreat, kThreatStep);

    if (m_fadingTrack != nullptr) {
        m_fadingTrack->Update(m_volume, m_time);
        if (m_fadingTrack->IsFinished()) {
            // Dropped before SwitchFile, which deletes the track. The current track then begins in
            // this tick and gets its first Update in the next.
            m_fadingTrack = nullptr;
            if (!m_pendingFileRequest.empty())
                SwitchFile();
            if (m_currentTrack != nullptr)
                m_currentTrack->Begin(m_volume, m_time);
        }
        return;
    }
    if (!m_pendingFileRequest.empty())
        SwitchFile();
    if (m_currentTrack != nullptr)
        m_currentTrack->Update(m_volume, m_time);
}

// Clear also stops the music, so m_playing is set again afterwards. The new track is only chosen
// here; after a fade, Update begins it.
void MusicManager::SwitchFile() {
    const std::string request = m_pendingFileRequest;
    m_mngFileName = FilePart(request);
    Clear();
    if (theMusicSoundManager)
        theMusicSoundManager->SetMNGFile(m_mngFileName);
    LoadScrambled();
    m_playing = 1;
    m_currentTrack = FindTrack(TrackPart(request));
    m_pendingFileRequest.clear();
}

// Needs a current track and no other fade under way, which the callers check. They then replace
// m_currentTrack, which still points at the fading track on return.
void MusicManager::FadeOutCurrent(bool quickly) {
    if (quickly)
        m_currentTrack->BeginFadeOutOver(m_time, kQuickFadeSeconds);
    else
        m_currentTrack->BeginFadeOut(m_time);
    m_fadingTrack = m_currentTrack;
}

void MusicManager::BeginTrack(const std::string& request, bool quickly) {
    if (request == kSilence) {
        m_trackCommand = kFadeOut;
        return;
    }
    const std::string file = FilePart(request);
    // The comparison is exact, so a name that differs only in case counts as another file.
    if (file != m_mngFileName) {
        m_pendingFileRequest = request;
        if (m_playing == 0 || m_fadingTrack != nullptr)
            return;
        if (m_currentTrack != nullptr) {
            FadeOutCurrent(quickly);
            // With no current track left, GetCurrentTrackName gives null until Update has switched
            // files at the end of the fade.
            m_currentTrack = nullptr;
            return;
        }
        Clear();
        if (theMusicSoundManager)
            theMusicSoundManager->SetMNGFile(file);
        m_mngFileName = file;
        LoadScrambled();
        m_playing = 1;
        if (MusicTrack* track = FindTrack(TrackPart(request))) {
            m_currentTrack = track;
            track->Begin(m_volume, m_time);
            m_pendingFileRequest.clear();
        } else if (quickly) {
            m_pendingFileRequest.clear();
        }
        return;
    }
    MusicTrack* track = FindTrack(TrackPart(request));
    if (m_playing == 0) {
        // While stopped, an unknown name clears the choice; while playing, it is ignored and the
        // music goes on.
        m_currentTrack = track;
        return;
    }
    if (track == nullptr)
        return;
    // A fade already runs. Asking for the fading track itself cancels the fade and begins it
    // afresh; any other track just takes the waiting place, so if A fades, B waits and C is
    // requested, B never begins.
    if (m_fadingTrack != nullptr) {
        if (m_fadingTrack == track) {
            m_currentTrack = track;
            m_fadingTrack = nullptr;
            track->Begin(m_volume, m_time);
        } else {
            m_currentTrack = track;
        }
        return;
    }
    if (m_currentTrack == nullptr) {
        m_currentTrack = track;
        track->Begin(m_volume, m_time);
    } else if (m_currentTrack != track) {
        FadeOutCurrent(quickly);
        m_currentTrack = track;
    }
}

// A fade already under way goes on at its own pace; only the track waiting behind it is dropped.
void MusicManager::FadeOutTrack() {
    if (m_playing == 0)
        return;
    if (m_fadingTrack == nullptr && m_currentTrack != nullptr)
        FadeOutCurrent(false);
    m_currentTrack = nullptr;
}
