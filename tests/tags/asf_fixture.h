#pragma once
// A tag processor reading an ASF file held in memory; each test starts
// without picture files.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/core/cascade_memory_stream.h"
#include "tags/tag_processor.h"
#include "tests/support/temp_dir.h"
#include "tests/tags/asf_builder.h"
#include "tests/tags/picture_files.h"

// Shows the numeric track that the accessors do not.
class AsfProbe : public TagProcessor {
  public:
    int track_number() const { return d_track_number; }
};

class AsfTagsTest : public ::testing::Test {
  protected:
    void SetUp() override { remove_picture_files(); }

    // Attaches `bytes` (kept alive here) as a file with `extension`; null
    // means none.
    int read(const std::string& bytes, const char* extension = "wma") {
        d_bytes = bytes;
        d_stream.AttachMemory(d_bytes.data(), d_bytes.size());
        return extension ? tags.SetInputStream(&d_stream, extension)
                         : tags.SetInputStream(&d_stream);
    }

    AsfProbe tags;

  private:
    std::string d_bytes;
    CascadeMemoryStream d_stream;
};
