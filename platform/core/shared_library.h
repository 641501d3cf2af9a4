#pragma once
// A system library opened at run time, for a dependency only some runs need:
// it is loaded when first wanted rather than at every start.

#include "diag/log_domain.h"

// Opens the library `soname` for the life of the process; null when it
// cannot be, said in `domain` as `who`'s message.
void* open_shared_library(const char* soname, LogDomain& domain, const char* who);

// The address of `name` in `library` (opened as `soname`); null when it is
// missing, said in `domain` as `who`'s message.
void* find_library_symbol(void* library, const char* soname, const char* name, LogDomain& domain,
                          const char* who);

// Finds the function `name` in `library` into *function; false when it is
// missing, as find_library_symbol says.
template <typename Function>
bool find_library_function(void* library, const char* soname, const char* name, Function* function,
                           LogDomain& domain, const char* who) {
    *function = reinterpret_cast<Function>(find_library_symbol(library, soname, name, domain, who));
    return *function != nullptr;
}
