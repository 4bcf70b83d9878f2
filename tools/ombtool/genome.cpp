// ombtool genome SUB [--catalogue DIR] ...: genome files for content
// authors. Message texts come from DIR's catalogue (default the demo
// game's); an engine error prints its message on standard error and exits 1.
//   dump FILE                 one line per gene the walker's marker scan meets
//   find [...] FILE T S COUNT  the genes a reader finds
//   cross --seed S [...] MUM DAD OUT   a child of two genomes
//   store [--seed S] MAIN WORLD OP...  operations of one genome store
#include "tools/ombtool/GenomeCommand.h"
#include "tools/ombtool/DemoData.h"
#include "tools/ombtool/InputFile.h"

#include "common/BasicException.h"
#include "common/Catalogue.h"
#include "common/Random.h"
#include "creature/Genome.h"
#include "platform/FileSystem.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace ombtool {

namespace {

// Splits the arguments once into options and positionals, loads the catalogue, and passes the
// parsed arguments to the handler chosen by the first word. Each handler checks its own arguments
// and returns an exit code, while engine exceptions pass through to one catch in RunGenome. The
// parsing helpers at the end treat an absent option as success and leave the caller's default in
// place. Positions are printed as file offsets, which are buffer offsets plus the magic.
int RunGenome(const std::vector<std::string>& args);

const Subcommand kGenome{"genome",
                         "genome dump|find|cross|store [--catalogue DIR] ... (dump FILE; "
                         "find [--sex N] [--stage N] [--variant N] [--mode M] [--stop T,S,T2] FILE TYPE SUBTYPE COUNT; "
                         "cross --seed S [--chances MC,MD,DC,DD] [--monikers MUM,DAD] MUM DAD OUT; "
                         "store [--seed S] MAIN WORLD OP...)",
                         RunGenome};
const SubcommandRegistrar genomeRegistrar(kGenome);

// Where the file's bytes begin in a Genome: after the magic.
constexpr std::size_t kMagicSize = 4;

// The search for a marker leaves the cursor just behind it, so each gene's start is the cursor
// less the marker size. A gene at buffer offset 0 is printed as 4.
int DumpGenome(const GenomeArgs& a) {
    if (a.positional.size() != 1)
        return UsageError(kGenome);
    ReadInputFile(a.positional[0], FileKind::Genome);
    Genome genome(a.positional[0], 1, 0, 0, "");
    const std::uint8_t* bytes = genome.GetBytes();
    genome.Reset();
    while (genome.FindNextGeneMarker()) {
        const std::size_t marker = genome.GetCursor() - Genome::kMarkerSize;
        const std::size_t body = marker + Genome::kHeaderSize;
        // The header would run past the buffer, so its bytes must not be read; the dump reports
        // this and ends normally.
        if (body > genome.GetLength()) {
            std::printf("%zu truncated\ngend missing\n", marker + kMagicSize);
            return kOk;
        }
        std::printf("%zu", marker + kMagicSize);
        for (std::size_t i = Genome::kTypeOffset; i < Genome::kHeaderSize; ++i)
            std::printf(" %d", bytes[marker + i]);
        // The last number is the body's length, the distance from the end of the header to the
        // next marker.
        std::printf(" %zu\n", genome.FindMarkerFrom(body) - body);
        // On to the body, as a gene reader's search leaves the cursor.
        for (std::size_t i = Genome::kTypeOffset; i < Genome::kHeaderSize; ++i)
            genome.ReadByte(0, 255);
    }
    const std::size_t end = genome.GetCursor();
    // The length test comes first, so memcmp looks at the bytes only when a whole marker is left.
    if (end + Genome::kMarkerSize <= genome.GetLength() && std::memcmp(bytes + end, "gend", 4) == 0)
        std::printf("gend %zu\n", end + kMagicSize);
    else
        std::printf("gend missing\n");
    return kOk;
}

int Find(const GenomeArgs& a) {
    int type = 0, subtype = 0, count = 0;
    if (a.positional.size() != 4 || !ParseInt(a.positional[1], type) || !ParseInt(a.positional[2], subtype) ||
        !ParseInt(a.positional[3], count) || count < 1)
        return UsageError(kGenome);
    int sex = 1, stage = 0, variant = 0, mode = 0;
    // Passed on as they are when --stop is absent; --stop replaces all three at once.
    std::vector<int> stop{-1, -1, -1};
    // The stage is checked here because it is narrowed to a byte below, where 256 would turn into
    // 0.
    if (!a.Int("--sex", sex) || !a.Int("--stage", stage) || !a.Int("--variant", variant) || !a.Int("--mode", mode) ||
        !a.Ints("--stop", stop, 3) || stage < 0 || stage > 255 ||
        !a.OnlyOptions({"--sex", "--stage", "--variant", "--mode", "--stop"}))
        return UsageError(kGenome);
    ReadInputFile(a.positional[0], FileKind::Genome);
    Genome genome(a.positional[0], sex, static_cast<std::uint8_t>(stage), variant, "");
    genome.Reset();
    // A found gene leaves the cursor behind its header, so the header size is taken off: a gene at
    // buffer offset 10 is printed as 14.
    while (genome.FindNextGene(type, subtype, count, static_cast<SwitchOnMode>(mode), stop[0], stop[1], stop[2]))
        std::printf("%zu\n", genome.GetCursor() - Genome::kHeaderSize + kMagicSize);
    // The loop ends either at the end of the genome or at a stop. The stop line prints the cursor
    // with no header taken off, unlike the lines for found genes.
    if (genome.IsAtEnd())
        std::printf("end\n");
    else
        std::printf("stop %zu\n", genome.GetCursor() + kMagicSize);
    return kOk;
}

// --seed is required, so the random choices of a crossing can be repeated. The counts are printed
// only after the child has been written.
int Cross(const GenomeArgs& a) {
    int seed = 0;
    std::vector<int> chances{0, 0, 0, 0};
    if (a.positional.size() != 3 || !a.Has("--seed") || !a.Int("--seed", seed) || !a.Ints("--chances", chances, 4) ||
        !a.OnlyOptions({"--seed", "--chances", "--monikers"}))
        return UsageError(kGenome);
    // Each chance is passed on as a byte, so a value outside 0 to 255 would wrap round.
    for (int c : chances)
        if (c < 0 || c > 255)
            return UsageError(kGenome);
    std::string mumMoniker, dadMoniker;
    if (const std::string* names = a.Get("--monikers")) {
        // Split at the first comma; either side may be empty, and a second comma stays in the
        // father's moniker.
        const std::size_t comma = names->find(',');
        if (comma == std::string::npos)
            return UsageError(kGenome);
        mumMoniker = names->substr(0, comma);
        dadMoniker = names->substr(comma + 1);
    }
    ReadInputFile(a.positional[0], FileKind::Genome);
    ReadInputFile(a.positional[1], FileKind::Genome);
    // Set before the crossover, which draws on it. A negative seed wraps round: -1 becomes
    // 4294967295.
    theRandomSeed() = static_cast<std::uint32_t>(seed);
    Genome mum(a.positional[0], 0, 0, 0, mumMoniker);
    Genome dad(a.positional[1], 0, 0, 0, dadMoniker);
    Genome child;
    child.CreateByCrossover("", mum, dad, static_cast<std::uint8_t>(chances[0]), static_cast<std::uint8_t>(chances[1]),
                            static_cast<std::uint8_t>(chances[2]), static_cast<std::uint8_t>(chances[3]));
    try {
        child.Write(a.positional[2]);
    } catch (const Genome::GenomeException& e) {
        // With no system error there is no reason to add, so the exception goes on to RunGenome,
        // which prints its text alone.
        if (e.GetSystemError() == 0)
            throw;
        // The catalogue's sentence, with the system's reason before its stop.
        std::string text = e.what();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
        std::fprintf(stderr, "%s: %s.\n", text.c_str(), platform::SystemErrorText(e.GetSystemError()).c_str());
        return kReportedError;
    }
    std::printf("crossovers %d mutations %d\n", child.GetCrossoverCount(), child.GetPointMutationCount());
    return kOk;
}

int RunGenome(const std::vector<std::string>& args) {
    if (args.empty())
        return UsageError(kGenome);
    GenomeArgs parsed;
    if (!parsed.Parse(std::vector<std::string>(args.begin() + 1, args.end())))
        return UsageError(kGenome);
    const std::string& sub = args[0];
    int (*run)(const GenomeArgs&) = nullptr;
    if (sub == "dump")
        run = DumpGenome;
    else if (sub == "find")
        run = Find;
    else if (sub == "cross")
        run = Cross;
    else if (sub == "store")
        run = RunGenomeStore;
    else
        return UsageError(kGenome);
    try {
        theCatalogue().Clear();
        // Loaded before the handler runs, so that its messages have their texts. As a result, a
        // handler's own argument checks come after the catalogue is read.
        theCatalogue().ReadDirectory(parsed.catalogue.empty() ? DemoCatalogueDirectory() : parsed.catalogue, "en");
        const int code = run(parsed);
        std::fflush(stdout);
        return code == kUsage ? UsageError(kGenome) : code;
    } catch (const BasicException& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.what());
        return kReportedError;
    }
}

}  // namespace

// Accepts a text only if all of it is one number in the range of int. On false, value may have
// changed: "12x" leaves 12 in it.
bool ParseInt(const std::string& text, int& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [stop, error] = std::from_chars(begin, end, value);
    return error == std::errc() && stop == end && !text.empty();
}

// Options may stand anywhere among the positionals, and each takes the next argument as its value
// whatever it looks like, so "--seed -5" works. A lone "--" or "-5" in any other place is
// positional.
bool GenomeArgs::Parse(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            if (i + 1 >= args.size() || options.count(arg))
                return false;
            // Kept out of options, so the handlers need not name it in OnlyOptions.
            if (arg == "--catalogue")
                catalogue = args[++i];
            else
                options[arg] = args[++i];
        } else {
            positional.push_back(arg);
        }
    }
    return true;
}

// The pointer leads into the options map and is null when the option was not given.
const std::string* GenomeArgs::Get(const std::string& name) const {
    auto it = options.find(name);
    return it == options.end() ? nullptr : &it->second;
}

// False means given but malformed; an absent option leaves value as the caller set it.
bool GenomeArgs::Int(const std::string& name, int& value) const {
    const std::string* text = Get(name);
    return !text || ParseInt(*text, value);
}

// values is replaced only when exactly count numbers parse, so a failure leaves the defaults
// whole. With count 3, "1,2" and "1,,2" both fail.
bool GenomeArgs::Ints(const std::string& name, std::vector<int>& values, std::size_t count) const {
    const std::string* text = Get(name);
    if (!text)
        return true;
    std::vector<int> parsed;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text->find(',', start);
        int v = 0;
        if (!ParseInt(text->substr(start, comma - start), v))
            return false;
        parsed.push_back(v);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (parsed.size() != count)
        return false;
    values = parsed;
    return true;
}

// Lets a handler refuse options meant for another subcommand; one unlisted name is enough for
// false.
bool GenomeArgs::OnlyOptions(std::initializer_list<const char*> allowed) const {
    for (const auto& [name, value] : options) {
        bool known = false;
        for (const char* a : allowed)
            known = known || name == a;
        if (!known)
            return false;
    }
    return true;
}

}  // namespace ombtool
