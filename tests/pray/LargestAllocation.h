#pragma once
// The largest single allocation through operator new since the last reset,
// so that tests can show a reader refusing a size before allocating it; and
// the bytes held through operator new, with their highest level since the
// last reset, so that tests can show what a piece of work holds at most.
// The test program replaces the global operator new to count.
#include <cstddef>

namespace largest_allocation {

void Reset();
std::size_t Largest();

// The bytes allocated through operator new and not yet freed, on every thread.
std::size_t HeldBytes();
// The highest HeldBytes since ResetHighest (which starts it at HeldBytes).
std::size_t HighestHeldBytes();
void ResetHighest();

}  // namespace largest_allocation
