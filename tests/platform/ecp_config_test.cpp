// The control channel's settings from CASCADE_ECP_PORT, CASCADE_ECP_BIND,
// CASCADE_ECP_IDLE_MS and CASCADE_ECP_EVICT_MS: good values are taken, bad
// ones reported and ignored.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/control/ecp_server.h"

namespace {

const char* const VARIABLES[] = {"CASCADE_ECP_PORT", "CASCADE_ECP_BIND", "CASCADE_ECP_IDLE_MS",
                                 "CASCADE_ECP_EVICT_MS"};

// Clears the three variables for one test and restores them afterwards.
class EcpEnvironment : public testing::Test {
  protected:
    // Runs before each test, so that settings in the caller's environment cannot change the
    // expected defaults. Each value is copied into a string before unsetenv, since the pointer
    // from getenv may not stay valid after it. An unset variable is saved as nullopt, which keeps
    // it apart from one that is set but empty.
    void SetUp() override {
        for (const char* name : VARIABLES) {
            const char* value = getenv(name);
            d_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    // GoogleTest calls this even when an assertion ended the test early, so values set by a
    // failing test do not leak into later ones.
    void TearDown() override {
        for (const auto& [name, value] : d_saved) {
            if (value) {
                setenv(name, value->c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
    }

  private:
    // The names are pointers into VARIABLES, whose literals live as long as the program; only the
    // values need copies.
    std::vector<std::pair<const char*, std::optional<std::string>>> d_saved;
};

struct ConfigCase {
    const char* variable;  // null: nothing set
    const char* value;
    uint16_t port;
    const char* bind_address;
    int idle_timeout_ms;
    const char* message;  // printed on standard output; "" for none
};

// Each row sets at most one variable, and its other columns hold the defaults, so a row also shows
// that a bad value changes nothing else. Rows come in pairs around the limits: port 65535 is taken
// and 65536 refused, and an idle time of 86400001 is one over the maximum. The 23-digit port
// checks that a number too large for the integer types is reported, not wrapped into range.
const ConfigCase CONFIG_CASES[] = {
    {nullptr, nullptr, DEFAULT_ECP_PORT, "127.0.0.1", 60000, ""},
    {"CASCADE_ECP_PORT", "0", 0, "127.0.0.1", 60000, ""},
    {"CASCADE_ECP_PORT", "65535", 65535, "127.0.0.1", 60000, ""},
    {"CASCADE_ECP_PORT", "", DEFAULT_ECP_PORT, "127.0.0.1", 60000, ""},
    {"CASCADE_ECP_PORT", "65536", DEFAULT_ECP_PORT, "127.0.0.1", 60000,
     "Control channel: ignoring CASCADE_ECP_PORT=\"65536\" (expected a port number from 0 to "
     "65535)\n"},
    {"CASCADE_ECP_PORT", "-1", DEFAULT_ECP_PORT, "127.0.0.1", 60000,
     "Control channel: ignoring CASCADE_ECP_PORT=\"-1\" (expected a port number from 0 to "
     "65535)\n"},
    {"CASCADE_ECP_PORT", "80x", DEFAULT_ECP_PORT, "127.0.0.1", 60000,
     "Control channel: ignoring CASCADE_ECP_PORT=\"80x\" (expected a port number from 0 to "
     "65535)\n"},
    {"CASCADE_ECP_PORT", "99999999999999999999999", DEFAULT_ECP_PORT, "127.0.0.1", 60000,
     "Control channel: ignoring CASCADE_ECP_PORT=\"99999999999999999999999\" (expected a port "
     "number from 0 to 65535)\n"},
    {"CASCADE_ECP_BIND", "0.0.0.0", DEFAULT_ECP_PORT, "0.0.0.0", 60000, ""},
    {"CASCADE_ECP_BIND", "::1", DEFAULT_ECP_PORT, "::1", 60000, ""},
    {"CASCADE_ECP_BIND", "localhost", DEFAULT_ECP_PORT, "127.0.0.1", 60000,
     "Control channel: ignoring CASCADE_ECP_BIND=\"localhost\" (expected an IPv4 or IPv6 "
     "address)\n"},
    {"CASCADE_ECP_BIND", "127.0.0.1 ", DEFAULT_ECP_PORT, "127.0.0.1", 60000,
     "Control channel: ignoring CASCADE_ECP_BIND=\"127.0.0.1 \" (expected an IPv4 or IPv6 "
     "address)\n"},
    {"CASCADE_ECP_IDLE_MS", "300", DEFAULT_ECP_PORT, "127.0.0.1", 300, ""},
    {"CASCADE_ECP_IDLE_MS", "0", DEFAULT_ECP_PORT, "127.0.0.1", 60000,
     "Control channel: ignoring CASCADE_ECP_IDLE_MS=\"0\" (expected milliseconds from 1 to "
     "86400000)\n"},
    {"CASCADE_ECP_IDLE_MS", "86400001", DEFAULT_ECP_PORT, "127.0.0.1", 60000,
     "Control channel: ignoring CASCADE_ECP_IDLE_MS=\"86400001\" (expected milliseconds from 1 "
     "to 86400000)\n"},
};

TEST_F(EcpEnvironment, ValuesAreTakenOrReportedAndIgnored) {
    for (const ConfigCase& c : CONFIG_CASES) {
        SCOPED_TRACE(std::string(c.variable ? c.variable : "nothing set") + "=" +
                     (c.value ? c.value : ""));
        if (c.variable) setenv(c.variable, c.value, 1);
        // Reports go to standard output, so the capture has to start before the configuration is
        // read. The comparison is exact: a row without a message fails if anything at all is
        // printed.
        testing::internal::CaptureStdout();
        EcpConfig config = EcpConfigFromEnvironment();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(config.port, c.port);
        EXPECT_EQ(config.bind_address, c.bind_address);
        EXPECT_EQ(config.idle_timeout_ms, c.idle_timeout_ms);
        // The next row must start from a clean environment, or this row's value would still be in
        // effect when another variable is tested.
        if (c.variable) unsetenv(c.variable);
    }
}

// The delay falls back to 5000 ms when the value is refused. "5s" shows that digits followed by
// other characters are rejected as a whole, not read as 5.
TEST_F(EcpEnvironment, TheEvictionDelayIsTakenOrReportedAndIgnored) {
    struct {
        const char* value;
        int evict_after_ms;
        const char* message;
    } cases[] = {
        {"2500", 2500, ""},
        {"86400000", 86400000, ""},
        {"0", 5000,
         "Control channel: ignoring CASCADE_ECP_EVICT_MS=\"0\" (expected milliseconds from 1 to "
         "86400000)\n"},
        {"5s", 5000,
         "Control channel: ignoring CASCADE_ECP_EVICT_MS=\"5s\" (expected milliseconds from 1 to "
         "86400000)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The last argument makes setenv overwrite, so each row replaces the value of the one
        // before and no unsetenv is needed between them.
        setenv("CASCADE_ECP_EVICT_MS", c.value, 1);
        testing::internal::CaptureStdout();
        EcpConfig config = EcpConfigFromEnvironment();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(config.evict_after_ms, c.evict_after_ms);
        // The two time settings are independent: setting the eviction delay must leave the idle
        // timeout at its default.
        EXPECT_EQ(config.idle_timeout_ms, 60000);
    }
}

// The report quotes only the first 64 of the 500 characters, which keeps a huge value from
// flooding the output. The returned configuration is not examined here, only the message.
TEST_F(EcpEnvironment, ALongBadValueIsQuotedShortened) {
    setenv("CASCADE_ECP_BIND", std::string(500, 'a').c_str(), 1);
    testing::internal::CaptureStdout();
    EcpConfigFromEnvironment();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Control channel: ignoring CASCADE_ECP_BIND=\"" + std::string(64, 'a') +
                  "\" (expected an IPv4 or IPv6 address)\n");
}

}  // namespace
