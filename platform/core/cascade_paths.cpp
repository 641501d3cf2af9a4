/*
 * Works out the framework's directories from environment variables, with fallbacks, and creates
 * chains of directories. The variables are read again on each call, and an empty one counts as
 * unset. The home directory is created on the way, while the root is only named.
 */
#include "platform/core/cascade_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/core/directory_listing.h"

bool CascadeMakeDirectories(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    // For "/a/b" this makes "/a", then "/a/b". Results of mkdir are ignored because a part may
    // already exist; the stat below decides.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (!part.empty()) mkdir(part.c_str(), mode);
        if (slash == std::string::npos) break;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string CascadeHomeDirectory() {
    std::string home;
    if (const char* env = getenv("CASCADE_HOME"); env && *env) {
        home = env;
    } else {
        const char* user_home = getenv("HOME");
        home = std::string(user_home && *user_home ? user_home : "/tmp") + "/.local/share/cascade";
    }
    home = without_final_slash(home);
    CascadeMakeDirectories(home, 0700);
    return home;
}

std::string CascadeRootDirectory() {
    if (const char* env = getenv("CASCADE_ROOT"); env && *env) return without_final_slash(env);
    char exe[PATH_MAX];
    // readlink adds no NUL, so the string is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (length <= 0) return "cascade-root";
    std::string dir(exe, static_cast<size_t>(length));
    dir.erase(dir.rfind('/') + 1);
    return dir + "cascade-root";
}

std::string CascadeSystemPath(const std::string& system_path) {
    std::string root = CascadeRootDirectory();
    if (!system_path.empty() && system_path.front() == '/') return root + system_path;
    return root + "/" + system_path;
}
