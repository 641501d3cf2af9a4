/*
 * Recognises http and https addresses by prefix and cuts credentials out of an address by plain
 * text search.
 */
#include "platform/net/cascade_http_stream_url.h"

#include <strings.h>

#include <cstring>

bool IsHttpAddress(const char* url) {
    return strncasecmp(url, "http://", 7) == 0 || strncasecmp(url, "https://", 8) == 0;
}

std::string AddressWithoutUserinfo(const char* url) {
    std::string address(url);
    size_t scheme_end = address.find("://");
    if (scheme_end == std::string::npos) return address;
    size_t authority = scheme_end + 3;
    size_t authority_end = address.find_first_of("/?#", authority);
    if (authority_end == std::string::npos) authority_end = address.size();
    // The last @ within the authority counts, so a password holding an @ goes whole and one in the
    // path stays.
    size_t at = address.rfind('@', authority_end - 1);
    if (at == std::string::npos || at < authority) return address;
    return address.erase(authority, at + 1 - authority);
}
