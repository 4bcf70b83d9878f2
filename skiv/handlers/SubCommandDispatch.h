#pragma once
// The head rows of two-word commands are followed in compiled code by the
// 16-bit position of their second word.
#include <array>
#include <cstddef>

class SKIVMachine;

// Reads that position at the machine's instruction pointer and advances past
// it. A position outside 0 to count-1 (code no compiler of ours writes) is a
// script run error rather than a call through a stray pointer.
int ReadSubCommandPosition(SKIVMachine& vm, int count);

// The handlers of a head row's second words, listed in the order of the
// rows of its sub-table: the list must have one handler for every row.
template <std::size_t Rows, typename Handler, typename... More>
constexpr std::array<Handler, Rows> ListSubHandlers(Handler first, More... more) {
    static_assert(1 + sizeof...(More) == Rows, "one handler for every row of the sub-table");
    return {first, more...};
}

// The handler of the second word at the instruction pointer.
template <typename Handler, std::size_t Rows>
Handler SubHandlerAt(SKIVMachine& vm, const std::array<Handler, Rows>& handlers) {
    return handlers[static_cast<std::size_t>(ReadSubCommandPosition(vm, static_cast<int>(Rows)))];
}
