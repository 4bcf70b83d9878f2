/*
 * Writes by hand the byte stream that SensoryFaculty::Read takes in, so that a test can give the
 * three remembered lists lengths that disagree. Fixed parts come first, then each list as a count
 * followed by that many entries.
 */
#pragma once
#include <cstdint>
#include <string>

#include "agentvalues/AgentHandle.h"
#include "common/OmbrelianArchive.h"
#include "creature/SensoryFaculty.h"
#include "creature/Stimulus.h"
#include "support/ArchiveBytes.h"

// The archive body of a faculty without a creature whose three remembered
// lists have the lengths given.
inline std::string FacultyBytes(int handles, int monikers, int times) {
    return archive_bytes::Saved([&](OmbrelianArchive& archive) {
        AgentHandle none;
        WriteAgentHandle(archive, none);
        // One handle goes out for each category, so the bytes fit only a reader whose category
        // tables have the same count.
        for (int c = 0; c < SensoryFaculty::GetCategoryCount(); ++c)
            WriteAgentHandle(archive, none);
        for (int s = 0; s < Stimulus::kNumberCount; ++s)
            Stimulus().Write(archive);
        archive.WriteInt32(static_cast<int32_t>(handles));
        for (int i = 0; i < handles; ++i)
            WriteAgentHandle(archive, none);
        archive.WriteInt32(static_cast<int32_t>(monikers));
        for (int i = 0; i < monikers; ++i)
            archive.WriteString("m");
        archive.WriteInt32(static_cast<int32_t>(times));
        for (int i = 0; i < times; ++i)
            archive.WriteInt32(static_cast<int32_t>(i));
        archive.WriteInt32(static_cast<int32_t>(0));
    });
}
