#pragma once
// The largest single allocation through operator new since the last reset,
// so that tests can show a reader refusing a size before allocating it. The
// test program replaces the global operator new to count.
#include <cstddef>

namespace largest_allocation {

void Reset();
std::size_t Largest();

}  // namespace largest_allocation
