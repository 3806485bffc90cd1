/*
 * Turns SIGINT and SIGTERM into the received signal. The handler writes the signal number as one
 * byte into a socket pair, and a QSocketNotifier reads the other end in the event loop. The pair
 * sits at file scope because a handler gets no object.
 */
#include "core/TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zentravo {

namespace {

int pipeFds[2] = {-1, -1};

void onSignal(int signal)
{
    const char byte = static_cast<char>(signal);
    // If the non-blocking write fails, the byte is dropped.
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[0], &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (pipeFds[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeFds) != 0)
        return; // one watcher per process: the signal handler has one pipe
    ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    notifier_ = new QSocketNotifier(pipeFds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::drain);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installed_ = ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

TerminationSignals::~TerminationSignals()
{
    // Default handling comes back before the pair is closed, so no later signal writes to a closed
    // descriptor.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    for (int& fd : pipeFds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TerminationSignals::drain()
{
    char byte = 0;
    if (::read(pipeFds[1], &byte, 1) == 1)
        Q_EMIT received(byte);
}

} // namespace zentravo
