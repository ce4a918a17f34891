// OrlithLogFile.h - where CEGUI's log file can go, opened so that a name in a
// shared directory cannot be turned against the program. CEGUI stops with
// "Failed to open file 'CEGUI.log' for writing" when the working directory is
// not writable (a program started from / or from a read-only install); this
// finds a place that is. A symbolic link of that name is never followed (its
// target would be overwritten), and a FIFO or device is never opened for
// good (the open of a FIFO blocks until a reader comes, SIGTERM and all):
// only a regular file of one link is written. bootstrapSystem and the demo
// log through OrlithLogger, which writes to the descriptor open() gives; a
// host that calls CEGUI::System::create itself should make one too.
#ifndef CEGUI_ORLITH_LOG_FILE_H
#define CEGUI_ORLITH_LOG_FILE_H

#include <CEGUI/String.h>

namespace CEGUI {

class OrlithLogFile {
public:
    // A descriptor (close-on-exec, blocking) of `name` itself when it can be
    // written as a log: a regular file, or none (it is created), reached
    // without following a symbolic link in its last component, with no
    // other hard link; emptied unless `append`. A relative name is taken
    // from the working directory. Otherwise, for a relative name, the file
    // of the same last component in the user's state directory,
    // $XDG_STATE_HOME/orlith/ or ~/.local/state/orlith/ (made if need be),
    // under the same rules; the first time each such place is chosen, one
    // line on stderr says where the log goes and why. `where`, when given,
    // receives the file chosen. Throws FileIOException naming every place
    // tried, with the reason, when none can be written, and
    // InvalidRequestException for an empty name.
    static int open(const String& name, bool append = false, String* where = nullptr);

    // The file open() chooses, closed again (created, empty, if it was not
    // there). CEGUI's DefaultLogger opens it again by name, which leaves a
    // moment in which the name can be replaced: prefer OrlithLogger.
    static String locate(const String& name = "CEGUI.log");
};

}  // namespace CEGUI

#endif
