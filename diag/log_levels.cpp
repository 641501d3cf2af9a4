#include "diag/log_levels.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "diag/log.h"

namespace {

constexpr long HIGHEST_LEVEL = 10;
// Two digits are enough for 0 to 10; a longer number is out of range.
constexpr size_t MOST_LEVEL_DIGITS = 2;

// The level `text` names, or -1 when it is not a decimal number from 0 to 10.
long read_level(std::string_view text) {
    if (text.empty() || text.size() > MOST_LEVEL_DIGITS) return -1;
    long level = 0;
    for (char digit : text) {
        if (digit < '0' || digit > '9') return -1;
        level = level * 10 + (digit - '0');
    }
    return level <= HIGHEST_LEVEL ? level : -1;
}

// Where a malformed LIRAVA_DEBUG is reported: a developer's mistake, kept
// apart from the program's own output.
LogDomain levels_report("log", LogStream::STANDARD_ERROR);

LogDomain* find_domain(std::string_view name) {
    for (LogDomain* domain : all_log_domains()) {
        if (name == domain->name()) return domain;
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> set_domain_levels(const char* spec) {
    std::vector<std::string> ignored;
    std::string_view rest = spec ? spec : "";
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string_view entry = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (entry.empty()) continue;
        size_t equals = entry.find('=');
        LogDomain* domain =
            equals == std::string_view::npos ? nullptr : find_domain(entry.substr(0, equals));
        long level = domain ? read_level(entry.substr(equals + 1)) : -1;
        if (level < 0) {
            ignored.emplace_back(entry);
            continue;
        }
        domain->set_own_level(level);
    }
    return ignored;
}

void set_domain_levels_from_environment() {
    const char* spec = getenv(LOG_LEVELS_VARIABLE);
    if (!spec) return;
    for (const std::string& entry : set_domain_levels(spec)) {
        log_write(levels_report, "%s: ignoring \"%.64s\" (expected domain=level, level 0 to 10)\n",
                  LOG_LEVELS_VARIABLE, entry.c_str());
    }
}

void clear_domain_levels() {
    for (LogDomain* domain : all_log_domains()) {
        domain->set_own_level(LogDomain::FOLLOWS_GLOBAL_LEVEL);
    }
}
