#pragma once

#include <QString>

namespace zentravo {

// Program-wide run state read by every subsystem.
struct RunState {
    bool ConfigError = false; // the critical error state
    bool GameRunning = false; // the server's map is running: the queue may send
    bool LogLive = false;     // the log is past its first (history) batch
    QString ShellOnExit;      // opened through the desktop shell at exit
    bool AwaitPlaylistReply = false; // the "playlist" query is on its way
    int CurrentPlaylist = 0;         // playlist now running; 0 until known
};

} // namespace zentravo
