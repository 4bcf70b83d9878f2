// The MIDI player: which requests start a file, over a synthesizer that
// records them; and a General MIDI synthesizer heard through our mixer where
// the machine has one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/Catalogue.h"
#include "common/DirectoryTable.h"
#include "common/ErrorMessageHandler.h"
#include "platform/MidiSynth.h"
#include "platform/OfflineAudioOutput.h"
#include "sound/MidiModule.h"
#include "sound/SoundManager.h"
#include "support/MidiFileWriter.h"
#include "support/TempDir.h"
#include "support/TestAppHost.h"

namespace {

struct SynthLog {
    std::vector<std::string> played;
    int stops = 0;
    float gain = -1;
    bool readable = true;
};

class RecordingSynth : public MidiSynth {
public:
    explicit RecordingSynth(SynthLog& log) : m_log(log) {}
    bool IsAvailable() const override { return true; }
    bool Play(const std::string& path) override {
        ++m_log.stops;  // playing stops what played
        if (!m_log.readable)
            return false;
        m_log.played.push_back(path.substr(path.find_last_of('/') + 1));
        return true;
    }
    void Stop() override { ++m_log.stops; }
    void SetGain(float gain) override { m_log.gain = gain; }

private:
    SynthLog& m_log;
};

class MidiPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        theDirectoryTable().SetDirectory(SOUNDS_DIR, sounds.dir());
        theCatalogue().Clear();
        theCatalogue().ReadDirectory(OMB_SOURCE_DIR "/content/demo/Catalogue", "en");
        theErrorMessageHandler().SetDialog([this](const std::string&, const std::string& text) {
            dialogs.push_back(text);
            return static_cast<int>(ErrorMessageHandler::Continue);
        });
        sounds.Write("tune.mid", midi_writer::OneNote());
        sounds.Write("other.mid", midi_writer::OneNote(0, 72));
    }
    void TearDown() override {
        theErrorMessageHandler().SetDialog(nullptr);
        theCatalogue().Clear();
    }

    // Puts the directory table back.
    TestAppHost host;
    TempDir sounds;
    SynthLog log;
    std::vector<std::string> dialogs;
};

}  // namespace

TEST_F(MidiPlayer, StartsEachFileOnceAndRefusesWhatItCannotPlay) {
    MidiModule player(std::make_unique<RecordingSynth>(log));
    EXPECT_EQ(log.gain, 1.0f);  // volume 0 at start
    EXPECT_FALSE(player.PlayMidiFile(""));
    EXPECT_TRUE(player.PlayMidiFile("tune"));
    EXPECT_FALSE(player.PlayMidiFile("tune"));  // already playing: goes on
    EXPECT_EQ(log.played, std::vector<std::string>{"tune.mid"});

    // Stopped, the same name does not restart; another does.
    player.Stop();
    EXPECT_FALSE(player.PlayMidiFile("tune"));
    EXPECT_TRUE(player.PlayMidiFile("other"));
    EXPECT_EQ(player.GetCurrentFile(), "other");

    // A missing file is shown with its path; the music goes on.
    const int stops = log.stops;
    EXPECT_FALSE(player.PlayMidiFile("nosuch"));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_NE(dialogs[0].find(sounds.dir() + "nosuch.mid"), std::string::npos) << dialogs[0];
    EXPECT_EQ(log.stops, stops);
    EXPECT_EQ(player.GetCurrentFile(), "other");

    // Muted: nothing new starts.
    player.SetMuted(true);
    EXPECT_FALSE(player.PlayMidiFile("tune"));
    player.SetMuted(false);

    // A file the synthesizer cannot read: what played has stopped, and the
    // current file is unchanged.
    log.readable = false;
    EXPECT_FALSE(player.PlayMidiFile("tune"));
    EXPECT_EQ(log.stops, stops + 1);
    EXPECT_EQ(player.GetCurrentFile(), "other");

    struct Case {
        int volume;
        float gain;
    };
    for (const Case c : {Case{0, 1.0f}, Case{-2000, 0.1f}, Case{-1000, 0.316228f}, Case{-10000, 1e-5f}}) {
        player.SetVolume(c.volume);
        EXPECT_NEAR(log.gain, c.gain, c.gain * 1e-4) << c.volume;
    }
}

TEST_F(MidiPlayer, WithoutASynthesizerNothingPlaysAndNothingIsShown) {
    ::setenv("OMB_SOUNDFONT", (sounds.dir() + "none.sf2").c_str(), 1);
    EXPECT_EQ(MidiSynth::FindSoundfont(), "");
    OfflineAudioOutput output;
    SoundManager manager(output);
    EXPECT_FALSE(manager.PlayMidiFile("tune"));
    EXPECT_FALSE(manager.PlayMidiFile("nosuch"));
    EXPECT_EQ(manager.GetMidiPlayer(), nullptr);
    EXPECT_TRUE(dialogs.empty());
    manager.StopMidiPlayer();
    manager.SetVolumeOnMidiPlayer(-100);
    ::unsetenv("OMB_SOUNDFONT");
    EXPECT_FALSE(SoundManager::MakeAbsent()->PlayMidiFile("tune"));
}

TEST_F(MidiPlayer, AGeneralMidiNoteIsHeardThroughTheMixerUntilStopped) {
    ::unsetenv("OMB_SOUNDFONT");
    if (MidiSynth::FindSoundfont().empty())
        GTEST_SKIP() << "no General MIDI soundfont on this machine";
    OfflineAudioOutput output;
    SoundManager manager(output);
    ASSERT_TRUE(manager.PlayMidiFile("tune"));
    ASSERT_NE(manager.GetMidiPlayer(), nullptr);
    auto loudness = [&](int frames) {
        const std::size_t from = output.GetSamples().size();
        output.Render(frames);
        double peak = 0;
        for (std::size_t i = from; i < output.GetSamples().size(); ++i)
            peak = std::max(peak, std::abs(static_cast<double>(output.GetSamples()[i])));
        return peak;
    };
    // The note sounds within its half second.
    const double playing = loudness(11025);
    EXPECT_GT(playing, 300);
    // Quieter at -20 dB.
    manager.SetVolumeOnMidiPlayer(-2000);
    loudness(2205);
    EXPECT_LT(loudness(2205), playing);
    manager.SetVolumeOnMidiPlayer(0);
    manager.StopMidiPlayer();
    loudness(1102);  // what the synthesizer had already made
    EXPECT_EQ(loudness(4410), 0);
    // Another file starts; its half-second note comes round again and again.
    ASSERT_TRUE(manager.PlayMidiFile("other"));
    EXPECT_GT(loudness(11025), 300);
    loudness(3 * 11025);
    EXPECT_GT(loudness(11025), 300);
}
