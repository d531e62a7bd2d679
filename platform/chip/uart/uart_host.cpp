// UART backends: the in-memory pipe, a host pty and a connected socket.
//
// The pty runs in packet mode with the terminal side's EXTPROC flag set, so that the
// master wakes up not only for data but also when the program on the terminal side
// changes the line settings (its speed of 0 is the "hang up" that drops DTR). While no
// program holds the terminal side open the master reports a hang-up continuously, so it is
// not watched then: an inotify watch on the terminal side's path wakes the machine when a
// program opens it (in real-time mode; a headless run polls nothing), and the master is
// looked at once at every reset. Nothing here prints: the pty path is returned to the
// caller.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/machine.h"
#include "uart_internal.h"

namespace {

constexpr size_t kPipeOutLimit = 1u << 20;  // bytes the host has not read yet

void close_backend(UartModel* u) {
  if (u->fd >= 0) {
    machine_unwatch_fd(u->fd);
    ::close(u->fd);
  }
  if (u->open_watch >= 0) {
    machine_unwatch_fd(u->open_watch);
    ::close(u->open_watch);
  }
  u->open_watch = -1;
  u->fd = -1;
  u->kind = UART_BACKEND_NONE;
  u->peer_present = false;
  u->pty_path.clear();
  u->out.clear();
  u->out_full_logged = false;
  // A new remote: nothing of the old one stays in the line.
  u->line_in.clear();
  u->next_fault = 0;
  u->remote_flow = false;
}

// The remote's DTR as the pty shows it: held open, speed not 0.
u32 pty_remote_lines(UartModel* u) {
  if (!u->peer_present) return 0;
  termios tio{};
  if (tcgetattr(u->fd, &tio) != 0) return 0;
  if (cfgetospeed(&tio) == B0) return 0;
  return UART_LINE_DTR | UART_LINE_RTS;
}

void pty_keep_extproc(UartModel* u) {
  termios tio{};
  if (tcgetattr(u->fd, &tio) != 0) return;
  if ((tio.c_lflag & EXTPROC) != 0) return;
  tio.c_lflag |= EXTPROC;
  tcsetattr(u->fd, TCSANOW, &tio);
}

void fd_readable(void* arg, int fd);

void pty_peer_gone(UartModel* u) {
  u->peer_present = false;
  machine_unwatch_fd(u->fd);
  machine_log(u->name, "pty: the terminal side was closed");
  uart_set_remote_lines(u, 0);
}

// Reads what the master has: data packets go on the line, status packets (a line
// setting changed) are answered by looking at the settings.
void pty_service(UartModel* u) {
  u8 buf[4096];
  for (;;) {
    const ssize_t n = ::read(u->fd, buf, sizeof buf);
    if (n > 0) {
      if (buf[0] == TIOCPKT_DATA) {
        uart_line_push(u, buf + 1, static_cast<u32>(n - 1));
      } else {
        pty_keep_extproc(u);
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    pty_peer_gone(u);  // EIO: no program holds the terminal side any more
    return;
  }
  const u32 lines = pty_remote_lines(u);
  if (lines != u->remote_lines) uart_set_remote_lines(u, lines);
}

// Whether a program holds the terminal side now; from then on the master is watched.
void pty_check(UartModel* u) {
  if (u->kind != UART_BACKEND_PTY || u->peer_present) return;
  pollfd p{u->fd, POLLIN, 0};
  if (::poll(&p, 1, 0) >= 0 && (p.revents & POLLHUP) == 0) {
    u->peer_present = true;
    machine_log(u->name, "pty: a program opened the terminal side");
    machine_watch_fd(u->fd, fd_readable, u);
    pty_service(u);
  }
}

// The terminal side was opened (inotify).
void pty_opened(void* arg, int fd) {
  u8 events[4096];
  while (::read(fd, events, sizeof events) > 0) {
  }
  pty_check(static_cast<UartModel*>(arg));
}

void socket_service(UartModel* u) {
  u8 buf[4096];
  for (;;) {
    const ssize_t n = ::recv(u->fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      uart_line_push(u, buf, static_cast<u32>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    machine_log(u->name, "socket: the peer closed the connection");
    machine_unwatch_fd(u->fd);
    ::close(u->fd);
    u->fd = -1;
    u->peer_present = false;
    uart_set_remote_lines(u, 0);
    return;
  }
}

void fd_readable(void* arg, int /*fd*/) {
  auto* u = static_cast<UartModel*>(arg);
  if (u->kind == UART_BACKEND_PTY && u->peer_present) pty_service(u);
  if (u->kind == UART_BACKEND_SOCKET && u->fd >= 0) socket_service(u);
}

void fd_write(UartModel* u, u8 byte, bool is_socket) {
  for (;;) {
    const ssize_t n = is_socket ? ::send(u->fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) : ::write(u->fd, &byte, 1);
    if (n == 1) return;
    if (n < 0 && errno == EINTR) continue;
    // A full host buffer or a vanished peer: the character is lost, as on a wire that
    // nobody reads.
    return;
  }
}

}  // namespace

// ---- called by the register face ---------------------------------------------------------

void uart_host_emit(UartModel* u, u8 byte) {
  switch (u->kind) {
    case UART_BACKEND_PIPE:
      if (u->out.size() >= kPipeOutLimit) {
        if (!u->out_full_logged) machine_log(u->name, "pipe: the host reads nothing, bytes dropped");
        u->out_full_logged = true;
        return;
      }
      u->out.push_back(byte);
      return;
    case UART_BACKEND_PTY:
      if (u->peer_present) fd_write(u, byte, false);
      return;
    case UART_BACKEND_SOCKET:
      if (u->fd >= 0) fd_write(u, byte, true);
      return;
    default: return;
  }
}

void uart_host_after_reset(UartModel* u) {
  if (u->kind == UART_BACKEND_PTY) pty_check(u);
}

// ---- backend face --------------------------------------------------------------------------

void uart_backend_attach_pipe(UartModel* u) {
  close_backend(u);
  u->kind = UART_BACKEND_PIPE;
  u->peer_present = true;
  uart_set_remote_lines(u, UART_LINE_DTR | UART_LINE_RTS);
}

const char* uart_backend_attach_pty(UartModel* u) {
  close_backend(u);
  const int fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return nullptr;
  if (grantpt(fd) != 0 || unlockpt(fd) != 0) {
    ::close(fd);
    return nullptr;
  }
  char path[128];
  if (ptsname_r(fd, path, sizeof path) != 0) {
    ::close(fd);
    return nullptr;
  }
  // The master reports a hang-up only once the terminal side has been opened and closed:
  // do that here, so that "no program on the line" reads as hung up from the start.
  const int terminal = ::open(path, O_RDWR | O_NOCTTY);
  if (terminal >= 0) ::close(terminal);
  termios tio{};
  if (tcgetattr(fd, &tio) == 0) {
    cfmakeraw(&tio);
    tio.c_lflag |= EXTPROC;
    cfsetispeed(&tio, B115200);
    cfsetospeed(&tio, B115200);
    tcsetattr(fd, TCSANOW, &tio);
  }
  int one = 1;
  if (ioctl(fd, TIOCPKT, &one) != 0) {
    ::close(fd);
    return nullptr;
  }
  u->fd = fd;
  u->kind = UART_BACKEND_PTY;
  u->pty_path = path;
  u->peer_present = false;
  uart_set_remote_lines(u, 0);
  u->open_watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (u->open_watch >= 0 && inotify_add_watch(u->open_watch, path, IN_OPEN) >= 0) {
    machine_watch_fd(u->open_watch, pty_opened, u);
  }
  machine_log(u->name, "pty attached");
  pty_check(u);
  return u->pty_path.c_str();
}

bool uart_backend_wait_terminal(UartModel* u, int timeout_ms) {
  if (u->kind != UART_BACKEND_PTY) return false;
  for (int waited = 0; waited <= timeout_ms; waited += 10) {
    pollfd p{u->fd, POLLIN, 0};
    if (::poll(&p, 1, 0) >= 0 && (p.revents & POLLHUP) == 0) {
      pty_check(u);  // the line is up before the machine runs: nothing it sends is lost
      return true;
    }
    ::poll(nullptr, 0, 10);
  }
  return false;
}

void uart_backend_attach_socket(UartModel* u, int fd) {
  close_backend(u);
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  u->fd = fd;
  u->kind = UART_BACKEND_SOCKET;
  u->peer_present = true;
  machine_watch_fd(fd, fd_readable, u);
  machine_log(u->name, "socket attached");
  uart_set_remote_lines(u, UART_LINE_DTR | UART_LINE_RTS);
  socket_service(u);
}

void uart_backend_detach(UartModel* u) {
  close_backend(u);
  uart_set_remote_lines(u, 0);
}

u32 uart_backend_receive(UartModel* u, u8* buf, u32 cap) {
  u32 n = 0;
  while (n < cap && !u->out.empty()) {
    buf[n++] = u->out.front();
    u->out.pop_front();
  }
  if (n > 0) u->out_full_logged = false;
  return n;
}
