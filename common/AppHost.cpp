/*
 * Keeps the current application host, which SetAppHost swaps and theAppHost reads.
 */
#include "common/AppHost.h"

namespace app_host_detail {

PlainAppHost& PlainHost() {
    static PlainAppHost host;
    return host;
}

AppHost* g_host = nullptr;

}  // namespace app_host_detail

using app_host_detail::g_host;

const SYSTEMTIME& AppHost::GetStartTime() const {
    static const SYSTEMTIME never{};
    return never;
}

// Ownership stays with the caller, so host must outlive its stay here.
AppHost* SetAppHost(AppHost* host) {
    AppHost* previous = g_host;
    g_host = host;
    return previous;
}
