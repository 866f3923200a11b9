/*
 * Turns three termination signals into calls of onSignal_ through a pipe. The handler writes one
 * byte per signal, the event loop's notifier sees the read end become readable, and Drain empties
 * it. The constructor sets up pipe, notifier and handlers in that order; the destructor undoes
 * them in reverse.
 */
#include "TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace {
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The self-pipe: the handler only writes the signal's number; the UI thread reads it.
// Constant-initialised, so the handler may reach it at any moment.
int* SelfPipe() {
    static int fds[2] = {-1, -1};
    return fds;
}

extern "C" void OnTerminationSignal(int signal) {
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(SelfPipe()[1], &byte, 1);
    errno = saved;
}
}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    int* fds = SelfPipe();
    // A pipe already open belongs to another instance: this one keeps notifier_ null, so its
    // destructor leaves that pipe alone.
    if (fds[0] >= 0 || ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(fds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::Drain);
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals) ::sigaction(s, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (!notifier_) return;
    for (int s : kSignals) ::signal(s, SIG_DFL);
    delete notifier_;
    int* fds = SelfPipe();
    ::close(fds[0]);
    ::close(fds[1]);
    fds[0] = fds[1] = -1;
}

void TerminationSignals::Drain() {
    unsigned char bytes[16];
    ssize_t n;
    while ((n = ::read(SelfPipe()[0], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            if (onSignal_) onSignal_(bytes[i]);
}
