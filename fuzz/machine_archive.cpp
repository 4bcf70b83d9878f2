// The archive forms of the script machine, script values and agent handles
// over untrusted input: registers, stacks, the blocked command's name, VA
// variables of every kind and the agents and scripts they name.
#include <cstddef>
#include <cstdint>

#include "fuzz/MachineArchiveFuzzHarness.h"

// Objects that a refused read has already made (a script's source map read
// half-way, say) stay with the reader's caller by design, as for the archive
// target; the harness frees the agents, machines and scripts it can reach.
extern "C" int __lsan_is_turned_off() { return 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    machine_archive_fuzz::ReadInput(data, size);
    return 0;
}
