#pragma once
// The libcurl functions HTTP streams call, taken from the library the first
// time a stream is made rather than linked: libcurl brings some two dozen
// libraries of its own (TLS, SSH, LDAP, IDN, compression), whose loading a
// start that opens no stream would otherwise pay.

#include <curl/curl.h>

#define CURL_FUNCTIONS(X)       \
    X(curl_easy_cleanup)        \
    X(curl_easy_getinfo)        \
    X(curl_easy_init)           \
    X(curl_easy_pause)          \
    X(curl_easy_reset)          \
    X(curl_easy_setopt)         \
    X(curl_easy_strerror)       \
    X(curl_global_init)         \
    X(curl_multi_add_handle)    \
    X(curl_multi_cleanup)       \
    X(curl_multi_info_read)     \
    X(curl_multi_init)          \
    X(curl_multi_perform)       \
    X(curl_multi_poll)          \
    X(curl_multi_remove_handle) \
    X(curl_multi_strerror)      \
    X(curl_multi_wakeup)

struct CurlFunctions {
#define CURL_FUNCTION_POINTER(name) decltype(&::name) name;
    CURL_FUNCTIONS(CURL_FUNCTION_POINTER)
#undef CURL_FUNCTION_POINTER
};

// Every function, the library loaded and curl_global_init run on the first
// call; null when the library or a function is missing, which is logged on
// that call. Thread-safe; the library stays loaded until the process ends.
const CurlFunctions* curl_functions();
