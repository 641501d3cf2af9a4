/*
 * Holds the process-wide debug level and mask, prints formatted text, and reports memory figures
 * from a process status file. Output is flushed at once, so it is not lost in a buffer if the
 * program dies.
 */
#include "app/debug.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

unsigned long LiravaDebug::debug_flag = 1;
unsigned long LiravaDebug::debug_mask = 0;

LiravaDebug::LiravaDebug(unsigned long mask) { debug_mask = mask; }

void dbg_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
}

void mem_check(const char* label, const char* status_path) {
    FILE* file = fopen(status_path, "r");
    if (!file) return;
    fputs(label, stdout);
    char line[101];
    char rss[101] = "";
    while (fgets(line, sizeof(line), file)) {
        line[strcspn(line, "\n")] = '\0';
        if (strncmp(line, "VmRSS:", 6) == 0) {
            // Kept until the VmData line, which Linux lists later, so that both figures print on
            // one line.
            snprintf(rss, sizeof(rss), "%s", line);
        } else if (strncmp(line, "VmData:", 7) == 0) {
            printf("%s  %s\n", rss, line);
        }
    }
    fclose(file);
    fflush(stdout);
}
