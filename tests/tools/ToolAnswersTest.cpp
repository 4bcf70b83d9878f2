// Failures the tool must answer as failures, naming the file: inputs the
// engine could not use, outputs that could not be written, lengths that
// cannot be held; and settings of the engine's code never left behind in
// the user's registry folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "common/OmbrelianArchive.h"
#include "support/OmbtoolRun.h"
#include "support/SpriteWriter.h"
#include "support/TempDir.h"
#include "support/WaveWriter.h"
#include "tools/demo_content/DemoGenome.h"
#include "tools/demo_content/DemoMusic.h"

namespace {

using ombtool_run::Result;

constexpr std::size_t kAnswerWaveSamples = 100;

std::string CutArchive() {
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    {
        OmbrelianArchive archive(stream, OmbrelianArchive::Save);
        archive.WriteString("some saved text");
    }
    const std::string whole = stream.str();
    return whole.substr(0, whole.size() - 5);
}

class ToolAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir.Write("script.txt", "Wave(a)");
        const std::string wave = ConstantWave(1, kAnswerWaveSamples);
        // Cut inside the format chunk, after it, and after the data chunk's
        // header: none holds a sample the engine could play.
        for (const std::size_t cut : {16, 20, 44})
            m_dir.Write("cut" + std::to_string(cut) + "/a.wav", wave.substr(0, cut));
        WaveSpec floating;
        floating.formatTag = 3;
        m_dir.Write("float/a.wav", MakeWave(floating, Samples16(1, kAnswerWaveSamples)));
        m_dir.Write("out.mng", "kept");
        m_dir.Write("music.mng", demo_content::MakeMusicFile());
        const auto genomes = demo_content::genome::GenomeFiles();
        m_dir.Write("genome.gen", demo_content::genome::MakeGenome(genomes.front().tint).File());
        m_dir.Write("cut.arc", CutArchive());
        m_dir.Write("unknown.req", "outv 1\n");
        m_dir.Write("folder/keep", "");
        m_dir.Write("source.txt", "\"en\" inline DATA \"n\" \"source.txt\"");
        m_dir.Write("foreign.agents", "foreign");
    }
    Result Run(const std::string& arguments, ombtool_run::Options options = {}) const {
        return ombtool_run::Run(arguments, options.In(m_dir.dir()));
    }
    TempDir m_dir;
};

TEST_F(ToolAnswers, FailuresExitOneAndNameTheFile) {
    struct Case {
        std::string arguments;
        std::string output;   // where standard output goes; captured when empty
        std::string message;  // in standard error
    };
    const Case cases[] = {
        {"mng pack script.txt cut16/a.wav out.mng", "", "cut16/a.wav: the engine cannot play this WAV file: it is cut"},
        {"mng pack script.txt cut20/a.wav out.mng", "", "cut20/a.wav: the engine cannot play this WAV file: it is cut"},
        {"mng pack script.txt cut44/a.wav out.mng", "",
         "cut44/a.wav: the engine cannot play this WAV file: it holds no"},
        {"mng pack script.txt float/a.wav out.mng", "",
         "float/a.wav: the engine cannot play this WAV file: its format"},
        {"mng render music.mng calm 100000 long.wav", "", "long.wav: 100000 seconds cannot be rendered"},
        {"request NoSuchGame unknown.req", "", "unknown.req is not a request file"},
        {"request NoSuchGame folder", "", "folder is a folder, not a request file"},
        {"archive dump cut.arc", "", "cut.arc: OBQ0004"},
        {"pray build source.txt foreign.agents", "", "File foreign.agents does not look like a prayfile"},
        {"mng dump music.mng", "/dev/full", "standard output could not be written"},
        {"brain --dump-file /dev/full genome.gen --dump-sizes", "", "cannot write /dev/full"},
    };
    for (const Case& c : cases) {
        const Result result = Run(c.arguments, ombtool_run::Options().WritingTo(c.output));
        EXPECT_EQ(result.status, 1) << c.arguments << "\n" << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.arguments << "\n" << result.err;
    }
    // Nothing refused reached an output.
    EXPECT_EQ(m_dir.Read("out.mng"), "kept");
    EXPECT_EQ(m_dir.Read("foreign.agents"), "foreign");
    EXPECT_FALSE(m_dir.Exists("long.wav"));
}

TEST_F(ToolAnswers, EngineSettingsNeverReachTheUsersRegistryFolder) {
    m_dir.Write("ok.req", "execute\nouts \"done\"");
    m_dir.Write("a.s16", sprite_writer::MakeS16(0, {sprite_writer::Image{1, 1, {0x7FFF}}}));
    m_dir.Write("tmp/keep", "");
    // The default registry folder is where XDG_CONFIG_HOME or HOME say;
    // the tool's own scratch folders go under TMPDIR.
    const std::string environment = "env -u OMB_REGISTRY_DIR XDG_CONFIG_HOME='" + (m_dir / "config") + "' HOME='" +
                                    (m_dir / "home") + "' TMPDIR='" + (m_dir / "tmp") +
                                    "' SDL_VIDEODRIVER=dummy OMB_DIALOG_ANSWERS=";
    for (const char* arguments : {"run ok.req", "sprite convert a.s16 565"}) {
        const Result result = Run(arguments, ombtool_run::Options().With(environment));
        EXPECT_EQ(result.status, 0) << arguments << "\n" << result.err;
        EXPECT_FALSE(m_dir.Exists("config")) << arguments;
        EXPECT_FALSE(m_dir.Exists("home")) << arguments;
        // Whatever the tool made for itself went with it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir / "tmp"), {}), 1) << arguments;
    }
}

}  // namespace
