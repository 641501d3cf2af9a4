#pragma once
// A tag processor reading an ASF file held in memory, with its own temporary
// directory as TMPDIR so that pictures written by one test stay its own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/cascade_memory_stream.h"
#include "tags/tag_processor.h"
#include "tests/support/temp_dir.h"
#include "tests/tags/asf_builder.h"

// Shows the numeric track that the accessors do not.
class AsfProbe : public TagProcessor {
  public:
    int track_number() const { return d_track_number; }
};

class AsfTagsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* old = getenv("TMPDIR")) d_old_tmpdir = old;
        setenv("TMPDIR", d_tmp.path().c_str(), 1);
    }
    void TearDown() override {
        if (d_old_tmpdir) {
            setenv("TMPDIR", d_old_tmpdir->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }

    // Attaches `bytes` (kept alive here) as a file with `extension`; null
    // means none.
    int read(const std::string& bytes, const char* extension = "wma") {
        d_bytes = bytes;
        d_stream.AttachMemory(d_bytes.data(), d_bytes.size());
        return extension ? tags.SetInputStream(&d_stream, extension)
                         : tags.SetInputStream(&d_stream);
    }

    // The picture file of `type` in this test's TMPDIR, or nullopt when absent.
    std::optional<std::string> picture_file(long type) const {
        std::string path = d_tmp / (type == TAG_IMAGE_PNG ? "albumart.png" : "albumart.jpg");
        if (access(path.c_str(), F_OK) != 0) return std::nullopt;
        return read_file(path);
    }

    AsfProbe tags;

  private:
    TempDir d_tmp;
    std::optional<std::string> d_old_tmpdir;
    std::string d_bytes;
    CascadeMemoryStream d_stream;
};
