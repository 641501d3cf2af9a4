/*
 * Wraps dlopen and dlsym so that each failure is logged with dlerror's text and returned as null.
 */
#include "platform/core/shared_library.h"

#include <dlfcn.h>

#include "diag/log.h"

void* open_shared_library(const char* soname, LogDomain& domain, const char* who) {
    // RTLD_NOW makes unresolved symbols fail here, not at a later call; RTLD_LOCAL keeps the
    // library's symbols from resolving others'.
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        LIRAVA_LOG(domain, LOG_ALWAYS, "%s: cannot load %s: %s\n", who, soname, dlerror());
    return library;
}

void* find_library_symbol(void* library, const char* soname, const char* name, LogDomain& domain,
                          const char* who) {
    void* symbol = dlsym(library, name);
    if (!symbol)
        LIRAVA_LOG(domain, LOG_ALWAYS, "%s: %s has no %s: %s\n", who, soname, name, dlerror());
    return symbol;
}
