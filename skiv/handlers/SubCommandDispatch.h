#pragma once
// The head rows of two-word commands are followed in compiled code by the
// 16-bit position of their second word.
class SKIVMachine;

// Reads that position at the machine's instruction pointer and advances past
// it. A position outside 0 to count-1 (code no compiler of ours writes) is a
// script run error rather than a call through a stray pointer.
int ReadSubCommandPosition(SKIVMachine& vm, int count);
