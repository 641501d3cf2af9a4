#pragma once
// Where the framework keeps its files.

#include <string>

// The framework's per-user directory: CASCADE_HOME, else ~/.local/share/cascade.
// Created (mode 0700) when missing; returns it without a trailing slash.
std::string CascadeHomeDirectory();

// The directory that stands for "/" in the framework's system paths:
// CASCADE_ROOT, else the cascade-root directory beside the running program.
std::string CascadeRootDirectory();

// `system_path` (an absolute framework path such as "/etc/cascade/codecs")
// under the framework root.
std::string CascadeSystemPath(const std::string& system_path);

// Creates `path` and its missing parents with `mode`; true when it exists afterwards.
bool CascadeMakeDirectories(const std::string& path, unsigned mode);
