#pragma once
// Reads one untrusted input through the music file's readers. Shared by the
// fuzz targets and the test that reads every kept input again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sound/MngFile.h"
#include "sound/MngLexer.h"
#include "sound/MusicManager.h"
#include "sound/MusicScope.h"
#include "sound/MusicStatement.h"
#include "sound/MusicTick.h"
#include "sound/MusicTrack.h"
#include "tools/ombtool/MngScopeClauses.h"

namespace mng_fuzz {

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The container: header, script block, the first table entries and one far
// beyond. The refusal text of the header or the script block; "" when both
// were read (a wave entry may still be refused).
inline std::string ReadMngFile(const std::uint8_t* data, std::size_t size) {
    constexpr std::uint32_t kEntriesRead = 8;
    try {
        MngFile file = MngFile::InMemory(Bytes(data, size));
        file.ReadScript();
        for (std::uint32_t index : {0u, 1u, 2u, 3u, 4u, 5u, 6u, kEntriesRead - 1, 0xFFFFFFFFu}) {
            try {
                file.ReadWaveEntry(index);
            } catch (const MngFile::MngException&) {
            }
        }
    } catch (const MngFile::MngException& e) {
        return e.what();
    }
    return "";
}

// The script: its tokens, its clauses as one scope holds them, run for a few
// ticks, then every braced block again as a layer's statements inside a
// track. "error POS" when the clauses do not parse; "" otherwise.
inline std::string ParseMusicScript(const std::uint8_t* data, std::size_t size) {
    MngLexer lexer(Bytes(data, size));
    while (lexer.GetTokenType() != MngTokenType::End)
        lexer.NextToken();
    lexer.Rewind();

    MusicScope scope;
    const int result = ombtool::ParseScopeClauses(lexer, scope);
    const std::string refusal = result == 0 ? "" : "error " + std::to_string(lexer.GetPosition());
    scope.RunInitialise();
    scope.ResetUpdateTime(0.0f);
    float time = 0.0f;
    for (int tick = 0; tick < 4; ++tick) {
        time += kMusicTickSeconds;
        scope.Update(time);
    }

    MusicTrack track;
    MusicScope layer;
    lexer.Rewind();
    while (lexer.GetTokenType() != MngTokenType::End) {
        if (lexer.GetTokenType() != MngTokenType::OpenBrace) {
            lexer.NextToken();
            continue;
        }
        MusicStatementList list;
        if (list.Parse(lexer, &scope, &track, &layer) != 0 && lexer.GetTokenType() != MngTokenType::End)
            lexer.NextToken();
        list.Execute();
    }
    return refusal;
}

// The whole script as the music manager loads it (both passes), then each
// of its tracks requested in turn and played for a while under a changing
// mood, with no sound to play through. "error POS" when the load stops
// there; "" otherwise.
inline std::string PlayMusicScript(const std::uint8_t* data, std::size_t size) {
    constexpr int kTicksPerTrack = 50;
    const std::string text(Bytes(data, size));
    MusicManager music;
    const char* stop = music.Parse(text.c_str());
    const std::string refusal = stop == nullptr ? "" : "error " + std::to_string(stop - text.c_str());
    music.RequestPlay();
    std::vector<std::string> names;
    for (const auto& track : music.GetTracks())
        names.push_back(track->GetName());
    names.push_back(MusicManager::kSilence);
    float mood = 0.0f;
    for (const std::string& name : names) {
        music.RequestTrack(name);
        for (int tick = 0; tick < kTicksPerTrack; ++tick) {
            mood = mood >= 1.0f ? 0.0f : mood + 0.07f;
            music.SetMoodAndThreat(mood, 1.0f - mood);
            music.Update();
        }
    }
    return refusal;
}

}  // namespace mng_fuzz
