/*
 * Keeps one process-wide host pointer and swaps it on request; the previous pointer comes back
 * raw, null when the plain host was in use.
 */
#include "skiv/ScriptHost.h"

#include "common/DirectoryTable.h"

namespace script_host_detail {

ScriptHost& PlainHost() {
    static ScriptHost host;
    return host;
}

ScriptHost* g_host = nullptr;

}  // namespace script_host_detail

using script_host_detail::g_host;

std::string ScriptHost::GetDirectory(int index) const { return theDirectoryTable().GetDirectory(index); }

ScriptHost* SetScriptHost(ScriptHost* host) {
    ScriptHost* previous = g_host;
    g_host = host;
    return previous;
}
