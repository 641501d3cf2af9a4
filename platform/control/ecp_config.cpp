// The control channel's settings from the environment.

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "diag/log.h"
#include "platform/control/ecp_server.h"
#include "platform/core/decimal.h"

namespace {

// The longest idle timeout or eviction delay accepted from the environment: one day.
constexpr unsigned long MAX_IDLE_TIMEOUT_MS = 24UL * 60 * 60 * 1000;

// Reads `text` as a decimal number of at most `max`; false for anything else.
bool ParseDecimal(const char* text, unsigned long max, unsigned long& value) {
    // The parser writes 64 bits, so a local of that type takes the result, and `value` stays
    // unchanged on failure.
    uint64_t result = 0;
    if (!parse_decimal(text, max, &result)) return false;
    value = static_cast<unsigned long>(result);
    return true;
}

bool IsAddressLiteral(const char* text) {
    // The larger IPv6 size holds either result; the bytes are dropped, as only the success of the
    // parse matters. Host names fail, because inet_pton takes numeric addresses only.
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(AF_INET, text, address) == 1 || inet_pton(AF_INET6, text, address) == 1;
}

// The variable's value, or null when it is unset or empty.
const char* Variable(const char* name) {
    const char* value = getenv(name);
    return value && *value ? value : nullptr;
}

void ReportIgnored(const char* name, const char* value, const char* expected) {
    // The precision limits the echoed value to 64 bytes, so a huge variable cannot flood the log.
    LIRAVA_LOG(control_domain, LOG_ALWAYS, "Control channel: ignoring %s=\"%.64s\" (expected %s)\n",
               name, value, expected);
}

}  // namespace

// Starts from the defaults and lets each variable replace its own setting. A value that does not
// parse is logged and leaves the default standing, so one bad variable affects neither the others
// nor the return of a configuration.
EcpConfig EcpConfigFromEnvironment() {
    EcpConfig config;
    config.port = DEFAULT_ECP_PORT;
    // Shared by the numeric settings below; each uses it only after its own parse has succeeded.
    unsigned long number = 0;
    if (const char* port = Variable("CASCADE_ECP_PORT")) {
        // Port 0 is accepted here, unlike a zero in the two times below.
        if (ParseDecimal(port, 65535, number)) {
            config.port = static_cast<uint16_t>(number);
        } else {
            ReportIgnored("CASCADE_ECP_PORT", port, "a port number from 0 to 65535");
        }
    }
    if (const char* bind = Variable("CASCADE_ECP_BIND")) {
        if (IsAddressLiteral(bind)) {
            config.bind_address = bind;
        } else {
            ReportIgnored("CASCADE_ECP_BIND", bind, "an IPv4 or IPv6 address");
        }
    }
    if (const char* idle = Variable("CASCADE_ECP_IDLE_MS")) {
        // ParseDecimal has only an upper limit, so zero is refused separately. The limit of
        // 86400000 also keeps the cast to int in range.
        if (ParseDecimal(idle, MAX_IDLE_TIMEOUT_MS, number) && number > 0) {
            config.idle_timeout_ms = static_cast<int>(number);
        } else {
            ReportIgnored("CASCADE_ECP_IDLE_MS", idle, "milliseconds from 1 to 86400000");
        }
    }
    if (const char* evict = Variable("CASCADE_ECP_EVICT_MS")) {
        // Checked by the same rule as the idle time, but independently: the two values are not
        // compared.
        if (ParseDecimal(evict, MAX_IDLE_TIMEOUT_MS, number) && number > 0) {
            config.evict_after_ms = static_cast<int>(number);
        } else {
            ReportIgnored("CASCADE_ECP_EVICT_MS", evict, "milliseconds from 1 to 86400000");
        }
    }
    return config;
}
