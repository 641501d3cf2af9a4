#pragma once
// A fresh directory under /tmp, removed with everything in it when the object goes.

#include <string>

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return d_path; }
    // path() + "/" + relative
    std::string operator/(const std::string& relative) const { return d_path + "/" + relative; }
    // Writes `bytes` to path()/relative, creating parent directories.
    std::string write_file(const std::string& relative, const std::string& bytes) const;

  private:
    std::string d_path;
};

// Reads a whole file; "" when it cannot be read.
std::string read_file(const std::string& path);
