// OrlithLogger.h - OrlithLogger: CEGUI's log written to a file that
// OrlithLogFile opened, so that the name CEGUI would open is never opened a
// second time (and cannot be swapped for a link or a FIFO in between).
//
// Implemented:
//  [x] The lines of CEGUI's DefaultLogger: date, time, level, message.
//  [x] Lines logged before the file is set are kept and written once it is.
//  [x] setLogFilename opens through OrlithLogFile::open: the state directory
//      when the name cannot be written, FileIOException when nothing can.
// Not implemented:
//  [ ] A failed write (a full disk) is not reported: the log is lost from
//      there on, as with DefaultLogger.
#ifndef CEGUI_ORLITH_LOGGER_H
#define CEGUI_ORLITH_LOGGER_H

#include <CEGUI/Logger.h>

#include <utility>
#include <vector>

namespace CEGUI {

class OrlithLogger : public Logger {
public:
    // Make it before CEGUI::System::create, which then leaves the log to it,
    // and destroy it after CEGUI::System::destroy.
    OrlithLogger();
    ~OrlithLogger() override;
    OrlithLogger(const OrlithLogger&) = delete;
    OrlithLogger& operator=(const OrlithLogger&) = delete;

    void logEvent(const String& message, LoggingLevel level = Standard) override;
    // Throws what OrlithLogFile::open throws, keeping the file it had.
    void setLogFilename(const String& filename, bool append = false) override;
    // The file written to; empty before setLogFilename.
    const String& fileName() const { return d_file; }

private:
    void write(const String& line);

    int d_fd = -1;
    String d_file;
    std::vector<String> d_cache;  // until there is a file
};

}  // namespace CEGUI

#endif
