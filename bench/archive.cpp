// The archive against zlib alone: a 10 MB object graph is written and read
// back through OmbrelianArchive, and the same plain bytes are deflated and
// inflated by zlib at the same level. The ratio of the two shows what the
// archive adds on top of the compression.
#include <benchmark/benchmark.h>
#include <zlib.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "common/PersistantObject.h"

namespace {

class BenchNode : public PersistantObject {
public:
    const char* GetClassName() const override { return "BenchNode"; }
    bool Write(OmbrelianArchive& archive) const override {
        archive.WriteInt32(id);
        archive.WriteVector2D(position);
        archive.WriteString(name);
        archive.WriteInt32(static_cast<int32_t>(links.size()));
        for (const PersistantObject* link : links)
            archive.WriteObject(link);
        return true;
    }
    bool Read(OmbrelianArchive& archive) override {
        archive.ReadInt32(id);
        archive.ReadVector2D(position);
        archive.ReadString(name);
        int32_t count = 0;
        archive.ReadInt32(count);
        links.resize(static_cast<size_t>(count));
        for (PersistantObject*& link : links)
            archive.ReadObject(link);
        return true;
    }

    int32_t id = 0;
    Vector2D position;
    std::string name;
    std::vector<PersistantObject*> links;  // earlier nodes, not owned
};

int benchRegistration = ClassRegistry::Register("BenchNode", []() -> PersistantObject* { return new BenchNode; });

constexpr int kLevel = 6;

// Both sides run on warm memory, as a program that reads again and again
// does. Left to itself glibc hands the pages of the objects one read made
// back to the system when they are freed between reads, so that each timed
// read pays for faulting 20 MB in again (a price set by the host, several
// times the inflate on a virtual machine), while zlib's output buffer stays
// mapped once its first free has raised the mapping threshold; and it
// leaves the merging of the freed objects to the next read's first large
// allocation. Fixed thresholds keep every buffer and object on the heap,
// and without fast bins a free is finished when it returns.
int warmMemory = [] {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MXFAST, 0);
#endif
    return 0;
}();

// About 10 MB of plain archive data: nodes that refer back to earlier ones.
struct Graph {
    std::vector<std::unique_ptr<BenchNode>> nodes;
    std::string archive;  // the whole archive of the graph
    std::string plain;    // its inflated body
};

std::string WriteGraph(const std::vector<std::unique_ptr<BenchNode>>& nodes) {
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    {
        OmbrelianArchive archive(stream, OmbrelianArchive::Save);
        archive.WriteInt32(static_cast<int32_t>(nodes.size()));
        for (const auto& node : nodes)
            archive.WriteObject(node.get());
        archive.Finish();
    }
    return stream.str();
}

// Reads the bytes in place, as zlib alone reads its input: no copy of the
// archive is made for the stream.
class BytesInPlace : public std::streambuf {
public:
    explicit BytesInPlace(const std::string& bytes) {
        char* begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }
};

void ReadGraph(const std::string& bytes, std::vector<std::unique_ptr<PersistantObject>>& out) {
    BytesInPlace buffer(bytes);
    std::istream stream(&buffer);
    OmbrelianArchive archive(stream, OmbrelianArchive::Load);
    int32_t count = 0;
    archive.ReadInt32(count);
    out.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        PersistantObject* object = nullptr;
        archive.ReadObject(object);
        out.emplace_back(object);
    }
}

std::string Deflate(const std::string& plain) {
    z_stream z{};
    deflateInit(&z, kLevel);
    std::string out(deflateBound(&z, plain.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string Inflate(const std::string& compressed, size_t plainSize) {
    z_stream z{};
    inflateInit(&z);
    std::string out(plainSize, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = static_cast<uInt>(compressed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return out;
}

const Graph& TheGraph() {
    static const Graph graph = [] {
        Graph g;
        uint32_t random = 12345;
        const auto next = [&random] { return random = random * 1664525u + 1013904223u; };
        size_t plainSize = 0;
        while (plainSize < 10 * 1000 * 1000) {
            auto node = std::make_unique<BenchNode>();
            node->id = static_cast<int32_t>(g.nodes.size());
            node->position = Vector2D(static_cast<float>(next() % 8000), static_cast<float>(next() % 1200));
            node->name = "agent-" + std::to_string(next() % 100000);
            for (int k = 0; k < 3 && !g.nodes.empty(); ++k)
                node->links.push_back(g.nodes[next() % g.nodes.size()].get());
            // id, class index, two markers, the node's own fields and links
            plainSize += 4 + 4 + 8 + 8 + 4 + 8 + 4 + node->name.size() + 4 + 4 * node->links.size();
            g.nodes.push_back(std::move(node));
        }
        g.archive = WriteGraph(g.nodes);
        std::istringstream stream(g.archive, std::ios::in | std::ios::binary);
        OmbrelianArchive reader(stream, OmbrelianArchive::Load);
        g.plain.clear();
        // The plain body as zlib alone would see it: the version, then the data.
        g.plain.append("\x0c\0\0\0", 4);
        while (!reader.AtEnd()) {
            std::vector<unsigned char> piece;
            reader.ReadBytes(piece, 1);
            g.plain.push_back(static_cast<char>(piece[0]));
        }
        return g;
    }();
    return graph;
}

void ArchiveWriteAndRead(benchmark::State& state) {
    const Graph& graph = TheGraph();
    for (auto _ : state) {
        const std::string bytes = WriteGraph(graph.nodes);
        std::vector<std::unique_ptr<PersistantObject>> objects;
        ReadGraph(bytes, objects);
        benchmark::DoNotOptimize(objects.data());
        state.PauseTiming();
        objects.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(graph.plain.size()));
    state.counters["plain_MB"] = static_cast<double>(graph.plain.size()) / 1e6;
    state.counters["objects"] = static_cast<double>(graph.nodes.size());
}

void ZlibDeflateAndInflate(benchmark::State& state) {
    const Graph& graph = TheGraph();
    for (auto _ : state) {
        const std::string compressed = Deflate(graph.plain);
        const std::string plain = Inflate(compressed, graph.plain.size());
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(graph.plain.size()));
}

void ArchiveWrite(benchmark::State& state) {
    const Graph& graph = TheGraph();
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteGraph(graph.nodes).size());
}

void ZlibDeflate(benchmark::State& state) {
    const Graph& graph = TheGraph();
    for (auto _ : state)
        benchmark::DoNotOptimize(Deflate(graph.plain).size());
}

void ArchiveRead(benchmark::State& state) {
    const Graph& graph = TheGraph();
    // Emptied while the timing is paused, so that letting go of what one
    // read made is no part of the next read.
    std::vector<std::unique_ptr<PersistantObject>> objects;
    for (auto _ : state) {
        ReadGraph(graph.archive, objects);
        benchmark::DoNotOptimize(objects.data());
        state.PauseTiming();
        objects.clear();
        state.ResumeTiming();
    }
}

void ZlibInflate(benchmark::State& state) {
    const Graph& graph = TheGraph();
    const std::string compressed = Deflate(graph.plain);
    for (auto _ : state)
        benchmark::DoNotOptimize(Inflate(compressed, graph.plain.size()).data());
}

}  // namespace

BENCHMARK(ArchiveWriteAndRead)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibDeflateAndInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(ArchiveWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibDeflate)->Unit(benchmark::kMillisecond);
BENCHMARK(ArchiveRead)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibInflate)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
