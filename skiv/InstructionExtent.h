#pragma once
// Where a compiled instruction ends, read from the code without running it:
// its operands are walked by the dictionary's parameter letters, in the
// layout the compiler writes them. A script that goes on after a failed
// instruction starts again at the instruction after it.
#include <cstddef>

// The offset just after the instruction whose opcode is at start; false when
// the code there is not an instruction of the dictionary, nests deeper than
// the compiler writes, or is cut short by the end of the code.
bool FindInstructionEnd(const unsigned char* code, std::size_t length, std::size_t start, std::size_t& end);

// Whether reading the code at any offset, as a jump may, nests values,
// variables and second words no deeper than the compiler writes them: the
// machine reads them recursively, so code that nests deeper (a damaged or
// hand-made archive's) could end the stack. Linear in the code's length.
bool ValuesNestWithinLimit(const unsigned char* code, std::size_t length);
