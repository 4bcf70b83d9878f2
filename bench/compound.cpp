// Compound agents side by side with what they are made of: (a) ticks of 200
// compound agents of 8 parts (buttons with hover animations, one graph fed
// each tick) beside 1,600 simple agents showing the same images; (b) a
// graph's redraw of 4 lines of 200 values beside the same segments drawn in
// a plain loop; (c) the layout of a 4 KB text beside a loop summing its
// glyph widths; (d) moving a vehicle with 100 passengers beside moving 101
// simple agents one by one. Ticks report their heap allocations.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "agents/AgentManager.h"
#include "agents/CompoundAgent.h"
#include "agents/PointerAgent.h"
#include "agents/UIParts.h"
#include "agents/UITextParts.h"
#include "agents/Vehicle.h"
#include "app/App.h"
#include "bench/AgentWorld.h"
#include "common/Catalogue.h"
#include "common/DirectoryTable.h"
#include "common/FilePath.h"
#include "display/Bitmap.h"
#include "display/ClonedEntityImage.h"
#include "display/DisplayEngine.h"
#include "tests/support/CompoundSprites.h"
#include "world/World.h"

namespace {

using bench_support::Allocations;

// The simple agents are counted as kCompounds * kPartsEach, 200 * 8 = 1,600, so changing either
// constant keeps both tick benchmarks at the same number of images.
constexpr int kCompounds = 200;
constexpr int kPartsEach = 8;
constexpr int kGraphLines = 4;
constexpr int kGraphValues = 200;
constexpr int kTextBytes = 4096;
constexpr int kPassengers = 100;

FilePath Images(const std::string& name) { return FilePath(name + ".s16", IMAGES_DIR); }

// Every benchmark calls this first, since any of them may be the first or only one to run; the
// flag makes the later calls do nothing.
void PrepareWorld() {
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    bench_support::PrepareAgentWorld("compound", compound_sprites::WriteAll);
    // The pointer's catalogue entry is read from a string, so it needs no file. It has to be in
    // place before EnsurePointer creates the pointer.
    std::istringstream pointer("TAG \"Pointer Information\"\n\"2 1 1\"\n\"5 2\"\n\"Cursor\"\n");
    theCatalogue().ReadStream(pointer, "pointer.catalogue");
}

// The world's pointer (made again after a benchmark killed every agent), on
// the "Cursor" sprite with its hotspot over the first compound agent's
// buttons: every button tests the hotspot each tick, and that agent's
// buttons hover. Simple agents tick beside the same pointer.
void EnsurePointer() {
    if (!thePointer().IsValid())
        thePointer() = theAgentManager().CreatePointer();
}

// The two counter names are the keys CompoundReporter::ReportRuns searches for; a name changed
// here alone would make the closing ratios vanish.
void ReportTicks(benchmark::State& state, long long allocations) {
    bench_support::ReportTicks(state, allocations, "per_second", "allocs_per_iteration");
}

// (a) Part 0 and six buttons animating over "panel", one graph.
void BM_TickCompoundAgents(benchmark::State& state) {
    PrepareWorld();
    EnsurePointer();
    AgentManager& manager = theAgentManager();
    const uint8_t animation[] = {0, 1, 2, 255};
    std::vector<UIGraph*> graphs;
    for (int i = 0; i < kCompounds; ++i) {
        AgentHandle agent = manager.CreateCompoundAgent(2, 6, 1, Images("panel"), 3, 0, 1000);
        CompoundAgent& compound = agent.GetCompoundAgent();
        // A grid of 20 columns and 10 rows: agent 45 stands in column 5 of row 2, at (250, 80).
        compound.MoveTo(static_cast<float>(50 * (i % 20)), static_cast<float>(40 * (i / 20)));
        compound.SetAnimation(animation, 4, 0);
        // Parts 1 to 6 are the buttons. With part 0 from the creation and the graph as part 7,
        // that makes eight.
        for (int part = 1; part < kPartsEach - 1; ++part) {
            compound.AddPart(part, new UIButton(Images("panel"), 0, 3, Vector2D(0, 0), part, {1, 2, 255}, 1000, 0));
            compound.SetAnimation(animation, 4, part);
        }
        auto* graph = new UIGraph(Images("panel"), 0, 0, Vector2D(0, 0), kPartsEach, 16);
        graph->AddLine(255, 255, 255, 0.0f, 1.0f);
        compound.AddPart(kPartsEach - 1, graph);
        // The bare pointers let the loop feed the graphs without looking up their parts; they are
        // used only while the agents live.
        graphs.push_back(graph);
    }
    // Five ticks run before the loop, so what the agents do only in their first ticks is neither
    // timed nor counted as allocations.
    for (int i = 0; i < 5; ++i)
        manager.UpdateAllAgents();
    long long allocations = 0;
    int tick = 0;
    for (auto _ : state) {
        const long long before = Allocations();
        // One graph is fed each tick, in turn: tick 0 feeds graph 0, and tick 200 comes back to
        // it. The values run from 0 to 6/7, within the line's range of 0 to 1. Feeding lies
        // between the two readings of the counter, so its allocations count too.
        graphs[static_cast<size_t>(tick % kCompounds)]->AddValue(0, static_cast<float>(tick % 7) / 7.0f);
        manager.UpdateAllAgents();
        allocations += Allocations() - before;
        ++tick;
    }
    ReportTicks(state, allocations);
    manager.KillAllAgents();
    manager.UpdateAllAgents();
}

void BM_TickSimpleAgents(benchmark::State& state) {
    PrepareWorld();
    EnsurePointer();
    AgentManager& manager = theAgentManager();
    const uint8_t animation[] = {0, 1, 2, 255};
    for (int i = 0; i < kCompounds * kPartsEach; ++i) {
        AgentHandle agent = manager.CreateSimpleAgent(2, 6, 2, Images("panel"), 3, 0, 1000 + i % kPartsEach);
        // The same 20 by 10 grid as the compound agents. Each row takes 160 agents, which pass
        // over the 20 columns eight times, so eight simple agents share a place as the eight parts
        // of a compound do.
        agent.GetAgentPointer()->MoveTo(static_cast<float>(50 * (i % 20)), static_cast<float>(40 * (i / 160)));
        agent.GetAgentPointer()->SetAnimation(animation, 4, 0);
    }
    for (int i = 0; i < 5; ++i)
        manager.UpdateAllAgents();
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = Allocations();
        manager.UpdateAllAgents();
        allocations += Allocations() - before;
    }
    ReportTicks(state, allocations);
    manager.KillAllAgents();
    manager.UpdateAllAgents();
}

// (b) Four lines of 200 values over the 100 x 50 canvas.
struct GraphFixture {
    GraphFixture() : graph(Images("panel50"), 0, 0, Vector2D(0, 0), 1, kGraphValues) {
        for (int line = 0; line < kGraphLines; ++line) {
            graph.AddLine(255, 64 * line, 0, 0.0f, 1.0f);
            for (int i = 0; i < kGraphValues + 17; ++i)
                graph.AddValue(line, static_cast<float>((i * (line + 3)) % 101) / 100.0f);
        }
    }
    UIGraph graph;
};

void BM_GraphRedraw(benchmark::State& state) {
    PrepareWorld();
    GraphFixture fixture;
    for (auto _ : state)
        fixture.graph.Redraw();
    // The zero is not a measurement: allocations are counted only in the two tick benchmarks, and
    // the reporter's closing lines use only the compound tick's count.
    ReportTicks(state, 0);
}

void BM_GraphPlainLines(benchmark::State& state) {
    PrepareWorld();
    GraphFixture fixture;
    Bitmap* bitmap = fixture.graph.GetCanvas()->GetCurrentBitmap();
    const int w = bitmap->GetWidth();
    const int h = bitmap->GetHeight();
    // The same segments, computed once.
    struct Segment {
        int x1, y1, x2, y2;
        // Blue is left out because the fixture gives each of its lines a blue of 0, and the
        // drawing call below passes that 0 itself.
        uint8_t red, green;
    };
    std::vector<Segment> segments;
    for (const UIGraph::Line& line : fixture.graph.GetLines()) {
        // Reading starts at nextIndex and wraps at the end of the array, so the values come out in
        // the order they are plotted, left to right.
        int index = line.nextIndex;
        int px = 0, py = 0;
        for (int k = 0; k < kGraphValues; ++k) {
            // Integer division spreads 200 values over the canvas width: at 100 pixels, values 0
            // and 1 share x = 0 and value 199 lands on x = 99. Below, y is turned over, since
            // bitmap rows count downwards: a value of 0.5 on a height of 50 gives 25.
            const int x = k * w / kGraphValues;
            const int y = static_cast<int>(h - line.values[static_cast<size_t>(index)] * h);
            if (k > 0)
                segments.push_back({px, py, x, y, line.red, line.green});
            px = x;
            py = y;
            index = (index + 1) % kGraphValues;
        }
    }
    DisplayEngine& engine = theDisplayEngine();
    for (auto _ : state) {
        // Clearing is timed, so each iteration draws onto an empty canvas. The first point of a
        // line has no predecessor, which leaves 199 segments a line and 796 in all.
        bitmap->Clear();
        for (const Segment& s : segments)
            engine.DrawLineToBitmap(bitmap, s.x1, s.y1, s.x2, s.y2, s.red, s.green, 0);
    }
    ReportTicks(state, 0);
}

// (c) 4 KB of words over "panel50" with the 10-pixel font.
std::string FourKilobytes() {
    std::string text;
    const char* words[] = {"compound ", "agents ", "show ", "text ", "in ", "pages!\n", "wrapped ", "lines "};
    for (int i = 0; text.size() < kTextBytes; ++i)
        text += words[i % 8];
    // Whole words are added until the length reaches 4,096, then the excess is cut. The eight
    // words make 50 bytes, so the loop stops at 4,100 and the text ends in "li". Both text
    // benchmarks therefore work on identical bytes.
    text.resize(kTextBytes);
    return text;
}

void BM_TextLayout(benchmark::State& state) {
    PrepareWorld();
    UIFixedText text(Images("panel50"), 0, 0, Vector2D(0, 0), 1, "font");
    // The text is set once, outside the timing; each iteration then calls WrapText on the same
    // text to lay it out again.
    text.SetText(FourKilobytes());
    for (auto _ : state) {
        text.WrapText();
        benchmark::DoNotOptimize(text.GetLines().data());
    }
    ReportTicks(state, 0);
}

void BM_GlyphWidthSum(benchmark::State& state) {
    PrepareWorld();
    UIFixedText text(Images("panel50"), 0, 0, Vector2D(0, 0), 1, "font");
    const std::string source = FourKilobytes();
    int widths[256];
    // Every byte value is measured once as a string of one character, before the loop, so the
    // timed part is only table look-ups and additions.
    for (int c = 0; c < 256; ++c) {
        int height = 0;
        text.GetCanvas()->MeasureText(std::string(1, static_cast<char>(c)), ClonedEntityImage::LoadFont("font"),
                                      widths[c], height);
    }
    for (auto _ : state) {
        int sum = 0;
        // The bytes are read as unsigned char because they index the table: a plain char may be
        // negative from 128 up.
        for (unsigned char c : source)
            sum += widths[c];
        benchmark::DoNotOptimize(sum);
    }
    ReportTicks(state, 0);
}

// (d) A vehicle carrying 100 boxes moved back and forth.
void BM_MoveVehicle(benchmark::State& state) {
    PrepareWorld();
    AgentManager& manager = theAgentManager();
    AgentHandle handle = manager.CreateVehicle(2, 7, 1, Images("cart"), 1, 0, 3000);
    Vehicle& cart = handle.GetVehicle();
    cart.MoveTo(100.0f, 100.0f);
    cart.SetCabinCapacity(0);
    // The cart is placed before the boxes are put at x = 110 to 149 and handed to it. From then on
    // the timed loop moves only the cart.
    for (int i = 0; i < kPassengers; ++i) {
        AgentHandle box = manager.CreateSimpleAgent(2, 8, 1, Images("Cursor"), 1, 0, 500);
        box.GetAgentPointer()->MoveTo(110.0f + static_cast<float>(i % 40), 110.0f);
        cart.StartCarrying(box);
    }
    float dx = 1.0f;
    for (auto _ : state) {
        cart.MoveBy(dx, 0.0f);
        // The direction flips after each move, so the cart swings between x = 100 and x = 101
        // however many iterations are run.
        dx = -dx;
    }
    ReportTicks(state, 0);
    manager.KillAllAgents();
    manager.UpdateAllAgents();
}

void BM_MoveSimpleAgents(benchmark::State& state) {
    PrepareWorld();
    AgentManager& manager = theAgentManager();
    std::vector<AgentHandle> agents;
    // An agent with the cart's image stands in for the vehicle, so with the 100 boxes the loop
    // makes 101 separate moves.
    agents.push_back(manager.CreateSimpleAgent(2, 7, 2, Images("cart"), 1, 0, 3000));
    for (int i = 0; i < kPassengers; ++i)
        agents.push_back(manager.CreateSimpleAgent(2, 8, 1, Images("Cursor"), 1, 0, 500));
    for (size_t i = 0; i < agents.size(); ++i)
        agents[i].GetAgentPointer()->MoveTo(110.0f + static_cast<float>(i % 40), 110.0f);
    float dx = 1.0f;
    for (auto _ : state) {
        for (AgentHandle& agent : agents)
            agent.GetAgentPointer()->MoveBy(dx, 0.0f);
        dx = -dx;
    }
    ReportTicks(state, 0);
    agents.clear();
    manager.KillAllAgents();
    manager.UpdateAllAgents();
}

// CompoundReporter finds these runs by their exact names. An Arg would add a suffix such as "/8"
// to the name, and the look-ups in Finalize would have to follow.
BENCHMARK(BM_TickCompoundAgents)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickSimpleAgents)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GraphRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GraphPlainLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlyphWidthSum)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveVehicle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveSimpleAgents)->Unit(benchmark::kMicrosecond);

// The usual table, then each pair's time ratio against its target.
class CompoundReporter : public benchmark::ConsoleReporter {
public:
    // The base class prints its table first, then the figures are kept by name for Finalize. A
    // later run of the same name replaces the earlier one.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto counter = run.counters.find("per_second");
            if (counter != run.counters.end())
                m_rates[run.benchmark_name()] = counter->second.value;
            auto allocations = run.counters.find("allocs_per_iteration");
            if (allocations != run.counters.end())
                m_allocations[run.benchmark_name()] = allocations->second.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        Ratio("ticks: 200 compound agents / 1,600 simple agents", "BM_TickCompoundAgents", "BM_TickSimpleAgents", 1.5);
        std::printf("allocations per compound tick: %.2f (target 0)\n", m_allocations["BM_TickCompoundAgents"]);
        Ratio("graph redraw / plain line loop", "BM_GraphRedraw", "BM_GraphPlainLines", 1.3);
        Ratio("4 KB layout / glyph width sum", "BM_TextLayout", "BM_GlyphWidthSum", 2.0);
        Ratio("vehicle with 100 passengers / 101 simple agents", "BM_MoveVehicle", "BM_MoveSimpleAgents", 1.5);
    }

private:
    // The stored figures are rates, so the time ratio is the peer's rate over ours: 2,000 a second
    // against the peer's 3,000 gives 1.50. A benchmark that did not run has no rate and reads as
    // 0; the pair is then passed over, which also avoids dividing by zero.
    void Ratio(const char* what, const char* ours, const char* peer, double target) {
        const double a = m_rates[ours], b = m_rates[peer];
        if (a > 0 && b > 0)
            std::printf("%s (time): %.2f (target at most %.2f)\n", what, b / a, target);
    }
    std::map<std::string, double> m_rates;
    std::map<std::string, double> m_allocations;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CompoundReporter reporter;
    // The run calls ReportRuns as results arrive and Finalize at the end, so the ratios follow the
    // table. Targets are only printed: the program returns 0 whether or not they are met.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
