#pragma once
// The node of the archive tests and of the archive fuzz target: a number, a
// text and links to other objects (not owned), in the form both write and
// read. Archives before version 3 are refused, as the engine's own classes
// refuse them.
#include <cstdint>
#include <string>
#include <vector>

#include "common/OmbrelianArchive.h"
#include "common/PersistantObject.h"

namespace archive_test_node {

struct NodeFields {
    std::int32_t value = 0;
    std::string text;
    std::vector<PersistantObject*> links;
};

inline void WriteNodeFields(OmbrelianArchive& archive, const NodeFields& node) {
    archive.WriteInt32(node.value);
    archive.WriteString(node.text);
    archive.WriteInt32(static_cast<std::int32_t>(node.links.size()));
    for (const PersistantObject* link : node.links)
        archive.WriteObject(link);
}

// False for an archive too old; the archive throws on damaged fields. Each
// link read goes through take, when given, and the node keeps what it answers
// (a reader that frees what it is handed new answers null).
inline bool ReadNodeFields(OmbrelianArchive& archive, NodeFields& node,
                           PersistantObject* (*take)(OmbrelianArchive&, PersistantObject*) = nullptr) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    archive.ReadInt32(node.value);
    archive.ReadString(node.text);
    std::int32_t count = 0;
    archive.ReadInt32(count);
    for (std::int32_t i = 0; i < count; ++i) {
        PersistantObject* link = nullptr;
        archive.ReadObject(link);
        node.links.push_back(take ? take(archive, link) : link);
    }
    return true;
}

}  // namespace archive_test_node
