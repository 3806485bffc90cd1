#pragma once

#include <QString>

namespace zentravo {

// Program-wide run state read by every subsystem. Each field names who may
// write it; everyone else only reads.
struct RunState {
    // Engine: the critical error state, and what the shell opens at exit.
    bool ConfigError = false;
    QString ShellOnExit;
    // Log parser (shut-down line, joins, batches), the status poll (the
    // democlient listed) and the engine's start-up: the server's map is
    // running, so the queue may send.
    bool GameRunning = false;
    // Log parser: the log is past its first (history) batch.
    bool LogLive = false;
    // Engine sets it when it asks "playlist"; the RCON transport clears it on the answer.
    bool AwaitPlaylistReply = false;
    // Log parser (map start) and the RCON transport (the "playlist" answer):
    // playlist now running; 0 until known.
    int CurrentPlaylist = 0;
};

} // namespace zentravo
