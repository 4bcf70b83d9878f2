// Compound agents over generated sprites: the part vector, planes, hit
// tests and clicks, mirroring, the compound-part commands and their errors,
// buttons, graphs and text parts, and the archive forms.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <random>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AgentTestSupport.h"
#include "agents/AgentMessage.h"
#include "agents/CompoundAgent.h"
#include "agents/CompoundPart.h"
#include "agents/UIParts.h"
#include "agents/UITextParts.h"
#include "common/DirectoryTable.h"
#include "common/FilePath.h"
#include "display/Bitmap.h"
#include "display/ClonedEntityImage.h"
#include "display/DisplayEngine.h"
#include "display/EntityImage.h"
#include "skiv/ScriptoriumTestSupport.h"
#include "support/CompoundSprites.h"
#include "world/World.h"

using namespace agent_test;

namespace {

// Exercises compound agents both by direct calls and by short scripts, then checks slots, planes,
// pixels, posted messages and error texts. The base fixture writes generated sprites into a
// temporary Images directory and points IMAGES_DIR at it, which has to happen before an agent is
// built from a sprite name. Tests build an agent at a fixed place, add parts to it and read
// results back from the agent, its canvases or the world's message queue. That queue is shared, so
// a test empties it before the action whose messages it counts. The text tests extend the fixture
// with one fixed text and one entry on the same agent, and check the line layout against a second,
// plainer implementation.
FilePath Images(const std::string& name) { return FilePath(name + ".s16", IMAGES_DIR); }

class CompoundAgents : public scriptorium_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        compound_sprites::WriteAll(temp.Path() / "Images");
        theDirectoryTable().SetDirectory(IMAGES_DIR, temp.Dir("Images"));
    }

    // Empties the world's queue and returns the messages in the order they came out. Calling it
    // once before an action and again after it leaves only that action's messages in the second
    // result.
    static std::vector<AgentMessage> DrainMessages() {
        std::vector<AgentMessage> messages;
        AgentMessage message;
        while (TheWorld().GetNextMessage(message))
            messages.push_back(message);
        return messages;
    }

    // The move to (100, 200) fixes the absolute coordinates used by the tests: part 0 is 40 by 30,
    // so it covers x 100 to 139 and y 200 to 229. Changing this position or the sprite means
    // recomputing them.
    AgentHandle Make(int plane = 1000) {
        AgentHandle agent = theAgentManager().CreateCompoundAgent(2, 6, 1, Images("panel"), 3, 0, plane);
        agent.GetAgent().MoveTo(100.0f, 200.0f);
        return agent;
    }

    // Compiles and runs the source in one go. The agent is handed over twice, to Start and as the
    // machine's TARG, so that commands acting on the target reach it. A compile error is reported
    // with the source but does not end the test, because EXPECT is used.
    machine_test::RunResult Run(const std::string& source, const AgentHandle& targ) {
        machine_test::ScriptRun run(source);
        EXPECT_TRUE(run.Compiled()) << source << ": " << run.CompileError();
        run.Start(targ);
        run.machine.SetTarg(targ);
        return run.Update(-1);
    }
    // For scripts that must succeed: a run error fails the test and names the source, and the text
    // the script wrote is returned either way.
    std::string Output(const std::string& source, const AgentHandle& targ) {
        machine_test::RunResult result = Run(source, targ);
        EXPECT_FALSE(result.failed) << source << ": " << result.error;
        return result.output;
    }
    // The run error's text must begin as the catalogue's text of index.
    void ExpectRunError(const std::string& source, const AgentHandle& targ, int index) {
        machine_test::RunResult result = Run(source, targ);
        const std::string text = machine_test::ScriptTest::SkivText(index);
        EXPECT_TRUE(result.failed) << source;
        // The catalogue text is cut at its first '%', because the real error has a value filled in
        // there. Without a '%', find gives npos and the whole text is compared. A result of 0
        // means that the error starts with that text.
        EXPECT_EQ(result.error.find(text.substr(0, text.find('%'))), 0u)
            << source << " gave: " << result.error << " wanted: " << text;
    }
};

CompoundAgent& AsCompound(AgentHandle& agent) { return agent.GetCompoundAgent(); }

TEST_F(CompoundAgents, PartVectorGrowsRefusesTakenNumbersAndTrims) {
    AgentHandle agent = Make();
    CompoundAgent& compound = AsCompound(agent);
    EXPECT_EQ(compound.typeWord, 9);
    EXPECT_EQ(compound.width, 40.0f);
    EXPECT_EQ(compound.GetPartSlotCount(), 1u);

    auto* five = new CompoundPart(Images("panel"), 1, Vector2D(5, 5), 2, 0);
    // AddPart takes over the heap object when it succeeds; the test never deletes it and later
    // removes it through DestroyPart.
    ASSERT_TRUE(compound.AddPart(5, five));
    // Slots are indexed by part number, so part 5 needs slots 0 to 5. Slots 1 to 4 exist but are
    // empty, and ValidatePart must tell them from used ones.
    EXPECT_EQ(compound.GetPartSlotCount(), 6u);
    for (int empty = 1; empty <= 4; ++empty)
        EXPECT_FALSE(compound.ValidatePart(empty)) << empty;
    EXPECT_EQ(compound.GetPartNumber(five), 5);

    // This part lives on the stack on purpose: a refused AddPart must leave ownership with the
    // caller, or the agent would later free an object that was never on the heap.
    CompoundPart other(Images("panel"), 1, Vector2D(), 0, 0);
    EXPECT_FALSE(compound.AddPart(5, &other)) << "taken";
    EXPECT_FALSE(compound.AddPart(0, &other)) << "part 0 is always taken";
    EXPECT_EQ(compound.GetPart(5), five);

    // Destroying part 0 or a negative number does nothing. Part 0 carries the agent's position and
    // plane, so it has to survive.
    compound.DestroyPart(0);
    compound.DestroyPart(-1);
    EXPECT_TRUE(compound.ValidatePart(0));
    compound.DestroyPart(5);
    // Removing the last part also drops the empty slots before it, so the count falls from 6
    // straight to 1 and not to 5.
    EXPECT_EQ(compound.GetPartSlotCount(), 1u);
    EXPECT_FALSE(compound.ValidatePart(5));
}

TEST_F(CompoundAgents, PartsSitOnPartZerosPlanePlusTheirOwn) {
    AgentHandle agent = Make(1000);
    CompoundAgent& compound = AsCompound(agent);
    ASSERT_TRUE(compound.AddPart(3, new CompoundPart(Images("panel"), 1, Vector2D(5, 5), 2, 0)));
    // GetPlane gives a part's own relative plane, here 2, while the image holds the sum 1000 + 2 =
    // 1002. For part 0 the plane is already absolute.
    EXPECT_EQ(compound.GetPlane(3), 2);
    EXPECT_EQ(compound.GetPlane(0), 1000);
    EXPECT_EQ(compound.GetPart(3)->GetImage()->GetPlane(), 1002);
    EXPECT_EQ(compound.GetPart(3)->GetImage()->GetX(), 105);

    // Setting part 0's plane has to carry the other parts along: part 3 goes to 500 + 2 = 502.
    compound.SetPlane(500, 0);
    EXPECT_EQ(compound.GetPart(3)->GetImage()->GetPlane(), 502);
    EXPECT_EQ(compound.GetNormalPlane(0), 500);
    // The physical plane changes what is shown, 7000 for part 0 and 7002 for part 3, but leaves
    // the normal plane at 500, so the two values must be stored apart.
    compound.ChangePhysicalPlane(7000);
    EXPECT_EQ(compound.GetPart(3)->GetImage()->GetPlane(), 7002);
    EXPECT_EQ(compound.GetPlane(0), 7000);
    EXPECT_EQ(compound.GetNormalPlane(0), 500);

    // Part images follow the agent by their relative offset: 10 + 5 = 15 across and 20 + 5 = 25
    // down.
    compound.MoveTo(10.0f, 20.0f);
    EXPECT_EQ(compound.GetPart(3)->GetImage()->GetX(), 15);
    EXPECT_EQ(compound.GetPart(3)->GetImage()->GetY(), 25);
}

TEST_F(CompoundAgents, HitTestsAndClicksFollowEachPartsRule) {
    AgentHandle agent = Make();
    CompoundAgent& compound = AsCompound(agent);
    // A button on the bounding-box rule at (50, 0) relative: (150..190, 200..230).
    ASSERT_TRUE(compound.AddPart(3, new UIButton(Images("panel"), 0, 1, Vector2D(50, 0), 1, {}, 400, 0)));
    struct Case {
        float x, y;
        bool hit;
    };
    // The two hit rules differ at the edge. Part 0 goes by opaque pixels, so x 140 is already
    // outside its 40-pixel bitmap, while the button's box includes its far corner, 150 + 40 = 190
    // and 200 + 30 = 230. The point at -5000 checks that a place far outside the bitmap is simply
    // a miss.
    const Case cases[] = {
        {100.0f, 200.0f, true},   // part 0, opaque
        {139.0f, 229.0f, true},   // part 0's last pixel
        {140.0f, 215.0f, false},  // right of part 0's bitmap: transparent
        {190.0f, 230.0f, true},   // the button's right bottom corner, inclusive
        {190.5f, 215.0f, false}, {-5000.0f, 215.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compound.HitTest(Vector2D(c.x, c.y)), c.hit) << c.x << "," << c.y;

    // The click action belongs to part 0 alone. Over a button the answer is -1, even at the
    // inclusive corner (190, 230), so that a click meant for the button does not also activate the
    // agent.
    compound.SetClickAction(1);
    EXPECT_EQ(compound.ClickAction(190, 230), -1) << "on the button";
    EXPECT_EQ(compound.ClickAction(110, 210), 1) << "on part 0";
    // An action of -1 switches clicking off, so a point on part 0 now gives -1 as well.
    compound.SetClickAction(-1);
    EXPECT_EQ(compound.ClickAction(110, 210), -1);
}

TEST_F(CompoundAgents, ButtonsPostTheirMessageForIntegerZeroClicksOverThem) {
    AgentHandle agent = Make();
    CompoundAgent& compound = AsCompound(agent);
    ASSERT_TRUE(compound.AddPart(3, new UIButton(Images("panel"), 0, 1, Vector2D(50, 0), 1, {}, 400, 0)));
    // Both buttons cover the same area and differ only in the last argument: 0 on part 3 selects
    // the box rule and 1 on part 5 the pixel rule. A difference in the posted messages therefore
    // comes from the hit rule.
    ASSERT_TRUE(compound.AddPart(5, new UIButton(Images("panel"), 0, 1, Vector2D(50, 0), 1, {}, 400, 1)));
    AgentHandle clicker = RegisterKind(2, 9, 9);
    // Drops whatever building the agents may have queued, so the first case counts only its own
    // messages.
    DrainMessages();
    struct Case {
        Vector2D at;
        SKIVVar p1;
        std::vector<int> parts;  // _P1_ of the messages 400 posted
    };
    SKIVVar zero, one, floatZero;
    zero.SetInteger(0);
    one.SetInteger(1);
    floatZero.SetFloat(0.0f);
    // At (160, 210) both buttons answer, in part order. At (190, 230) the point is on the
    // inclusive box edge but past the last pixel, so only part 3 answers. A first parameter of
    // integer 1 or float 0.0 posts nothing, since both type and value must match, and (100, 210)
    // lies on part 0 with no button.
    const Case cases[] = {
        {Vector2D(160, 210), zero, {3, 5}}, {Vector2D(190, 230), zero, {3}},  // the edge: only the box rule takes it
        {Vector2D(160, 210), one, {}},      {Vector2D(160, 210), floatZero, {}}, {Vector2D(100, 210), zero, {}},
    };
    for (const Case& c : cases) {
        // The click position is taken from where the sender stands, not from the message, so the
        // clicker has to be moved before HandleUI is called.
        clicker.GetAgent().MoveTo(c.at.x, c.at.y);
        compound.HandleUI(AgentMessage(clicker, agent, 92, c.p1, zero, 0));
        std::vector<int> parts;
        for (const AgentMessage& message : DrainMessages()) {
            ASSERT_EQ(message.message, 400);
            EXPECT_TRUE(message.from == clicker);
            // The first parameter of a button's message holds the number of the part clicked,
            // which lets one script tell several buttons apart.
            parts.push_back(message.p1.GetInteger());
        }
        EXPECT_EQ(parts, c.parts) << c.at.x << "," << c.at.y;
    }
}

TEST_F(CompoundAgents, PartCommandsCheckTheirTargetPartAndKind) {
    AgentHandle agent = Make();
    // A simple agent has no parts, so it serves as the wrong kind of target in the cases below.
    AgentHandle simple = theAgentManager().CreateSimpleAgent(2, 6, 2, Images("panel"), 1, 0, 10);
    // Makes one part of each kind that the cases need: fixed text 1, graph 2, dull part 3, button
    // 4 and text entry 6, with slot 5 left empty. The printed 2 is part 3's relative plane.
    ASSERT_EQ(Output("pat: dull 3 \"panel\" 1 5 5 2 pat: fixd 1 \"panel50\" 0 0 0 1 \"font\" "
                     "pat: grph 2 \"panel50\" 0 0 0 1 10 pat: butt 4 \"panel\" 0 1 0 0 1 [0 1] 7 0 "
                     "pat: text 6 \"panel50\" 0 0 0 1 0 \"font\" part 3 outv plne",
                     agent),
              "2");
    struct Case {
        const char* source;
        bool simpleTarget;
        int error;
    };
    // Each source breaks one rule. Part 0 has an error of its own, apart from numbers out of range
    // such as -1 and 65536. A part that does not exist gives 20, and a part of the wrong kind
    // gives an error that depends on the command. The simple target gives 10 whatever the part
    // number is.
    const Case cases[] = {
        {"pat: dull 0 \"panel\" 0 0 0 0", false, 99},
        {"pat: dull -1 \"panel\" 0 0 0 0", false, 21},
        {"pat: dull 65536 \"panel\" 0 0 0 0", false, 21},
        {"pat: dull 9 \"panel\" 0 0 0 0", true, 10},
        {"part 9 outs ptxt", false, 20},
        {"part 3 ptxt \"x\"", false, 79},
        {"part 3 outv npgs", false, 79},
        {"part 1 grpl 1 2 3 0 1", false, 88},
        {"part 1 fcus", false, 80},
        {"part 2 grpv 0 1.0", true, 10},
        {"scam targ 9", false, 20},
    };
    // The cases share one agent, so a refused command must leave the parts as they were for the
    // cases after it.
    for (const Case& c : cases)
        ExpectRunError(c.source, c.simpleTarget ? simple : agent, c.error);
    EXPECT_EQ(Output("part 4 outs ptxt", agent), "") << "a button has no text";
    // Killing part 0 or the missing part 9 is no error and changes nothing: part 0 still reports
    // plane 1000.
    EXPECT_EQ(Output("pat: kill 0 pat: kill 9 part 0 outv plne", agent), "1000");
    // With 6 gone, the empty slot 5 is trimmed too, leaving slots 0 to 4. Killing 4 and then 3
    // leaves 0 to 2, which is three.
    Output("pat: kill 6", agent);
    EXPECT_EQ(AsCompound(agent).GetPartSlotCount(), 5u);
    Output("pat: kill 4 pat: kill 3", agent);
    EXPECT_EQ(AsCompound(agent).GetPartSlotCount(), 3u);
    EXPECT_EQ(Output("scam targ 1 scam null 0 outv 1", agent), "1") << "no camera part: the main camera";
}

TEST_F(CompoundAgents, GraphsScrollAndSkipLinesWithoutARange) {
    AgentHandle agent = Make();
    auto* graph = new UIGraph(Images("panel50"), 0, 0, Vector2D(), 1, 10);
    ASSERT_TRUE(AsCompound(agent).AddPart(2, graph));
    // The pointer is kept for the whole test, so the pixel checks count on the graph redrawing
    // into this same bitmap after each value.
    Bitmap* bitmap = graph->GetCanvas()->GetCurrentBitmap();
    ASSERT_NE(bitmap, nullptr);
    const auto lit = [&](int x, int y) { return bitmap->GetPixels()[y * bitmap->GetWidth() + x] != 0; };
    // A flat line first: fed, kept, never drawn, nothing divided by zero.
    graph->AddLine(255, 0, 0, 5.0f, 5.0f);
    graph->AddLine(255, 255, 255, 0.0f, 1.0f);
    for (float value : {0.0f, 1.0f, 1.0f}) {
        graph->AddValue(0, 5.0f);
        graph->AddValue(1, value);
    }
    // Points at x = 70, 80, 90 (N = 10, W = 100): y = 50, 0, 0.
    EXPECT_TRUE(lit(90, 0));
    EXPECT_TRUE(lit(80, 0));
    // Halfway along the segment from (70, 50) to (80, 0), which shows that the points are joined
    // and not merely dotted.
    EXPECT_TRUE(lit(75, 25));
    // Nothing is drawn left of the oldest point: three values reach back only to x = 70.
    EXPECT_FALSE(lit(60, 49));
    // The flat line still stored its three values although it is never drawn.
    EXPECT_EQ(graph->GetLines()[0].nextIndex, 3);
    graph->AddValue(7, 1.0f);  // no such line
    for (int i = 0; i < 9; ++i)
        graph->AddValue(1, 0.5f);
    EXPECT_TRUE(graph->GetLines()[1].wrapped);
    EXPECT_EQ(graph->GetLines()[1].nextIndex, 2);
    // The newest value is always drawn at x = 90. After nine values of 0.5 the last 1.0 has moved
    // to the left end, so column 90 is lit at row 25 and no longer at row 0.
    EXPECT_FALSE(lit(90, 0)) << "scrolled away";
    EXPECT_TRUE(lit(90, 25));

    // A graph with room for no values must drop each one and keep its index at 0, since there is
    // no slot to write to or wrap around.
    auto* empty = new UIGraph(Images("panel50"), 0, 0, Vector2D(), 1, 0);
    ASSERT_TRUE(AsCompound(agent).AddPart(3, empty));
    empty->AddLine(1, 2, 3, 0.0f, 1.0f);
    empty->AddValue(0, 0.5f);
    EXPECT_TRUE(empty->GetLines()[0].values.empty());
    EXPECT_EQ(empty->GetLines()[0].nextIndex, 0);
}

// Text parts over "panel50" (100 x 50) with the 10-pixel font: glyphs 6
// wide, the space 4.
class TextParts : public CompoundAgents {
protected:
    // The entry sits 100 below the fixed text, which puts it at y 300 in the world, and it posts
    // message 77 on Return. The agent owns both parts, so the raw pointers are good only while it
    // lives.
    void SetUp() override {
        CompoundAgents::SetUp();
        agent = Make();
        fixed = new UIFixedText(Images("panel50"), 0, 0, Vector2D(), 1, "font");
        entry = new UIText(Images("panel50"), 0, 0, Vector2D(0, 100), 1, 77, "font");
        ASSERT_TRUE(AsCompound(agent).AddPart(1, fixed));
        ASSERT_TRUE(AsCompound(agent).AddPart(2, entry));
    }
    // (start, end, y) of each line after laying the text out.
    std::vector<std::vector<int>> Layout(const std::string& text) {
        fixed->SetText(text);
        fixed->WrapText();
        std::vector<std::vector<int>> out;
        for (const UITextBase::Line& line : fixed->GetLines())
            out.push_back({line.start, line.end, line.y});
        return out;
    }
    // Rows of the canvas holding any opaque pixel.
    static std::vector<int> InkedRows(UITextBase& part) {
        // Rows are gathered from the top and each is added once, thanks to the break, so front()
        // is the first inked row and back() the last. A blank page gives an empty list.
        Bitmap* bitmap = part.GetCanvas()->GetCurrentBitmap();
        std::vector<int> rows;
        for (int y = 0; y < bitmap->GetHeight(); ++y)
            for (int x = 0; x < bitmap->GetWidth(); ++x)
                if (bitmap->GetPixels()[y * bitmap->GetWidth() + x] != 0) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }

    AgentHandle agent;
    UIFixedText* fixed = nullptr;
    UIText* entry = nullptr;
};

TEST_F(TextParts, LayoutBreaksAtSpacesCutsLongWordsAndFillsPages) {
    using Lines = std::vector<std::vector<int>>;
    // Available width 84: fourteen glyphs of 6.
    struct Case {
        const char* text;
        Lines lines;
    };
    // Each expected triple is start, end and y, with the end exclusive and the breaking space or
    // newline left out of both lines. Margins of 8 leave 100 - 16 = 84 pixels, and a line of
    // exactly 84 still fits. An empty text still has one empty line, so there is always a line to
    // draw or to put a cursor on.
    const Case cases[] = {
        {"", {{0, 0, 8}}},
        // "aaaaaaaaaa bbbb": 10 glyphs, the space (4), then "bbb" fits (82)
        // but not the fourth b: the break is after the first word.
        {"aaaaaaaaaa bbbb", {{0, 10, 8}, {11, 15, 18}}},
        // A space before '!' never breaks: the word is cut where it overflows.
        {"aaaaaaaaaa !bbbbb", {{0, 14, 8}, {14, 17, 18}}},
        {"a\n\nb", {{0, 1, 8}, {2, 2, 18}, {3, 4, 28}}},
        {"aaaaaaaaaaaaaaaaa", {{0, 14, 8}, {14, 17, 18}}},
        // Page limit 32: lines at 8, 18, 28, then a new page at 8.
        {"a\nb\nc\nd", {{0, 1, 8}, {2, 3, 18}, {4, 5, 28}, {6, 7, 8}}},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n"))
            text.replace(at, 2, "\n");
        EXPECT_EQ(Layout(text), c.lines) << c.text;
    }
    // Counts on the last case still being laid out: three lines on page 0 and the fourth on page
    // 1. A case added after it would change this number.
    EXPECT_EQ(fixed->GetPageCount(), 2);
    // A page number beyond the last is ignored, not clamped, so page 0 stays shown.
    fixed->SetPage(5);
    EXPECT_EQ(fixed->GetPage(), 0);
    fixed->SetPage(1);
    EXPECT_EQ(fixed->GetPage(), 1);
    // The only line of page 1 starts again at the top margin, so the first ink is on row 8.
    EXPECT_EQ(InkedRows(*fixed).front(), 8);
    // A format that leaves one page: the page shown is the last there is.
    fixed->SetFormat(TextPartFormat{8, 0, 8, 0, 0, 0, 0});
    // Without top and bottom margins the page limit is 50 - 10 = 40, so the four lines sit at 0,
    // 10, 20 and 30 on a single page, and page 1 no longer exists.
    fixed->DrawPage();
    EXPECT_EQ(fixed->GetPage(), 0);
    // Characters the font lacks are skipped.
    EXPECT_EQ(Layout("a\x80"
                     "b"),
              (Lines{{0, 3, 0}}));
}

// The layout rules written out plainly, one character at a time, for
// comparison with the part's own (which takes runs of known characters at
// once): lines (start, end, y) then pages (first, end) as flat lists.
std::vector<int> PlainLayout(const std::string& text, int width, int height, const TextPartFormat& format,
                             const std::function<int(char)>& widthOf, int h) {
    std::vector<int> lines, pages;
    const int available = width - format.rightMargin - format.leftMargin;
    // The lowest y at which a line no longer fits. With a height of 50, a bottom margin of 8 and a
    // font height of 10 it is 32.
    const int pageLimit = height - format.bottomMargin - h;
    // A space directly before '!', ':' or '?' is no break, which keeps the stop with its word. A
    // space at the very end of the text is one.
    const auto isBreak = [&](size_t at) {
        return text[at] == ' ' &&
               (at + 1 >= text.size() || (text[at + 1] != '!' && text[at + 1] != ':' && text[at + 1] != '?'));
    };
    int y = format.topMargin, lineWidth = 0, pageFirst = 0;
    size_t lineStart = 0, i = 0;
    for (; i < text.size(); ++i) {
        if (text[i] == '\n') {
            lines.insert(lines.end(), {static_cast<int>(lineStart), static_cast<int>(i), y});
            y += format.lineSpacing + h;
            lineStart = i + 1;
            lineWidth = 0;
        } else {
            lineWidth += widthOf(text[i]);
            if (lineWidth > available) {
                // Walks back from the character that overflowed to the nearest break after the
                // line's start. If there is none, the word is cut at the overflowing character.
                // When that character is itself first on the line, j equals lineStart and the line
                // comes out empty.
                size_t j = i;
                while (j > lineStart + 1 && !isBreak(j))
                    --j;
                if (!isBreak(j) || j <= lineStart)
                    j = i;
                lines.insert(lines.end(), {static_cast<int>(lineStart), static_cast<int>(j), y});
                // Spaces at the break belong to neither line. The new line starts at the next
                // other character, whose width is counted here because the loop's own increment
                // steps past it. This also guarantees progress when a single glyph is wider than
                // the line.
                for (i = j; i < text.size() && text[i] == ' ';)
                    ++i;
                y += format.lineSpacing + h;
                lineStart = i;
                lineWidth = i < text.size() ? widthOf(text[i]) : 0;
            }
        }
        // Tested after every character and not only after a new line. With a top margin at or past
        // the limit, each character therefore closes a page, even one without lines, and the part
        // has to do the same.
        if (y >= pageLimit) {
            pages.insert(pages.end(), {pageFirst, static_cast<int>(lines.size() / 3)});
            pageFirst = static_cast<int>(lines.size() / 3);
            y = format.topMargin;
        }
    }
    // Skipping trailing spaces can leave i at the text's size, and the loop then adds one more.
    // Fourteen glyphs and a space end with i = 16 for a size of 15, so both bounds are clamped and
    // the last line is (15, 15).
    const size_t end = std::min(i, text.size());
    lines.insert(lines.end(), {static_cast<int>(std::min(lineStart, end)), static_cast<int>(end), y});
    pages.insert(pages.end(), {pageFirst, static_cast<int>(lines.size() / 3)});
    // Separates the line triples from the page pairs, so that a value moved from one list to the
    // other cannot go unnoticed.
    lines.push_back(-1);
    lines.insert(lines.end(), pages.begin(), pages.end());
    return lines;
}

TEST_F(TextParts, TheLayoutOfRandomTextsFollowsThePlainRules) {
    const int font = ClonedEntityImage::LoadFont("font");
    ClonedEntityImage& canvas = *fixed->GetCanvas();
    // Measures one character at a time on the part's own canvas and font, so both layouts work
    // from the same glyph widths and can differ only in their rules.
    const auto widthOf = [&](char c) {
        int width = 0, height = 0;
        canvas.MeasureText(std::string(1, c), font, width, height);
        return width;
    };
    const int h = compound_sprites::kFontHeight;
    // Words, spaces before and after stops, newlines, and a character the
    // font lacks (width 0); formats from roomy to narrower than one glyph
    // and to a top margin below the page limit, or a line wider than any.
    const std::string alphabet = "abcdefgh      !:?\n\x90XY";
    // The fixed seed makes every run use the same texts and formats, so a round reported as
    // failing can be repeated.
    std::mt19937 random(22);
    for (int round = 0; round < 400; ++round) {
        std::string text(random() % 120, ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        TextPartFormat format;
        // Margins of up to 49 on each side leave as little as 2 pixels, less than one 6-pixel
        // glyph.
        format.leftMargin = static_cast<int>(random() % 50);
        format.rightMargin = static_cast<int>(random() % 50);
        // A top margin of up to 39 can exceed the page limit, which is as low as 50 - 19 - 10 =
        // 21.
        format.topMargin = static_cast<int>(random() % 40);
        format.bottomMargin = static_cast<int>(random() % 20);
        format.lineSpacing = static_cast<int>(random() % 4);
        if (round % 50 == 0)
            format.leftMargin = -(1 << 27);  // a line wider than any text
        fixed->SetFormat(format);
        fixed->SetText(text);
        fixed->WrapText();
        // Flattened in the same order as PlainLayout: lines, then -1, then pages.
        std::vector<int> laid;
        for (const UITextBase::Line& line : fixed->GetLines())
            laid.insert(laid.end(), {line.start, line.end, line.y});
        laid.push_back(-1);
        for (const UITextBase::Page& page : fixed->GetPages())
            laid.insert(laid.end(), {page.firstLine, page.endLine});
        ASSERT_EQ(laid, PlainLayout(text, canvas.GetWidth(), canvas.GetHeight(), format, widthOf, h))
            << "round " << round << ": \"" << text << "\"";
    }
}

TEST_F(TextParts, BottomJustificationDrawsOneLineAtThirtyTwo) {
    // The last field, 4, moves the page's text to the bottom. One line of height 10 above a margin
    // of 8 starts at 50 - 8 - 10 = 32 and ends on row 41, where it would otherwise start at 8.
    fixed->SetFormat(TextPartFormat{8, 8, 8, 8, 0, 0, 4});
    fixed->SetText("abc");
    const std::vector<int> rows = InkedRows(*fixed);
    // Calling front() or back() on an empty vector is undefined, so a blank canvas has to end the
    // test here.
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), 32);
    EXPECT_EQ(rows.back(), 41);
}

TEST_F(TextParts, TypingStaysOnOnePageAndReturnPostsTheMessage) {
    InputManager& input = theAppHost().GetInputManager();
    input.SetKeyboardFocus(entry, true);
    ASSERT_NE(entry->GetCursor(), nullptr);
    EXPECT_FALSE(entry->TakeCharacter(8)) << "backspace on an empty text";
    EXPECT_FALSE(entry->TakeCharacter(0x80)) << "past the font";
    EXPECT_FALSE(entry->TakeCharacter(7));
    int typed = 0;
    // The limit of 1000 ends the loop if the entry never refuses a character, so the test fails
    // instead of hanging.
    while (entry->TakeCharacter('x') && typed < 1000)
        ++typed;
    // An entry accepts only what keeps it on one page. Lines fit at 8, 18 and 28, and a 43rd
    // character would need a line at 38, past the limit of 32.
    EXPECT_EQ(typed, 14 * 3) << "three lines of fourteen";
    const std::string full = entry->GetText();
    EXPECT_FALSE(entry->TakeCharacter('y'));
    EXPECT_EQ(entry->GetText(), full);
    // Backspace still works on a full entry and takes off exactly one character.
    EXPECT_TRUE(entry->TakeCharacter(8));
    EXPECT_EQ(entry->GetText().size(), full.size() - 1);
    DrainMessages();
    EXPECT_TRUE(entry->TakeCharacter(13));
    const std::vector<AgentMessage> posted = DrainMessages();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, 77);
    EXPECT_TRUE(posted[0].to == agent);

    // With message number 0, Return is refused and nothing is posted, unlike the entry with 77.
    auto* silent = new UIText(Images("panel50"), 0, 0, Vector2D(0, 200), 1, 0, "font");
    ASSERT_TRUE(AsCompound(agent).AddPart(3, silent));
    EXPECT_FALSE(silent->TakeCharacter(13));
    EXPECT_FALSE(silent->TakeCharacter(9));
    EXPECT_TRUE(DrainMessages().empty());
    // Losing the focus takes the cursor away.
    input.SetKeyboardFocus(silent, true);
    EXPECT_EQ(entry->GetCursor(), nullptr);
    EXPECT_NE(silent->GetCursor(), nullptr);
}

TEST_F(TextParts, AClickInsideTheEntryGivesTheFocusButNotOnItsRightEdge) {
    InputManager& input = theAppHost().GetInputManager();
    AgentHandle clicker = RegisterKind(2, 9, 9);
    SKIVVar zero;
    zero.SetInteger(0);
    // The entry's image spans x 100 .. 199, y 300 .. 349.
    struct Case {
        float x, y;
        bool focus;
    };
    // Here the right and bottom edges are exclusive: x 200 and y 350 miss, while the last pixel
    // (199, 349) hits. A button's box rule would take its edge.
    const Case cases[] = {{200.0f, 310.0f, false}, {150.0f, 350.0f, false}, {199.0f, 349.0f, true}};
    for (const Case& c : cases) {
        // Clears the focus first, so that focus left by an earlier case cannot pass for a result
        // of this click.
        input.SetKeyboardFocus(nullptr, true);
        clicker.GetAgent().MoveTo(c.x, c.y);
        AsCompound(agent).HandleUI(AgentMessage(clicker, agent, 92, zero, zero, 0));
        EXPECT_EQ(input.GetKeyboardFocus() == entry, c.focus) << c.x << "," << c.y;
    }
    EXPECT_EQ(Output("part 2 fcus", agent), "");
    EXPECT_EQ(input.GetKeyboardFocus(), entry);
    AgentHandle none;
    // Without a target the command takes the focus away from whichever part has it.
    Output("targ null fcus", agent);
    EXPECT_EQ(input.GetKeyboardFocus(), nullptr);
}

TEST_F(TextParts, QuotedTextsGetAnswers) {
    struct Case {
        const char* given;
        const char* shown;
    };
    // An answer needs a quote at both ends and a known phrase between them, in upper or lower
    // case. Without quotes, with an unknown phrase or as a single quote character, the text is
    // shown as given.
    const Case cases[] = {
        {"\"flat\"", "It isn't!"},
        {"\"FLAT\"", "It isn't!"},
        {"flat", "flat"},
        {"\"no such phrase\"", "\"no such phrase\""},
        {"\"fl\u00e9t\"", "\"fl\u00e9t\""},
        {"\"", "\""},
    };
    for (const Case& c : cases) {
        fixed->SetText(c.given);
        EXPECT_EQ(fixed->GetText(), c.shown) << c.given;
    }
    // This phrase also switches the display engine to the circular view. The engine is shared, so
    // the quoted "flat" that follows both checks the way back and restores the view.
    fixed->SetText("\"round\"");
    EXPECT_EQ(fixed->GetText(), "It isn't!");
    EXPECT_TRUE(theDisplayEngine().IsCircularView());
    fixed->SetText("\"flat\"");
    EXPECT_FALSE(theDisplayEngine().IsCircularView());
    fixed->SetText("\"\"\"");
    // The phrase picked is not fixed, so the test can only require that the text was replaced.
    EXPECT_NE(fixed->GetText(), "\"\"\"") << "three quotes: any phrase of the table";
    // The same lookup has to work through the script command, where the inner quotes are escaped
    // once for C++ and once for the script.
    EXPECT_EQ(Output("part 1 ptxt \"\\\"flat\\\"\" outs ptxt", agent), "It isn't!");
}

}  // namespace
