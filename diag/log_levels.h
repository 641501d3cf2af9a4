#pragma once
// Levels of their own for some domains, for a developer who wants one
// subsystem's detail without the rest: LIRAVA_DEBUG=player=10,scan=4 gives
// those domains their levels, over the global debug level.

#include <string>
#include <vector>

// The name of the environment variable read at start.
constexpr const char* LOG_LEVELS_VARIABLE = "LIRAVA_DEBUG";

// Applies `spec`, entries "domain=level" separated by commas, level 0 to 10
// in decimal. Returns the entries it ignored (an unknown domain, no "=", a
// level that is not a number from 0 to 10), in order; empty entries are
// passed over. Call before other threads log.
std::vector<std::string> set_domain_levels(const char* spec);

// Applies LIRAVA_DEBUG when it is set and reports each ignored entry once on
// standard error. Called by main at start, before other threads run.
void set_domain_levels_from_environment();

// Every domain follows the global debug level again.
void clear_domain_levels();
