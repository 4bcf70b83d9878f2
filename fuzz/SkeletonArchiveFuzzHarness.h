#pragma once
// Reads one untrusted input as a creature body's own archive data (the
// skeleton's fields, its body part objects and their overlays) into a fresh
// skeleton. Shared by the fuzz target and the test that reads every kept
// input.
//
// Input: byte 0 chooses the form (bit 0 set: the rest is a whole archive
// stream; clear: the rest is the plain body, compressed behind the header
// here). A body that reads is placed, dressed, turned to every view and
// written back, so that what it accepted meets the code that trusts it.
#include <cstddef>
#include <set>
#include <sstream>
#include <string>

#include "agentvalues/AgentHandle.h"
#include "common/OmbrelianArchive.h"
#include "creature/body/Skeleton.h"
#include "fuzz/ArchiveFuzzSupport.h"
#include "fuzz/CatalogueTexts.h"
#include "fuzz/MachineArchiveFuzzHarness.h"

namespace skeleton_archive_fuzz {

inline void Prepare() {
    machine_archive_fuzz::Prepare();
    // The reach numbers every skeleton reads, unless the catalogue has them.
    fuzz_texts::ReadTagIfAbsent("Creature Reach", "\"80\"\n\"60\"\n");
}

inline void Exercise(Skeleton& skeleton) {
    if (!skeleton.GetBody())
        return;
    skeleton.UpdatePositions();
    for (int part = -1; part <= Skeleton::kPartCount; ++part) {
        skeleton.GetClothing(part, -1);
        skeleton.GetBodyPartPose(part);
    }
    skeleton.SetClothingOnAllParts(1, -1);
    for (const char* pose : {"012345012301230", "112212212011200", "222222222222222", "3XXXXXXXXXXXXXX"})
        skeleton.ApplyPose(pose);
    skeleton.StepPose();
    skeleton.SetClothingOnAllParts(-1, -1);
    std::ostringstream out(std::ios::binary);
    OmbrelianArchive archive(out, OmbrelianArchive::Save);
    skeleton.Write(archive);
    archive.Finish();
}

// Answers the exception text of a refused input ("" when it was read).
inline std::string ReadInput(const unsigned char* data, std::size_t size) {
    Prepare();
    if (size == 0)
        return std::string();
    const std::string bytes = archive_fuzz_support::StreamOf(data, size, data[0] & 1);
    const std::set<PersistantObject*> agentsBefore = machine_archive_fuzz::Live();
    AgentHandle fresh(new Skeleton);
    Skeleton& skeleton = static_cast<Skeleton&>(fresh.GetAgent());
    std::string refusal = archive_fuzz_support::RefusalOf(bytes, [&skeleton](OmbrelianArchive& archive) {
        if (skeleton.Read(archive))
            Exercise(skeleton);
        else
            throw BasicException("refused");
    });
    // Agents named by handles (the attention agent) are the machine
    // harness's to free.
    skeleton.attention = AgentHandle();
    skeleton.Kill();
    machine_archive_fuzz::FreeMadeSince(agentsBefore);
    return refusal;
}

}  // namespace skeleton_archive_fuzz
