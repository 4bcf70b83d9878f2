#pragma once
// What the debug handlers share: the machine's output stream.
#include <ostream>

#include "skiv/SKIVMachine.h"

namespace debug_handlers {

// The machine's output stream; "skiv" 94 when it has none.
inline std::ostream& OutputStream(SKIVMachine& vm) {
    std::ostream* stream = vm.GetOutputStream();
    if (stream == nullptr)
        ThrowRunError(runErrorNoOutputStream);
    return *stream;
}

}  // namespace debug_handlers
