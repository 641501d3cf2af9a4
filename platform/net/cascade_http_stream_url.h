#pragma once
// Address checks of the HTTP stream, made before any connection.

#include <string>

// True when `url` begins with "http://" or "https://", in any case.
bool IsHttpAddress(const char* url);
// `url` without the user name and password of its authority ("user:pass@"),
// so it can be shown; the text unchanged when it has none.
std::string AddressWithoutUserinfo(const char* url);
