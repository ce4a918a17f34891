// SignalCatcher.h - SIGINT and SIGTERM as a request to end the run, from
// Engine_Create to Engine_Release. The handler only notes the signal: the
// frame loop ends before its next frame (no screenshot is written, and
// System_Start fails with one line), and a decode stops at its next band of
// rows, so that the program still releases everything in order and exits
// with 128 + the signal (OLT_INT_END_SIGNAL). A second signal ends the
// program at once, as it would without the engine. A handler the program
// installed itself is left alone, and then nothing is noted.
#ifndef ORLITH_SIGNAL_CATCHER_H
#define ORLITH_SIGNAL_CATCHER_H

#include <csignal>

namespace olt {

class SignalCatcher {
public:
    SignalCatcher();
    ~SignalCatcher();  // the dispositions found at construction come back
    SignalCatcher(const SignalCatcher&) = delete;
    SignalCatcher& operator=(const SignalCatcher&) = delete;

    // The signal that asked the run to end, or 0.
    static int caught();
    // For a decode's stop poll.
    static bool stopRequested() { return caught() != 0; }
    // "SIGTERM", "SIGINT" or "signal N".
    static const char* name(int signal);

private:
    struct sigaction previous_[2] {};
    bool installed_[2] = {false, false};
};

}  // namespace olt

#endif
