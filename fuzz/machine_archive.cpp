// The archive forms of the script machine, script values and agent handles
// over untrusted input: registers, stacks, the blocked command's name, VA
// variables of every kind and the agents and scripts they name.
#include <cstddef>
#include <cstdint>

#include "fuzz/MachineArchiveFuzzHarness.h"

// A refused read frees what no surviving object owns and lets go of the
// agents it made; the harness frees the rest, so the leak checker stays on.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    machine_archive_fuzz::ReadInput(data, size);
    return 0;
}
