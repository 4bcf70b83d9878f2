#pragma once
// Reads one untrusted input through the archive reader. Shared by the fuzz
// target and the test that reads every kept input.
//
// Input: byte 0 chooses the form (bit 0 set: the rest is a whole archive
// stream; clear: the rest is the plain body, which is compressed behind the
// header here) and the clone mode (bits 1-2). The body then drives a loop of
// reads: one operation byte, then that operation's data.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "agentvalues/Classifier.h"
#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "common/PersistantObject.h"
#include "fuzz/ArchiveFuzzSupport.h"
#include "tests/support/ArchiveTestNode.h"

namespace archive_fuzz {

// Every object of the harness's classes, so that what a refused read leaves
// behind is freed.
inline std::set<PersistantObject*>& Live() {
    static std::set<PersistantObject*> live;
    return live;
}

inline PersistantObject* TakeNew(OmbrelianArchive& archive, PersistantObject* object);

// The tests' node with a float that may be referred to and a reference to one.
class FuzzNode : public archive_fuzz_support::Tracked<PersistantObject, Live>, public archive_test_node::NodeFields {
public:
    const char* GetClassName() const override { return "FuzzNode"; }
    bool Read(OmbrelianArchive& archive) override {
        if (!archive_test_node::ReadNodeFields(archive, *this, TakeNew))
            return false;
        archive.ReadFloatRefTarget(target);
        archive.ReadFloatRef(reference);
        return true;
    }

    float target = 0.0f;
    float* reference = nullptr;
};

class FuzzAgent : public FuzzNode {
public:
    const char* GetClassName() const override { return "FuzzAgent"; }
    bool IsAgent() const override { return true; }
};

// Classifiers made by the reader, tracked like the others.
using FuzzClassifier = archive_fuzz_support::Tracked<Classifier, Live>;

// The engine's way of letting go of agents, kept while the harness's own
// identity is installed.
inline OmbrelianArchive::AgentIdentity& EngineIdentity() {
    static OmbrelianArchive::AgentIdentity identity;
    return identity;
}

// Lets go of an agent of the engine's classes as the engine does; the
// harness's own agents are freed with the rest of its objects.
inline void DiscardAgent(PersistantObject& agent) {
    if (!Live().count(&agent) && EngineIdentity().discard)
        EngineIdentity().discard(agent);
}

// The harness owns every object a read hands it new: one of the engine's
// classes is freed at once (an agent let go of as the engine does), so
// that no object read later can take it in; its own are freed with the
// rest after the input. Answers what the caller may keep (null for one
// freed).
inline PersistantObject* TakeNew(OmbrelianArchive& archive, PersistantObject* object) {
    if (!archive.IsNewlyMade(object) || Live().count(object))
        return object;
    if (object->IsAgent())
        DiscardAgent(*object);
    else
        delete object;
    return nullptr;
}

inline void RegisterClasses() {
    // Registered on first use, after every static registration, so that the
    // tracked classifier is the newest entry under its name.
    static const int registered = [] {
        ClassRegistry::Register("FuzzNode", []() -> PersistantObject* { return new FuzzNode; });
        ClassRegistry::Register("FuzzAgent", []() -> PersistantObject* { return new FuzzAgent; });
        ClassRegistry::Register("Classifier", []() -> PersistantObject* { return new FuzzClassifier; });
        return 0;
    }();
    (void)registered;
}

inline void ReadOperations(OmbrelianArchive& archive) {
    std::deque<float> targets;  // stable addresses for float targets
    for (int step = 0; step < 100000 && !archive.AtEnd(); ++step) {
        unsigned char operation = 0;
        archive.ReadByte(operation);
        switch (operation % 8) {
        case 0: {
            PersistantObject* object = nullptr;
            archive.ReadObject(object);
            TakeNew(archive, object);
            break;
        }
        case 1: {
            FuzzNode* node = nullptr;
            ReadObjectPointer(archive, node);
            TakeNew(archive, node);
            break;
        }
        case 2: {
            Classifier* classifier = nullptr;
            ReadObjectPointer(archive, classifier);
            TakeNew(archive, classifier);
            break;
        }
        case 3: {
            std::string text;
            archive.ReadString(text);
            break;
        }
        case 4:
            targets.emplace_back();
            archive.ReadFloatRefTarget(targets.back());
            break;
        case 5: {
            float* pointer = nullptr;
            archive.ReadFloatRef(pointer);
            break;
        }
        case 6: {
            int32_t count = 0;
            archive.ReadInt32(count);
            std::vector<unsigned char> bytes;
            archive.ReadBytes(bytes, count < 0 ? 0 : static_cast<size_t>(count));
            break;
        }
        default: {
            SYSTEMTIME time;
            Vector2D vector;
            FloatRect floatRect;
            IntRect intRect;
            IntPoint point;
            int16_t small;
            archive.ReadSystemTime(time);
            archive.ReadVector2D(vector);
            archive.ReadFloatRect(floatRect);
            archive.ReadIntRect(intRect);
            ReadIntPoint(archive, point);
            archive.ReadInt16(small);
            break;
        }
        }
    }
}

// Answers the exception text of a refused input ("" when it was read).
inline std::string ReadInput(const unsigned char* data, size_t size) {
    RegisterClasses();
    std::string refusal;
    if (size == 0)
        return refusal;
    const unsigned char form = data[0];
    const std::string bytes = archive_fuzz_support::StreamOf(data, size, form & 1);
    // Clone mode 2 names other agents by id; none of them exists here. The
    // engine's own identity comes back afterwards for the other readers in
    // the same process.
    OmbrelianArchive::AgentIdentity own;
    own.findByUniqueId = [](int) -> PersistantObject* { return nullptr; };
    own.discard = DiscardAgent;
    const OmbrelianArchive::AgentIdentity engine = OmbrelianArchive::SetAgentIdentity(own);
    EngineIdentity() = engine;
    refusal = archive_fuzz_support::RefusalOf(bytes, [form](OmbrelianArchive& archive) {
        archive.SetCloneMode((form >> 1) & 3);
        ReadOperations(archive);
    });
    OmbrelianArchive::SetAgentIdentity(engine);
    while (!Live().empty())
        delete *Live().begin();
    return refusal;
}

}  // namespace archive_fuzz
