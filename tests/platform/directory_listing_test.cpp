// A directory's names read in one pass.

#include "platform/core/directory_listing.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

TEST(DirectoryListing, NamesWithoutTheDots) {
    TempDir root;
    root.write_file("a.mp3", "");
    root.write_file("sub/b.mp3", "");
    // The leftover entry proves that the call replaces the vector's content instead of appending
    // to it.
    std::vector<DirectoryEntry> listing{{"stale", DT_REG}};
    ASSERT_TRUE(read_directory_listing(root.path().c_str(), &listing));
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : listing) names.push_back(entry.name);
    // The order in which a directory yields its names is unspecified, so they are sorted before
    // comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.mp3", "sub"}));

    // A failed read also empties the listing filled just before.
    EXPECT_FALSE(read_directory_listing((root / "missing").c_str(), &listing));
    EXPECT_TRUE(listing.empty());
}

}  // namespace
