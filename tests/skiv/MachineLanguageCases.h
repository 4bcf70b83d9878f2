#pragma once
// The core language's cases: script source and what it writes, run on a
// fresh machine. Shared by the language test and the check of the run
// loop's in-place forms against the handlers.
namespace machine_test {

struct OutputCase {
    const char* source;
    const char* expected;
};

inline const OutputCase kNumbers[] = {
    {"outv 7 outs \" \" outv 7.0", "7 7.000000"},
    {"outv ftoi 2.5 outs \" \" outv ftoi 3.5 outs \" \" outv ftoi -2.5", "2 4 -2"},
    // Integer operands given as floats round to nearest, halves to even.
    {"setv va00 2.5 setv va01 0 addv va01 2 modv va01 va00 outv va01", "0"},
    {"setv va00 7 divv va00 2 outv va00 outs \" \" setv va00 -7 divv va00 2 outv va00", "3 -3"},
    {"setv va00 5 divv va00 2.0 outv va00", "2.500000"},
    {"setv va00 7 modv va00 3 outv va00 outs \" \" setv va00 -7 modv va00 3 outv va00", "1 -1"},
    {"setv va00 7 modv va00 2.6 outv va00", "1"},
    {"setv va00 1.5 addv va00 1 outv va00", "2.500000"},
    {"setv va00 3 addv va00 0.5 outv va00", "3.500000"},
    {"setv va00 6 mulv va00 7 subv va00 2 outv va00", "40"},
    {"setv va00 12 andv va00 10 outv va00 outs \" \" orrv va00 1 outv va00", "8 9"},
    {"setv va00 -4 absv va00 outv va00 outs \" \" negv va00 outv va00 outs \" \" setv va01 -1.5 absv va01 outv va01",
     "4 -4 1.500000"},
    // Integer arithmetic wraps in 32 bits.
    {"setv va00 2147483647 addv va00 1 outv va00", "-2147483648"},
    {"setv va00 -2147483648 subv va00 1 outv va00", "2147483647"},
    {"setv va00 65536 mulv va00 65536 outv va00", "0"},
    {"setv va00 -2147483648 negv va00 outv va00 outs \" \" setv va00 -2147483648 absv va00 outv va00",
     "-2147483648 -2147483648"},
    {"outv itof 3 outs \" \" outv sqrt 16 outs \" \" outv sin_ 90 outs \" \" outv atan 1",
     "3.000000 4.000000 1.000000 45.000000"},
    {"outv 1000000000000000000000000000000.0", "1000000015047466219876688855040.000000"},
    {"outv left outv rght outv _up_ outv down", "0123"},
    {"outv rand 5 5 outs \" \" setv va00 rand 10 1 doif va00 ge 1 and va00 le 10 outs \"in\" endi", "5 in"},
    // A stale variable of an earlier script is not visible: fresh machines
    // start at integer 0.
    {"outv va99", "0"},
};

inline const OutputCase kFlow[] = {
    {"reps 3 outs \"x\" repe", "xxx"},
    {"reps 1 outs \"x\" repe", "x"},
    {"setv va00 0 loop addv va00 1 outv va00 untl va00 >= 3", "123"},
    {"loop outs \"once\" untl 1 = 1", "once"},
    {"doif 1 = 1 outs \"a\" elif 2 = 2 outs \"b\" else outs \"c\" endi", "a"},
    {"doif 1 = 2 outs \"a\" elif 2 = 2 outs \"b\" else outs \"c\" endi", "b"},
    {"doif 1 = 2 outs \"a\" elif 2 = 3 outs \"b\" else outs \"c\" endi", "c"},
    {"doif 1 = 2 outs \"a\" endi outs \"end\"", "end"},
    // Left to right with no precedence: (T or F) and F, and (F and T) or T.
    {"doif 1 = 1 or 1 = 2 and 1 = 2 outs \"t\" else outs \"f\" endi", "f"},
    {"doif 1 = 2 and 1 = 1 or 1 = 1 outs \"t\" else outs \"f\" endi", "t"},
    // Two integers compare exactly; a float on either side compares as floats.
    {"doif 16777217 = 16777216 outs \"eq\" else outs \"ne\" endi", "ne"},
    {"doif 16777217 = 16777216.0 outs \"eq\" else outs \"ne\" endi", "eq"},
    {"setv va00 16777217 doif va00 = 16777216 outs \"eq\" else outs \"ne\" endi", "ne"},
    {"setv va00 1 doif va00 eq 1.0 outs \"eq\" endi", "eq"},
    {"doif 2 > 1 and 1 < 2 and 2 >= 2 and 2 <= 2 and 1 <> 2 outs \"ok\" endi", "ok"},
    {"sets va00 \"abc\" doif va00 < \"abd\" and \"ab\" < va00 and va00 = \"abc\" outs \"ok\" endi", "ok"},
    {"outs \"a\" gsub sub outs \"c\" stop subr sub outs \"b\" retn", "abc"},
    {"setv va00 3 gsub down stop subr down outv va00 subv va00 1 doif va00 > 0 gsub down endi retn", "321"},
    {"outs \"a\" subr never outs \"b\"", "a"},
    // An enumeration over an empty world never runs its body and leaves TARG = OWNR.
    {"enum 0 0 0 outs \"body\" next doif targ = ownr outs \"owner\" endi", "owner"},
    {"inst outs \"i\" slow outs \"s\"", "is"},
};

inline const OutputCase kStrings[] = {
    {"sets va00 \"ab\" adds va00 \"cd\" outs va00", "abcd"},
    {"outs subs \"hello\" 2 3 outs \"|\" outs subs \"hello\" 1 0 outs \"|\" outs subs \"hello\" 2 -1", "ell||ello"},
    {"outv strl \"hello\" outs \" \" outv strl \"\"", "5 0"},
    {"outv char \"abc\" 1", "97"},
    {"sets va00 \"abc\" char va00 2 200 outv char va00 2 outs \" \" outv strl va00", "-56 3"},
    {"sets va00 \"abc\" char va00 1 0 outv strl va00 outs \" \" outv char va00 1", "3 0"},
    {"outx \"a\\nb\\\"c\"", "\"a\\nb\\\"c\""},
    {"outx \"t\\tr\\r'\\\\\"", "\"t\\tr\\r\\'\\\\\""},
    {"outs vtos 7 outs \" \" outs vtos 7.0 outs \" \" outs vtos -0.5", "7 7.000000 -0.500000"},
    {"outv stoi \"\" outs \" \" outv stoi \" -42x\" outs \" \" outv stoi \"12abc\" outs \" \" outv stof \"3.5\"",
     "0 -42 12 3.500000"},
    {"outv stof \"abc\"", "0.000000"},
    {"sets va00 \"x\" sets va00 \"y\" outs va00 setv va00 5 outv va00 sets va00 \"z\" outs va00", "y5z"},
    {"outv reaq \"skiv\" outv reaq \"no such tag here\"", "10"},
};

}  // namespace machine_test
