#pragma once
// What a scanner run needs from its owner: the trees it fills, the file-type
// table, two settings and the stop request. The application implements it;
// the scanner never reaches the application any other way.

#include "library/file_types.h"
#include "library/queue.h"
#include "platform/core/cascade_stream.h"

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
    // A run in rescan mode begins, on the scanner thread after scan_started
    // and before anything is filed: the owner empties the queues the run fills
    // again and lays out their menus afresh. Emptying a large library is slow,
    // so it happens here rather than where the rescan was asked for.
    virtual void rescan_begins() = 0;
    // While `stream` is watched, asking the scan to stop Interrupts it, so a
    // fetch waiting on the network ends at once; watching it once the stop was
    // asked interrupts it at once. Each watch ends with unwatch_for_abort
    // before the stream goes. Any thread. A host that never asks a scan to
    // stop has nothing to interrupt: by default both do nothing.
    virtual void watch_for_abort(CascadeStream* stream) {}
    virtual void unwatch_for_abort(CascadeStream* stream) {}
};
