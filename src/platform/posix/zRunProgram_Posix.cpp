/*
 * Runs a program without a shell, gathers its standard output and reports whether it exited,
 * crashed, was stopped or ran out of time. The child is forked with two pipes: one carries its
 * output, the other tells the parent when exec failed. The parent waits for that report first,
 * then alternates between draining the output and checking for the child's end, the deadline and
 * the stop flag.
 */
#include "platform/posix/zRunProgram_Posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

// close_range's flag (Linux 5.11): mark the range close-on-exec.
constexpr unsigned CloseRangeCloexec = 1u << 2;

// Owns one descriptor, with a negative value for none. Reset lets the parent give up its pipe ends
// before the scope ends.
class TFd {
 public:
  explicit TFd(int AFd = -1) : FFd(AFd) {}
  ~TFd() { Reset(); }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return FFd; }
  void Reset() {
    if (FFd >= 0) close(FFd);
    FFd = -1;
  }

 private:
  int FFd;
};

// Signals that a program's own fault usually raises. Others, such as SIGTERM or SIGKILL, count as
// being stopped from outside.
bool IsFault(int ASignal) {
  for (int Fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP})
    if (ASignal == Fault) return true;
  return false;
}

// Whatever the pipe holds now, without waiting.
void Drain(int AFd, std::string& AOutput) {
  char Buffer[4096];
  for (;;) {
    // Relies on a non-blocking descriptor: an empty pipe fails with EAGAIN and a closed one gives
    // 0, and both end the loop.
    const ssize_t Got = read(AFd, Buffer, sizeof Buffer);
    if (Got > 0) {
      AOutput.append(Buffer, static_cast<std::size_t>(Got));
      continue;
    }
    if (Got < 0 && errno == EINTR) continue;
    return;
  }
}

}  // namespace

TProgramRun RunProgramPosix(const std::string& AFilePath, const std::vector<std::string>& AArguments,
                            int ATimeoutMilliseconds, const std::atomic<bool>* AStop) {
  TProgramRun Run;
  if (AFilePath.empty()) return Run;
  // Texts owns the characters that Argv points into. Both are built before the fork because the
  // child must not allocate memory.
  std::vector<std::string> Texts{AFilePath};
  Texts.insert(Texts.end(), AArguments.begin(), AArguments.end());
  std::vector<char*> Argv;
  for (std::string& Text : Texts) Argv.push_back(Text.data());
  Argv.push_back(nullptr);

  int Out[2];
  int Report[2];
  if (pipe2(Out, O_CLOEXEC) != 0) return Run;
  TFd OutRead(Out[0]), OutWrite(Out[1]);
  if (pipe2(Report, O_CLOEXEC) != 0) return Run;
  TFd ReportRead(Report[0]), ReportWrite(Report[1]);
  TFd Null(open("/dev/null", O_RDWR | O_CLOEXEC));

  const pid_t Child = fork();
  if (Child < 0) return Run;
  if (Child == 0) {
    // Only async-signal-safe calls from here on. A group of its own, so a
    // kill reaches what it starts too.
    setpgid(0, 0);
    // Nothing of ours goes with it: an inherited descriptor of the open
    // database would keep the file's lock alive.
    if (syscall(SYS_close_range, 3u, ~0u, CloseRangeCloexec) != 0)
      for (int Fd = 3; Fd < 4096; ++Fd) fcntl(Fd, F_SETFD, FD_CLOEXEC);
    // Copies made by dup2 lose the close-on-exec flag, so the standard streams survive exec while
    // the originals are closed.
    if (Null.Get() >= 0) {
      dup2(Null.Get(), STDIN_FILENO);
      dup2(Null.Get(), STDERR_FILENO);
    }
    dup2(Out[1], STDOUT_FILENO);
    execv(Argv[0], Argv.data());
    // Reached only when execv failed. _exit skips the exit handlers and the buffered output that
    // fork copied from the parent.
    const int Error = errno;
    [[maybe_unused]] const ssize_t Written = write(Report[1], &Error, sizeof Error);
    _exit(127);
  }
  // The parent must drop its own write ends, or the read of the report below would never meet the
  // end of the pipe.
  OutWrite.Reset();
  ReportWrite.Reset();
  int ExecError = 0;
  ssize_t Got = 0;
  do {
    Got = read(ReportRead.Get(), &ExecError, sizeof ExecError);
  } while (Got < 0 && errno == EINTR);
  // A successful exec closes the report pipe and the read gives 0. A whole int means that exec
  // failed, so the child is reaped here and the untouched default result goes back.
  if (Got == static_cast<ssize_t>(sizeof ExecError)) {
    while (waitpid(Child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return Run;
  }

  fcntl(OutRead.Get(), F_SETFL, fcntl(OutRead.Get(), F_GETFL) | O_NONBLOCK);
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ATimeoutMilliseconds);
  int Status = 0;
  bool Ended = false;
  bool TimedOut = false;
  bool Stopped = false;
  while (!Ended) {
    pollfd Wait{OutRead.Get(), POLLIN, 0};
    // Short slices: something it started may hold the pipe open after its end.
    poll(&Wait, 1, 50);
    Drain(OutRead.Get(), Run.Output);
    pid_t Done = 0;
    do {
      Done = waitpid(Child, &Status, WNOHANG);
    } while (Done < 0 && errno == EINTR);
    if (Done == Child) {
      Ended = true;
    } else if (std::chrono::steady_clock::now() >= Deadline || (AStop != nullptr && AStop->load())) {
      Stopped = !(std::chrono::steady_clock::now() >= Deadline);
      // The negative id reaches the child's whole group; the second kill covers the child itself
      // should the group not exist.
      kill(-Child, SIGKILL);
      kill(Child, SIGKILL);
      while (waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
      }
      TimedOut = !Stopped;
      Ended = true;
    }
  }
  // Picks up what the child wrote between the last drain and its end.
  Drain(OutRead.Get(), Run.Output);
  if (Stopped) {
    Run.End = TProgramEnd::peStopped;
  } else if (TimedOut) {
    Run.End = TProgramEnd::peTimedOut;
  } else if (WIFEXITED(Status)) {
    Run.End = TProgramEnd::peExited;
    Run.ExitCode = WEXITSTATUS(Status);
  } else if (WIFSIGNALED(Status)) {
    // ExitCode holds the signal's number in this case: a SIGSEGV gives peCrashed with 11.
    Run.End = IsFault(WTERMSIG(Status)) ? TProgramEnd::peCrashed : TProgramEnd::peStopped;
    Run.ExitCode = WTERMSIG(Status);
  }
  return Run;
}
