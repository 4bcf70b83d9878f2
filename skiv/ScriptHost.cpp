#include "skiv/ScriptHost.h"

#include "common/DirectoryTable.h"

namespace {

ScriptHost& PlainHost() {
    static ScriptHost host;
    return host;
}

ScriptHost* g_host = nullptr;

}  // namespace

std::string ScriptHost::GetDirectory(int index) const { return theDirectoryTable().GetDirectory(index); }

ScriptHost& theScriptHost() { return g_host ? *g_host : PlainHost(); }

ScriptHost* SetScriptHost(ScriptHost* host) {
    ScriptHost* previous = g_host;
    g_host = host;
    return previous;
}
