#include "diag/debug.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "diag/log.h"

unsigned long LiravaDebug::debug_flag = 1;
unsigned long LiravaDebug::debug_mask = 0;

LiravaDebug::LiravaDebug(unsigned long mask) {
    debug_mask = mask;
}

void mem_check(const char* label, const char* status_path) {
    FILE* file = fopen(status_path, "r");
    if (!file) return;
    // The report is built whole and printed at once, so that lines printed by
    // other threads meanwhile cannot land inside it.
    std::string report = label;
    char line[101];
    char rss[101] = "";
    while (fgets(line, sizeof(line), file)) {
        line[strcspn(line, "\n")] = '\0';
        if (strncmp(line, "VmRSS:", 6) == 0) {
            snprintf(rss, sizeof(rss), "%s", line);
        } else if (strncmp(line, "VmData:", 7) == 0) {
            report += std::string(rss) + "  " + line + "\n";
        }
    }
    fclose(file);
    log_write(app_domain, "%s", report.c_str());
}
