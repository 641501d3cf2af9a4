// Prints what TagLib reads of a file, one field a line, for the tests that
// compare Lirava's tag readers with it. A test tool only: Lirava itself never
// uses TagLib. The fields come from TagLib's property map, which joins every
// tag a file holds (a WAV file's ID3 chunk and its INFO list, for one).

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <cstdio>
#include <string>

namespace {

// The first value of `key`, or "".
std::string first(const TagLib::PropertyMap& properties, const char* key) {
    auto found = properties.find(key);
    if (found == properties.end() || found->second.isEmpty()) return "";
    return found->second.front().to8Bit(true);
}

// The leading digits of `text` ("1990-07-15" gives 1990, "2/10" gives 2), 0
// without any.
unsigned long leading_number(const std::string& text) {
    unsigned long number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    return number;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: taglib_dump FILE\n");
        return 2;
    }
    TagLib::FileRef file(argv[1]);
    if (file.isNull()) {
        fprintf(stderr, "taglib_dump: TagLib cannot read %s\n", argv[1]);
        return 1;
    }
    const TagLib::PropertyMap properties = file.file()->properties();
    printf("title=%s\n", first(properties, "TITLE").c_str());
    printf("artist=%s\n", first(properties, "ARTIST").c_str());
    printf("album=%s\n", first(properties, "ALBUM").c_str());
    printf("genre=%s\n", first(properties, "GENRE").c_str());
    printf("year=%lu\n", leading_number(first(properties, "DATE")));
    printf("track=%lu\n", leading_number(first(properties, "TRACKNUMBER")));
    const TagLib::AudioProperties* audio = file.audioProperties();
    printf("duration=%d\n", audio ? audio->lengthInMilliseconds() : -1);
    return 0;
}
