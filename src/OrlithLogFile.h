// OrlithLogFile.h - where CEGUI's log file can go. CEGUI stops with "Failed
// to open file 'CEGUI.log' for writing" when the working directory is not
// writable (a program started from / or from a read-only install); this finds
// a place that is. bootstrapSystem uses it; a host that calls
// CEGUI::System::create itself passes its result as the log file.
#ifndef CEGUI_ORLITH_LOG_FILE_H
#define CEGUI_ORLITH_LOG_FILE_H

#include <CEGUI/String.h>

namespace CEGUI {

class OrlithLogFile {
public:
    // `name` itself when it can be written (a relative name is taken from the
    // working directory; the file is created, empty, if it was not there).
    // Otherwise, for a relative name, the file of the same last component in
    // the user's state directory, $XDG_STATE_HOME/orlith/ or
    // ~/.local/state/orlith/ (made if need be); the first time each such
    // place is chosen, one line on stderr says where the log goes and why.
    // Throws FileIOException naming every place tried, with the system's
    // reason, when none can be written, and InvalidRequestException for an
    // empty name.
    static String locate(const String& name = "CEGUI.log");
};

}  // namespace CEGUI

#endif
