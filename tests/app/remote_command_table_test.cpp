// The control commands' table: the help text is made from it, the lines
// the box's remotes know come first and word for word, and every command in
// it is found whatever its case.

#include "app/remote_command_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RemoteCommandTable, HelpIsMadeFromTheTableWithTheKnownLinesFirst) {
    const std::string known =
        "\nLirava ECP Command Reference\n"
        "  version  - display program version\n"
        "  pause    - pause playing (if playing)\n"
        "  play     - resume playing, if paused\n"
        "  stop     - stop playing\n"
        "  next     - skip to next song\n"
        "  previous - skip to previous song\n"
        "  count    - number of files loaded\n"
        "  shuffle  - toggle shuffle mode on/off\n"
        "  repeat   - toggle repeat mode on/off\n"
        "  info     - return song info\n"
        "  volume   - set the output volume to a specific level\n"
        "  PlaybackPosition - display the current elapsed time\n"
        "  CurrentFile   - display the current file name\n"
        "  CurrentTitle  - display the current song's title\n"
        "  CurrentAlbum  - display the current song's album\n"
        "  CurrentArtist - display the current song's artist\n"
        "  CurrentGenre  - display the current song's genre\n"
        "  CurrentYear   - display the current song's year\n"
        "  exit    - make the program exit\n";
    const std::string help = remote_help_text();
    ASSERT_EQ(help.substr(0, known.size()), known);
    // Every command has its line, those that do nothing say so.
    for (const char* word : {"QUIT", "CoverArtFile", "append", "dump", "meminfo", "background",
                             "help", "queue", "PlaySong"}) {
        SCOPED_TRACE(word);
        const RemoteCommand* command = find_remote_command(word);
        ASSERT_NE(command, nullptr);
        EXPECT_NE(help.find(command->help), std::string::npos);
    }
    EXPECT_NE(find_remote_command("queue")->help, nullptr);
    EXPECT_NE(std::string(find_remote_command("PlaySong")->help).find("does nothing"),
              std::string::npos);
}

TEST(RemoteCommandTable, NamesMatchInAnyCaseAndOnlyWhole) {
    EXPECT_EQ(find_remote_command("PAUSE"), find_remote_command("pause"));
    EXPECT_NE(find_remote_command("currenttitle"), nullptr);
    EXPECT_EQ(find_remote_command("paus"), nullptr);
    EXPECT_EQ(find_remote_command("pauses"), nullptr);
    EXPECT_EQ(find_remote_command(""), nullptr);
}

}  // namespace
