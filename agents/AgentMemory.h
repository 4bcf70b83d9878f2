#pragma once
// Where agents live. The pass over thousands of agents each tick reads the
// front of every one; drawn from blocks backed by large pages, side by side
// in the order made, they cost the address translation cache a few entries
// rather than one or two pages each.
#include <cstddef>

namespace agent_memory {

// Memory for an agent object of size bytes; throws std::bad_alloc (after
// the new handler) as operator new does.
void* Allocate(std::size_t size);
// Gives back what Allocate gave for the same size.
void Free(void* memory, std::size_t size) noexcept;

}  // namespace agent_memory
