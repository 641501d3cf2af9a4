#include "platform/net/curl_functions.h"

#include "diag/log.h"
#include "platform/core/shared_library.h"

namespace {

// The library by the major version of its interface, which libcurl has kept
// since 7.16.
constexpr const char* CURL_LIBRARY = "libcurl.so.4";

constexpr const char* WHO = "HTTP streams";

// Loads the library and every function; null when one is missing. What did
// load stays loaded for the life of the process.
const CurlFunctions* load_functions() {
    void* library = open_shared_library(CURL_LIBRARY, net_domain, WHO);
    if (!library) return nullptr;
    static CurlFunctions functions;
    bool found = true;
#define CURL_FIND_FUNCTION(name)                                                                 \
    found =                                                                                      \
        find_library_function(library, CURL_LIBRARY, #name, &functions.name, net_domain, WHO) && \
        found;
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
