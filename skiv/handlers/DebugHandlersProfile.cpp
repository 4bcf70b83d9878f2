// The agent profiler: the time agents cost per classifier, and its reset.
#include <map>
#include <ostream>
#include <vector>

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "common/Catalogue.h"
#include "common/CatalogueMessageNumbers.h"
#include "common/Clocks.h"
#include "common/Version.h"
#include "skiv/handlers/DebugHandlers.h"
#include "skiv/handlers/DebugHandlersSupport.h"

namespace {

// Times are given in units of a normal tick, 50 ms: 20 ticks per second.
constexpr double kTicksPerSecond = 20.0;
// Must equal the number of values in a row of PROF: the classifier with its name, the count, and
// three quotients.
constexpr int kColumnCount = 5;

// The sums over the agents that share one classifier. The time stays in performance counter units
// until PROF divides it by the counter's frequency.
struct GroupProfile {
    int64_t time = 0;
    int64_t count = 0;
};

// A quotient with a zero divisor is written as 0.
double Quotient(double dividend, double divisor) { return divisor == 0.0 ? 0.0 : dividend / divisor; }

}  // namespace

void DebugHandlers::Command_CPRO(SKIVMachine& vm) { theAgentManager().ClearProfile(); }

void DebugHandlers::Command_PROF(SKIVMachine& vm) {
    std::vector<AgentHandle> agents;
    theAgentManager().FindAgentsByClassifier(agents, Classifier(0, 0, 0, 0));
    // Agents of one classifier fall into one entry, and the map's ordering of its keys sets the
    // order of the rows.
    std::map<Classifier, GroupProfile> groups;
    for (AgentHandle& agent : agents) {
        // An invalid handle is passed over before its pointer is used.
        if (!agent.IsValid())
            continue;
        const Agent& profiled = *agent.GetAgentPointer();
        // The first agent of a classifier creates the entry, which starts at zero through the
        // member initialisers.
        GroupProfile& group = groups[profiled.classifier];
        group.time += profiled.profileTime;
        group.count += profiled.profileCount;
    }
    // Held as a double so that the quotients below keep their fractions.
    const double ticks = theAgentManager().GetProfiledUpdateCount();
    const double frequency = static_cast<double>(ReadPerformanceFrequency());
    const Catalogue& catalogue = theCatalogue();

    std::ostream& out = debug_handlers::OutputStream(vm);
    out << catalogue.Get("agent_profiler", agentProfilerTicks) << ": " << theAgentManager().GetProfiledUpdateCount()
        << ' ' << catalogue.Get("agent_profiler", agentProfilerMeanTick) << ": "
        << Quotient(theAgentManager().GetProfiledTickRateSum(), ticks) << " \n"
        << MakeTimeUserVersionLine() << "\n\n";
    // The headings come from the catalogue by column number, with a comma before all but the
    // first.
    for (int column = 0; column < kColumnCount; ++column)
        out << (column ? ", " : "") << catalogue.Get("agent_profiler_columns", column);
    out << '\n';
    double total = 0.0;
    for (const auto& [classifier, group] : groups) {
        // Multiplying by 20 turns seconds into normal ticks once the frequency is divided out.
        // With a time of 1,000,000, a frequency of 10,000,000, a count of 4 and 100 ticks, the
        // agents cost 2 normal ticks: 0.5 per count and 0.02 per tick.
        const double time = static_cast<double>(group.time) * kTicksPerSecond;
        const double count = static_cast<double>(group.count);
        const double perTick = Quotient(Quotient(time, frequency), ticks);
        classifier.Dump(out);
        classifier.DumpAgentName(out);
        out << ", " << group.count << ", " << Quotient(count, ticks) << ", "
            << Quotient(Quotient(time, frequency), count) << ", " << perTick << '\n';
        // Sums the last column, so the total is the cost per tick of all the rows together.
        total += perTick;
    }
    out << '\n' << catalogue.Get("agent_profiler", agentProfilerTotal) << ": " << total << " \n";
}
