#include "platform/net/curl_functions.h"

#include <dlfcn.h>

#include "diag/log.h"

namespace {

// The library by the major version of its interface, which libcurl has kept
// since 7.16.
constexpr const char* CURL_LIBRARY = "libcurl.so.4";

// Loads the library and every function; null when one is missing. What did
// load stays loaded for the life of the process.
const CurlFunctions* load_functions() {
    void* library = dlopen(CURL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        LIRAVA_LOG(net_domain, LOG_ALWAYS, "HTTP streams: cannot load %s: %s\n", CURL_LIBRARY,
                   dlerror());
        return nullptr;
    }
    static CurlFunctions functions;
    bool found = true;
#define CURL_FIND_FUNCTION(name)                                                        \
    functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(library, #name)); \
    if (!functions.name) {                                                              \
        LIRAVA_LOG(net_domain, LOG_ALWAYS, "HTTP streams: libcurl has no %s\n", #name); \
        found = false;                                                                  \
    }
    CURL_FUNCTIONS(CURL_FIND_FUNCTION)
#undef CURL_FIND_FUNCTION
    if (!found) return nullptr;
    // Runs once, before any handle is made.
    functions.curl_global_init(CURL_GLOBAL_DEFAULT);
    return &functions;
}

}  // namespace

const CurlFunctions* curl_functions() {
    static const CurlFunctions* const functions = load_functions();
    return functions;
}
