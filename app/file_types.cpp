// Choosing each file type's tag reader, once the table is complete.

#include "app/lirava.h"
#include "scan/tag_reader_choice.h"

void LiravaApp::fix_extension_table(unsigned char use_id3lib) {
    choose_tag_readers(d_file_types, use_id3lib != 0);
}
