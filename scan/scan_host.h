#pragma once
// What a scanner run needs from its owner: the trees it fills, the file-type
// table, two settings and the stop request. The application implements it;
// the scanner never reaches the application any other way.

#include "library/file_types.h"
#include "library/queue.h"

class LiravaScanHost {
  public:
    virtual ~LiravaScanHost() = default;

    // The library tree that the walk and the database fill.
    virtual LiravaQueue* library_queue() = 0;
    // The one-shot queue that files named on the command line go to.
    virtual LiravaQueue* once_queue() = 0;
    // The file-type table, each entry with its reader.
    virtual const LiravaFileTypes& file_types() = 0;
    // The pattern by which songs without usable tags are named (FileFormats).
    virtual const char* file_format() = 0;
    // The song database's path; null when none is set.
    virtual char* database_path() = 0;
    // True once the owner asked the running scan to stop; asked often.
    virtual bool scan_aborted() = 0;
    // A run begins; scan_finished follows when it ends, however it ends.
    virtual void scan_started() = 0;
    virtual void scan_finished() = 0;
};
