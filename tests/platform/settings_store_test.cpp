/*
 * Checks how settings sections are kept in files: what is written, when it is stored, and what
 * survives damage or failure. Most tests write through one object, let it go out of scope, and
 * read through a new one, so the values must come from the stored copy. An object stores its
 * changes on Flush or when it is destroyed, which is why the braces around objects matter.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/cascade_settings.h"
#include "tests/support/temp_dir.h"

namespace {

// Points CASCADE_HOME at a fresh temporary directory for each test, so sections never mix between
// tests. The directory is a member, so it exists before SetUp and outlasts TearDown.
class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { setenv("CASCADE_HOME", home.path().c_str(), 1); }
    void TearDown() override { unsetenv("CASCADE_HOME"); }
    TempDir home;
};

std::vector<std::string> string_keys(const CascadeSettings& settings) {
    std::vector<std::string> keys;
    // The callback captures nothing and reaches the list through the user pointer. Returning true
    // lets the enumeration go on to the next key.
    settings.EnumerateStringValues(
        [](const char* key, const char*, void* user) {
            static_cast<std::vector<std::string>*>(user)->push_back(key);
            return true;
        },
        &keys);
    return keys;
}

TEST_F(SettingsStoreTest, ValuesPersistAcrossObjects) {
    {
        CascadeSettings settings("org.example.test");
        EXPECT_FALSE(settings.SectionExists());
        ASSERT_TRUE(settings.CreateSection());
        settings.WriteIntegerValue("Count", -42);
        // Tab and newline separate fields and entries in the stored file, and the backslash starts
        // an escape, so a value holding all three must be escaped to come back unchanged.
        settings.WriteStringValue("Name", "tab\there\nnew line \\ back");
        settings.WriteStringValue("Empty", "");
        ASSERT_TRUE(settings.Flush());
    }
    CascadeSettings again("org.example.test");
    EXPECT_TRUE(again.SectionExists());
    long count = 0;
    CascadeString name, empty;
    EXPECT_TRUE(again.ReadIntegerValue("Count", count));
    EXPECT_EQ(count, -42);
    EXPECT_TRUE(again.ReadStringValue("Name", name));
    EXPECT_EQ(name.str(), "tab\there\nnew line \\ back");
    EXPECT_TRUE(again.ReadStringValue("Empty", empty));
    EXPECT_TRUE(empty.IsEmpty());
    // A key of the other kind reads as absent.
    EXPECT_FALSE(again.ReadStringValue("Count", name));
    EXPECT_FALSE(again.ReadIntegerValue("Missing", count));
}

TEST_F(SettingsStoreTest, ChangesAreStoredWhenTheObjectGoes) {
    { CascadeSettings("org.example.test").WriteIntegerValue("Later", 7); }
    // The temporary object dies at the end of the statement, and its destructor stores the value
    // without any Flush.
    long value = 0;
    EXPECT_TRUE(CascadeSettings("org.example.test").ReadIntegerValue("Later", value));
    EXPECT_EQ(value, 7);
}

TEST_F(SettingsStoreTest, EnumerationKeepsFirstWriteOrder) {
    {
        CascadeSettings settings("org.example.order");
        // The keys are deliberately not in alphabetical order, so a sorted listing would fail the
        // comparison below.
        for (const char* key : {"Zeta", "Alpha", "Mid"}) settings.WriteStringValue(key, "x");
        settings.WriteIntegerValue("Number", 1);
        settings.WriteStringValue("Alpha", "rewritten");  // keeps its place
    }
    CascadeSettings settings("org.example.order");
    // The integer key is missing here because only string values are enumerated.
    EXPECT_EQ(string_keys(settings), (std::vector<std::string>{"Zeta", "Alpha", "Mid"}));
    CascadeString alpha;
    settings.ReadStringValue("Alpha", alpha);
    EXPECT_EQ(alpha.str(), "rewritten");
}

TEST_F(SettingsStoreTest, FileIsPrivateAndReplacedAtomically) {
    CascadeSettings settings("org.example.private");
    settings.WriteStringValue("Secret", "value");
    ASSERT_TRUE(settings.Flush());
    std::string path = CascadeSettings::SectionPath("org.example.private");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The first state is kept to compare inode numbers. A new file that exists beside the old one
    // until the rename must have another number, while rewriting in place would keep it.
    struct stat before = st;
    settings.WriteStringValue("Secret", "changed");
    ASSERT_TRUE(settings.Flush());
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_NE(st.st_ino, before.st_ino) << "a new file is renamed over the old one";
    // No temporary file is left beside it.
    std::string dir = path.substr(0, path.rfind('/'));
    // Each entry adds 1 if it is a regular file and 0 if not. The store is fresh, so this
    // section's file should be the only one.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(SettingsStoreTest, FailedFlushLeavesTheStoredCopy) {
    {
        CascadeSettings settings("org.example.blocked");
        settings.WriteStringValue("Key", "old");
    }
    // A file-size limit of one byte makes the write fail, whatever the
    // permissions of the user running the test; it holds until the object
    // (which flushes again as it goes) is gone.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // A write beyond the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with an error that Flush can report.
    signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    struct rlimit tiny = saved;
    tiny.rlim_cur = 1;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    {
        CascadeSettings settings("org.example.blocked");
        settings.WriteStringValue("Key", "new");
        EXPECT_FALSE(settings.Flush());
    }
    // The limit and the signal setting hold for the whole process, so both are put back before
    // other tests write files.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);
    // No temporary file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(CascadeSettings::SectionPath("org.example.blocked"))
                 .parent_path()))
        EXPECT_EQ(entry.path().string().find("org.example.blocked."), std::string::npos)
            << entry.path();
    CascadeString value;
    CascadeSettings("org.example.blocked").ReadStringValue("Key", value);
    EXPECT_EQ(value.str(), "old");
}

TEST_F(SettingsStoreTest, DeleteSectionRemovesEverything) {
    {
        CascadeSettings settings("org.example.gone");
        settings.WriteIntegerValue("A", 1);
    }
    // The section was stored by an earlier object, so there is a file to delete. The checks ask
    // both the object that deleted it and a new one that has to look at the store.
    CascadeSettings settings("org.example.gone");
    ASSERT_TRUE(settings.DeleteSection());
    EXPECT_FALSE(settings.SectionExists());
    EXPECT_FALSE(CascadeSettings("org.example.gone").SectionExists());
}

TEST_F(SettingsStoreTest, DamagedLinesAreSkipped) {
    // This is an array, not a pointer, so that sizeof counts the bytes after the zero in the
    // middle.
    static const char damaged[] =
        "# cascade settings 1\n"
        "i\tGood\t5\n"
        "i\tBad\tfive\n"
        "garbage without tabs\n"
        "s\tText\tok\\q\n"
        "\x01\x02\xff\x00\x03\n"
        "s\tLast\tkept";
    // Giving the length keeps the text whole: built from the pointer alone, the string would stop
    // at the zero byte and lose the last entry. The 1 taken off is the terminator.
    home.write_file("settings/org.example.damaged", std::string(damaged, sizeof(damaged) - 1));
    CascadeSettings settings("org.example.damaged");
    long good = 0;
    CascadeString last, text;
    EXPECT_TRUE(settings.ReadIntegerValue("Good", good));
    EXPECT_EQ(good, 5);
    // A word where a number belongs and an unknown escape each cost only their own entry. The last
    // line counts although no newline ends it.
    EXPECT_FALSE(settings.ReadIntegerValue("Bad", good));
    EXPECT_FALSE(settings.ReadStringValue("Text", text));
    EXPECT_TRUE(settings.ReadStringValue("Last", last));
    EXPECT_EQ(last.str(), "kept");
}

TEST_F(SettingsStoreTest, PlantedLinksBesideTheFileAreNeverFollowed) {
    std::string path = CascadeSettings::SectionPath("org.example.links");
    std::string victim = home.write_file("victim", "untouched");
    // No object has stored anything yet, so the directory for the links has to be made here.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Names a predictable temporary file could have, mkostemp's pattern included.
    const char* suffixes[] = {".tmp", ".new", "~", ".XXXXXX", ".lock"};
    // Each link points at the victim file, so opening one of these names for writing in the
    // ordinary way would change the victim's contents.
    for (const char* suffix : suffixes)
        ASSERT_EQ(symlink(victim.c_str(), (path + suffix).c_str()), 0);
    CascadeSettings settings("org.example.links");
    settings.WriteStringValue("Key", "value");
    ASSERT_TRUE(settings.Flush());
    EXPECT_EQ(read_file(victim), "untouched");
    // The links must also still be there: the store neither replaces nor removes them.
    for (const char* suffix : suffixes)
        EXPECT_TRUE(std::filesystem::is_symlink(path + suffix)) << suffix;
    struct stat st;
    // lstat does not follow links, so a link at the section's own path would show as a link and
    // fail the next check.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SettingsStoreTest, UnreadableFileIsKeptAndRefusesFlush) {
    std::string path = CascadeSettings::SectionPath("org.example.unreadable");
    std::filesystem::create_directories(path);  // unreadable as a file, even for root
    // Capturing starts before the object is built, so that a message printed while loading is
    // caught too.
    testing::internal::CaptureStdout();
    {
        CascadeSettings settings("org.example.unreadable");
        EXPECT_TRUE(settings.SectionExists());
        EXPECT_TRUE(settings.Unreadable());
        // Writes are still accepted and can be read back from memory. Only storing them is
        // refused.
        EXPECT_TRUE(settings.WriteIntegerValue("Held", 3));
        long held = 0;
        EXPECT_TRUE(settings.ReadIntegerValue("Held", held));
        EXPECT_EQ(held, 3);
        EXPECT_FALSE(settings.Flush());
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("cannot read " + path), std::string::npos) << out;
    // The object has been destroyed by now, so this also shows that its destructor did not replace
    // what was there.
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // Without read permission (a test run by root reads anyway).
    std::string other = CascadeSettings::SectionPath("org.example.private");
    { CascadeSettings("org.example.private").WriteStringValue("Key", "mine"); }
    chmod(other.c_str(), 0);
    // Asks whether the mode change really took reading away. Where it did not, as for root, the
    // checks inside would not apply.
    if (access(other.c_str(), R_OK) != 0) {
        {
            CascadeSettings settings("org.example.private");
            EXPECT_TRUE(settings.Unreadable());
            settings.WriteStringValue("Key", "defaults");
        }
        // Reading is allowed again so the stored value can be looked at. Finding "mine" shows that
        // the object which could not read the file did not overwrite it with "defaults" as it
        // went.
        chmod(other.c_str(), 0600);
        CascadeString key;
        CascadeSettings("org.example.private").ReadStringValue("Key", key);
        EXPECT_EQ(key.str(), "mine");
    }
}

TEST_F(SettingsStoreTest, SectionNamesCannotLeaveTheStore) {
    // Among the names are one that climbs out of the directory, one with a subdirectory, and one
    // that starts with a dot.
    for (const char* name : {"../escape", "a/b", "", ".hidden"}) {
        CascadeSettings settings(name);
        EXPECT_FALSE(settings.WriteStringValue("Key", "v")) << name;
        EXPECT_FALSE(settings.CreateSection()) << name;
    }
}

}  // namespace
