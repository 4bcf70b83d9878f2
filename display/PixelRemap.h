#pragma once
// Passing 16-bit pixels through a colour table of 65,536 entries, as tinting
// does to every sprite it changes.
#include <cstddef>
#include <cstdint>

// Every pixel p becomes table[p], by the fastest way this processor has.
void RemapPixels(std::uint16_t* pixels, std::size_t count, const std::uint16_t* table);

// The ways of doing it: plain loads (eight pixels a step where the processor
// has vectors, then one at a time), or vector gathers of 8 or 16 look-ups at
// once. All give the same pixels.
enum class RemapMethod { kPlainLoads, kGather8, kGather16 };

// Whether the processor has what the method needs.
bool CanRemapWith(RemapMethod method);
// The same as RemapPixels by the given method (which the processor has).
void RemapPixelsWith(RemapMethod method, std::uint16_t* pixels, std::size_t count, const std::uint16_t* table);
