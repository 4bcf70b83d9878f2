// The files the tool writes replace what stood at their name whole: never
// written through a link, and with nothing else left in the folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/GeneWriter.h"
#include "support/OmbtoolRun.h"
#include "support/SpriteWriter.h"
#include "support/TempDir.h"
#include "support/WaveWriter.h"

namespace fs = std::filesystem;
namespace sw = sprite_writer;

namespace {

// The same three pixels in both formats, so converting the first must give the second byte for
// byte. The grey 0x4210 holds 16 in each 5-bit channel; in 0x8430 the 6-bit green is 33, which is
// 16 widened by repeating its top bit.
const std::string kSprite555 = sw::MakeS16(0, {sw::Image{3, 1, {0x4210, 0x7FFF, 0}}});
const std::string kSprite565 = sw::MakeS16(1, {sw::Image{3, 1, {0x8430, 0xFFFF, 0}}});

}  // namespace

TEST(OutputReplacing, AnOutputThatIsALinkIsReplacedNotWrittenThrough) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> inputs;
        std::string arguments;  // run in the case's folder
        std::string output;
    };
    const std::vector<Case> cases = {
        {"sprite png", {{"a.s16", kSprite565}}, "sprite png a.s16 0 out.png", "out.png"},
        {"mng pack",
         {{"script.txt", "Voice { Wave(a) }"}, {"a.wav", MakeWave(WaveSpec{}, std::string(64, '\1'))}},
         "mng pack script.txt a.wav out.mng",
         "out.mng"},
        {"sound render", {{"Sounds/.keep", ""}}, "sound render Sounds 1 out.wav </dev/null", "out.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const auto& [name, bytes] : c.inputs)
            dir.Write(name, bytes);
        // The target of the link: a write that followed the link would change these bytes.
        dir.Write("outside", "keep");
        fs::create_symlink(dir / "outside", dir / c.output);
        // Taken once the link stands, so the output's name is already counted and a leftover
        // temporary file would show as an extra name.
        std::vector<std::string> expected = SortedNames(dir.path());

        const ombtool_run::Result run = ombtool_run::Run(
            c.arguments, ombtool_run::Options().In(dir.path()).With("OMB_REGISTRY_DIR='" + dir / "reg" + "'"));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(dir.Read("outside"), "keep");
        // symlink_status looks at the entry itself. fs::status would follow a link and report the
        // regular file behind it, so the check would pass even if the link remained.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / c.output)));
        EXPECT_FALSE(dir.Read(c.output).empty());
        // The run may create its registry folder here, which is no leftover. The list is sorted
        // again because reg, added at the end, belongs before script.txt.
        if (dir.Exists("reg"))
            expected.push_back("reg");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(SortedNames(dir.path()), expected);
    }
}

TEST(OutputReplacing, SpriteConvertLeavesWhatStandsAtItsOldTemporaryName) {
    TempDir dir;
    dir.Write("a.s16", kSprite555);
    dir.Write("outside", "keep");
    // The run must neither write through this link nor replace it, so both its target and the
    // bytes of outside are compared below.
    fs::create_symlink(dir / "outside", dir / "a.s16.tmp.s16");
    const ombtool_run::Result run =
        ombtool_run::Run("sprite convert '" + dir / "a.s16" + "' 565",
                         ombtool_run::Options().With("OMB_REGISTRY_DIR='" + dir / "reg" + "'"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / "a.s16")));
    EXPECT_EQ(dir.Read("a.s16"), kSprite565);
    EXPECT_EQ(fs::read_symlink(dir.path() / "a.s16.tmp.s16"), dir.path() / "outside");
    EXPECT_EQ(dir.Read("outside"), "keep");
    std::vector<std::string> expected{"a.s16", "a.s16.tmp.s16", "outside"};
    if (dir.Exists("reg"))
        expected.push_back("reg");
    EXPECT_EQ(SortedNames(dir.path()), expected);
}

// An output that cannot be written is named with the system's reason, as a
// failed save is: a folder where the file should go, a full device.
TEST(OutputReplacing, AnOutputThatCannotBeWrittenSaysWhy) {
    TempDir dir;
    dir.Write("a.s16", kSprite565);
    dir.Write("script.txt", "Voice { Wave(a) }");
    dir.Write("a.wav", MakeWave(WaveSpec{}, std::string(64, '\1')));
    dir.Write("track.txt", "Track(Calm) { FadeIn(0) LoopLayer(L) { Wave(a) Rate(0) } }");
    dir.Write("Sounds/.keep", "");
    GeneWriter parent;
    parent.Genus(0);
    parent.Gene({.type = 1, .subtype = 4, .id = 1}, {1, 2});
    dir.Write("a.gen", parent.File(true));
    const ombtool_run::Options here =
        ombtool_run::Options().In(dir.path()).With("OMB_REGISTRY_DIR='" + dir / "reg" + "'");
    // mng render needs a packed file to read. If packing failed, render would exit 1 for want of
    // its input and not because of its output, so the test stops here.
    ASSERT_EQ(ombtool_run::Run("mng pack track.txt a.wav t.mng", here).status, 0);
    fs::create_directory(dir.path() / "folder");

    struct Case {
        const char* name;
        std::string arguments;  // OUT stands for the output
    } cases[] = {
        {"syntax", "syntax OUT"},
        {"sprite png", "sprite png a.s16 0 OUT"},
        {"mng pack", "mng pack script.txt a.wav OUT"},
        {"mng render", "mng render t.mng Calm 1 OUT"},
        {"sound render", "sound render Sounds 1 OUT </dev/null"},
        {"genome cross", "genome cross --seed 1 a.gen a.gen OUT"},
    };
    // /dev/full is a Linux device that can be opened but refuses writes for lack of space, so its
    // error comes up only when bytes are written out. The reasons are the system's own texts.
    struct Output {
        std::string path;
        const char* reason;
    } outputs[] = {{"folder", "Is a directory"}, {"/dev/full", "No space left on device"}};
    for (const Case& c : cases) {
        for (const Output& output : outputs) {
            SCOPED_TRACE(std::string(c.name) + " into " + output.path);
            std::string arguments = c.arguments;
            // Works on a copy, because c.arguments still needs its OUT for the second output:
            // "syntax OUT" becomes "syntax folder", then "syntax /dev/full".
            arguments.replace(arguments.find("OUT"), 3, output.path);
            const ombtool_run::Result run = ombtool_run::Run(arguments, here);
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_NE(run.err.find(output.path), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(output.reason), std::string::npos) << run.err;
        }
    }
    // No temporary file may be left inside the folder that was named as the output.
    EXPECT_TRUE(fs::is_empty(dir.path() / "folder"));
}
