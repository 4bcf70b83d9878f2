// ombtool brain [--catalogue DIR] [--seed S] [--sex N] [--variant N]
//               [--dump-file FILE] GENOME ACTION...
// Builds a brain from GENOME at life stage 0 with its own 256 chemicals (all
// 0), theRandomSeed set to S just before, then runs the actions in order:
//   --input TOKEN:V,V,...  input V_i to neuron i of the lobe TOKEN
//   --chem C=V             chemical C = V
//   --show-lobe I, --show-tract I   report lobe or tract I from now on
//   --updates N            N brain updates, each followed by a report
//   --dream on|off         start or stop dreaming
//   --express STAGE        read the genome's genes of that life stage
//   --decisions            the drive decisions and the instinct count
//   --dump-sizes, --dump-lobe I, --dump-tract I, --dump-neuron L:N,
//   --dump-dendrite T:D    append a dump to FILE ("refused" when refused)
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/BasicException.h"
#include "common/Catalogue.h"
#include "common/Random.h"
#include "creature/Genome.h"
#include "creature/brain/ActionScriptMappings.h"
#include "creature/brain/Brain.h"
#include "creature/brain/Dendrite.h"
#include "creature/brain/Lobe.h"
#include "creature/brain/Neuron.h"
#include "creature/brain/Tract.h"
#include "platform/DurableFiles.h"
#include "tools/ombtool/DemoData.h"
#include "tools/ombtool/InputFile.h"
#include "tools/ombtool/Subcommand.h"

namespace ombtool {

// Declared ahead because kBrain needs its address, while its body hands kBrain to UsageError.
static int RunBrain(const std::vector<std::string>& args);
static const Subcommand kBrain{
    "brain",
    "brain [--catalogue DIR] [--seed S] [--sex N] [--variant N] [--dump-file FILE] GENOME ACTION... "
    "(ACTION: --input TOKEN:V,V,... | --chem C=V | --show-lobe I | --show-tract I | --updates N | "
    "--dream on|off | --express STAGE | --decisions | --dump-sizes | --dump-lobe I | --dump-tract I | "
    "--dump-neuron L:N | --dump-dendrite T:D)",
    RunBrain};
// The constructor registers the command during static initialisation; kBrain stands above it and
// is therefore ready.
static SubcommandRegistrar brainCommand(kBrain);

namespace {

// Sizes the chemical array and also bounds the number --chem accepts, so the two cannot drift
// apart.
constexpr int kChemicalCount = 256;

// One parsed action; which fields count depends on name. --input fills text and values, --chem
// fills first and one value, --dream fills text, the neuron and dendrite dumps fill first and
// second, and the other actions with an operand fill first alone.
struct Action {
    std::string name;
    std::string text;  // the token or the on/off word
    std::vector<float> values;
    int first = 0;
    int second = 0;
};

// The whole text must be the number: "12x" stops before the end and fails, as do an empty text, a
// leading blank or plus sign, and a value too large for T.
template <class T>
bool ParseNumber(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

bool ParseFloat(const std::string& text, float& value) {
    // Without this test strtof would stop at once on an empty text, which is also its end, and the
    // text would pass as 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

// "A:B" into two integers.
bool ParsePair(const std::string& text, int& a, int& b) {
    // "3:12" gives 3 and 12. The split is at the first colon, so "1:2:3" fails because "2:3" is
    // not a whole number.
    const size_t colon = text.find(':');
    return colon != std::string::npos && ParseNumber(text.substr(0, colon), a) &&
           ParseNumber(text.substr(colon + 1), b);
}

// Enters with i at the action's name and leaves it at the last argument used, so that the caller's
// own step moves on to the next action. False means an unknown name, a missing operand or a
// malformed one.
bool ParseAction(const std::vector<std::string>& args, size_t& i, Action& action) {
    action.name = args[i];
    const auto operand = [&](std::string& out) {
        if (i + 1 >= args.size())
            return false;
        out = args[++i];
        return true;
    };
    std::string text;
    if (action.name == "--decisions" || action.name == "--dump-sizes")
        return true;
    if (!operand(text))
        return false;
    if (action.name == "--input") {
        const size_t colon = text.find(':');
        if (colon == std::string::npos)
            return false;
        action.text = text.substr(0, colon);
        size_t start = colon + 1;
        while (true) {
            // For "abcd:0.5,1" start is 5 and the comma at 8, so three characters give 0.5; then
            // start is 9 and no comma is found. The count comma - start is then huge, which substr
            // cuts off at the end of the text, giving 1. A trailing comma leaves an empty value,
            // which ParseFloat refuses.
            const size_t comma = text.find(',', start);
            float value = 0.0f;
            if (!ParseFloat(text.substr(start, comma - start), value))
                return false;
            action.values.push_back(value);
            if (comma == std::string::npos)
                return true;
            start = comma + 1;
        }
    }
    if (action.name == "--chem") {
        const size_t equals = text.find('=');
        float value = 0.0f;
        // The range is checked here because Perform indexes the array with the number as it
        // stands. "5=0.25" gives first 5 and the value 0.25.
        if (equals == std::string::npos || !ParseNumber(text.substr(0, equals), action.first) || action.first < 0 ||
            action.first >= kChemicalCount || !ParseFloat(text.substr(equals + 1), value))
            return false;
        action.values.push_back(value);
        return true;
    }
    if (action.name == "--dream") {
        action.text = text;
        return text == "on" || text == "off";
    }
    if (action.name == "--dump-neuron" || action.name == "--dump-dendrite")
        return ParsePair(text, action.first, action.second);
    // Lobe and tract numbers are not checked against the brain, which does not exist yet; Report
    // passes over those it cannot find.
    if (action.name == "--show-lobe" || action.name == "--show-tract" || action.name == "--updates" ||
        action.name == "--express" || action.name == "--dump-lobe" || action.name == "--dump-tract")
        return ParseNumber(text, action.first);
    return false;
}

// Carries out the actions on a brain and a chemical array that RunBrain owns and that must outlive
// it. What is shown and the update count last from one action to the next, so the order of actions
// shapes the output.
class BrainRun {
public:
    BrainRun(Brain& brain, std::array<float, kChemicalCount>& chemicals, std::ostream* dump)
        : m_brain(brain), m_chemicals(chemicals), m_dump(dump) {}

    // Throws the genome's exception when it cannot be read again.
    void Perform(const Action& action, const std::string& genomePath, int sex, int variant);

private:
    void Report();
    void NoteRefusal(bool dumped);

    Brain& m_brain;
    std::array<float, kChemicalCount>& m_chemicals;
    // Null when no dump file was named; RunBrain refuses dump actions in that case, so Perform
    // uses it without a test.
    std::ostream* m_dump;
    // Being sets, these print in rising order whatever order was asked for, and asking twice shows
    // a lobe or tract once.
    std::set<int> m_shownLobes;
    std::set<int> m_shownTracts;
    int m_updates = 0;
};

void BrainRun::Report() {
    // The count runs on across actions: --updates 2 followed by --updates 1 ends with update 3.
    std::printf("update %d\n", ++m_updates);
    for (int i = 0; i < m_brain.GetLobeCount(); ++i) {
        const Lobe& lobe = *m_brain.GetLobe(i);
        std::printf("winner %d %s %d\n", i, lobe.GetName().c_str(), lobe.GetWinner());
    }
    for (int i : m_shownLobes) {
        const Lobe* lobe = m_brain.GetLobe(i);
        if (!lobe)
            continue;
        for (int n = 0; n < lobe->GetNeuronCount(); ++n) {
            std::printf("state %d %d", i, n);
            for (float state : lobe->GetNeuron(n).states)
                std::printf(" %.6f", static_cast<double>(state));
            std::printf("\n");
        }
    }
    for (int t : m_shownTracts) {
        const Tract* tract = m_brain.GetTract(t);
        if (!tract)
            continue;
        for (int d = 0; d < tract->GetDendriteCount(); ++d) {
            const Dendrite& dendrite = tract->GetDendrite(d);
            std::printf("weight %d %d %d %d", t, d, dendrite.source->id, dendrite.destination->id);
            for (float weight : dendrite.weights)
                std::printf(" %.6f", static_cast<double>(weight));
            std::printf("\n");
        }
    }
}

// The word goes to standard output among the reports, not into the dump.
void BrainRun::NoteRefusal(bool dumped) {
    if (!dumped)
        std::printf("refused\n");
}

// ParseAction has let through only names handled here, so the chain needs no final else.
void BrainRun::Perform(const Action& action, const std::string& genomePath, int sex, int variant) {
    const std::string& name = action.name;
    if (name == "--input") {
        // The place in the list is the neuron number: "abcd:0.5,1" puts 0.5 into neuron 0 and 1
        // into neuron 1.
        for (size_t i = 0; i < action.values.size(); ++i)
            m_brain.AddNeuronInput(action.text, static_cast<int>(i), action.values[i]);
    } else if (name == "--chem") {
        // This is the array whose address RunBrain gave to the brain; ParseAction made sure of the
        // index and of the one value.
        m_chemicals[static_cast<size_t>(action.first)] = action.values[0];
    } else if (name == "--show-lobe") {
        m_shownLobes.insert(action.first);
    } else if (name == "--show-tract") {
        m_shownTracts.insert(action.first);
    } else if (name == "--updates") {
        // Each update gets its own report, so --updates 3 prints three; zero or a negative number
        // does nothing.
        for (int i = 0; i < action.first; ++i) {
            m_brain.Update();
            Report();
        }
    } else if (name == "--dream") {
        m_brain.SetDreaming(action.text == "on");
    } else if (name == "--express") {
        // Opens the genome file afresh at the wanted stage, with the sex and variant of the first
        // reading, and reads it into the brain already running instead of a new one.
        Genome genome(genomePath, sex, static_cast<unsigned char>(action.first), variant, "");
        m_brain.ReadFromGenome(genome);
    } else if (name == "--decisions") {
        for (int d = 0; d < m_brain.GetDriveDecisionCount(); ++d) {
            const DriveDecision decision = m_brain.GetDriveDecision(d);
            std::printf("decision %d %d %d %.6f\n", d, decision.attention, decision.decision,
                        static_cast<double>(decision.value));
        }
        std::printf("instincts %d\n", m_brain.GetInstinctCount());
    } else if (name == "--dump-sizes") {
        m_brain.DumpSizes(*m_dump);
    } else if (name == "--dump-lobe") {
        NoteRefusal(m_brain.DumpLobe(action.first, *m_dump));
    } else if (name == "--dump-tract") {
        NoteRefusal(m_brain.DumpTract(action.first, *m_dump));
    } else if (name == "--dump-neuron") {
        NoteRefusal(m_brain.DumpNeuron(action.first, action.second, *m_dump));
    } else if (name == "--dump-dendrite") {
        NoteRefusal(m_brain.DumpDendrite(action.first, action.second, *m_dump));
    }
}

}  // namespace

// All arguments are parsed before a file is opened, so a malformed action at the end yields the
// usage line without a partial run.
static int RunBrain(const std::vector<std::string>& args) {
    std::string catalogueDirectory = DemoCatalogueDirectory();
    std::string dumpFile;
    std::uint32_t seed = 0;
    int sex = 1;
    int variant = 0;
    size_t i = 0;
    // Options come in pairs of name and value; the first argument in a name's place that does not
    // begin with two dashes is the genome, and everything after it is actions.
    for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
        const std::string& option = args[i];
        if (i + 1 >= args.size())
            return UsageError(kBrain);
        const std::string& value = args[i + 1];
        if (option == "--catalogue") {
            catalogueDirectory = value;
        } else if (option == "--dump-file") {
            dumpFile = value;
        } else if (option == "--seed") {
            if (!ParseNumber(value, seed))
                return UsageError(kBrain);
        } else if (option == "--sex") {
            if (!ParseNumber(value, sex))
                return UsageError(kBrain);
        } else if (option == "--variant") {
            if (!ParseNumber(value, variant))
                return UsageError(kBrain);
        } else {
            return UsageError(kBrain);
        }
        ++i;
    }
    if (i >= args.size())
        return UsageError(kBrain);
    const std::string genomePath = args[i++];
    std::vector<Action> actions;
    bool dumps = false;
    for (; i < args.size(); ++i) {
        Action action;
        if (!ParseAction(args, i, action))
            return UsageError(kBrain);
        dumps = dumps || action.name.rfind("--dump-", 0) == 0;
        actions.push_back(std::move(action));
    }
    // A dump action without a dump file has to stop here, since run would get a null stream for
    // it.
    if (actions.empty() || (dumps && dumpFile.empty()))
        return UsageError(kBrain);

    // The dump replaces the file only once the whole run has been made.
    std::ostringstream dump(std::ios::binary);
    std::optional<platform::ReplacementFile> dumpOut;
    // Opened before the brain is built, so a target that cannot be written is reported before any
    // output appears.
    if (!dumpFile.empty()) {
        dumpOut.emplace(platform::ReplacementFile::Beside(dumpFile));
        if (!dumpOut->IsMade()) {
            std::fprintf(stderr, "ombtool brain: cannot write %s: %s\n", dumpFile.c_str(),
                         dumpOut->GetErrorReason().c_str());
            return kReportedError;
        }
    }
    try {
        // The bytes are not kept; the call is there for its errors, which name a missing file or
        // one of another kind before Genome opens it.
        ReadInputFile(genomePath, FileKind::Genome);
        Catalogue& catalogue = theCatalogue();
        catalogue.Clear();
        catalogue.ReadDirectory(catalogueDirectory, "en");
        LoadActionScriptMappings();
        std::array<float, kChemicalCount> chemicals{};
        std::optional<Genome> genome;
        genome.emplace(genomePath, sex, static_cast<unsigned char>(0), variant, "");
        // Set after the genome is loaded, so that the brain starts from S whatever random numbers
        // the loading may have drawn.
        theRandomSeed() = seed;
        Brain brain;
        brain.SetChemicalArray(chemicals.data());
        brain.ReadFromGenome(*genome);
        // The brain has been read, so the genome is let go before the actions run; --express opens
        // its own.
        genome.reset();
        BrainRun run(brain, chemicals, dumpOut ? &dump : nullptr);
        for (const Action& action : actions)
            run.Perform(action, genomePath, sex, variant);
    } catch (const BasicException& e) {
        // Reports already printed stay on standard output, but returning here skips the writing of
        // the dump, so no partial dump takes the target's place.
        std::fprintf(stderr, "%s\n", e.what());
        return kReportedError;
    }
    // Sends the reports out before an error about the dump can be printed.
    std::fflush(stdout);
    // Replace is tried only after a successful Write, so a failed write cannot put a short file in
    // the target's place.
    if (dumpOut && !(dumpOut->Write(dump.str()) && dumpOut->Replace())) {
        std::fprintf(stderr, "ombtool brain: cannot write %s: %s\n", dumpFile.c_str(),
                     dumpOut->GetErrorReason().c_str());
        return kReportedError;
    }
    return kOk;
}

}  // namespace ombtool
