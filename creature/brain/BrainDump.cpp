// Dumps for outside brain viewers: the sizes header, and the images of a
// lobe, a tract, a neuron or a dendrite, each followed by its trailer.
#include <ostream>
#include <string>

#include "creature/brain/Brain.h"
#include "creature/brain/DumpWriter.h"
#include "creature/brain/Lobe.h"
#include "creature/brain/Tract.h"

namespace {
// The numbers the header gives per component (viewers size their reads by
// them; they are not the images' lengths).
constexpr int kLobeHeaderBase = 152;
constexpr int kLobeHeaderPerNeuron = 9;
constexpr int kTractHeaderBase = 264;
constexpr int kTractHeaderPerDendrite = 16;

void Number(std::ostream& out, long value) {
    const std::string text = std::to_string(value);
    out.write(text.c_str(), static_cast<std::streamsize>(text.size() + 1));
}
}  // namespace

void Brain::DumpSizes(std::ostream& out) const {
    Number(out, GetLobeCount());
    Number(out, GetTractCount());
    for (const Lobe* lobe : m_lobes)
        Number(out, kLobeHeaderBase + kLobeHeaderPerNeuron * static_cast<long>(lobe->GetNeuronCount()));
    for (const Tract* tract : m_tracts)
        Number(out, kTractHeaderBase + kTractHeaderPerDendrite * static_cast<long>(tract->GetDendriteCount()));
    out.write("END DUMP V1.1", 13);
}

bool Brain::DumpLobe(int lobe, std::ostream& out) const {
    const Lobe* found = GetLobe(lobe);
    if (!found)
        return false;
    found->Dump(out);
    dump::Trailer(out);
    return true;
}

bool Brain::DumpTract(int tract, std::ostream& out) const {
    const Tract* found = GetTract(tract);
    if (!found)
        return false;
    found->Dump(out);
    dump::Trailer(out);
    return true;
}

bool Brain::DumpNeuron(int lobe, int neuron, std::ostream& out) const {
    const Lobe* found = GetLobe(lobe);
    if (!found || neuron < 0 || neuron >= found->GetNeuronCount())
        return false;
    found->DumpNeuron(neuron, out);
    dump::Trailer(out);
    return true;
}

bool Brain::DumpDendrite(int tract, int dendrite, std::ostream& out) const {
    const Tract* found = GetTract(tract);
    if (!found || dendrite < 0 || dendrite >= found->GetDendriteCount())
        return false;
    found->DumpDendrite(dendrite, out);
    dump::Trailer(out);
    return true;
}
