#ifndef ChildWrites_h
#define ChildWrites_h
// Writes in a child process: killed as it enters its n-th write system
// call, as a crash or a power loss would stop a program there (what the
// earlier writes put on the disk stays, the n-th and later never happen);
// or made by a user who may write a file but not add one to its folder.

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

namespace OrvaTest {

  //! The outcome of killedAtWrite.
  enum class KilledRun {
    Killed,     //!< the child was killed entering its n-th write
    Finished,   //!< work ended (and the child exited 0) before its n-th write
    Failed      //!< work raised, or the child could not be traced
  };

  //! True for the system calls that change file data or sizes.
  inline bool isWriteCall(long number) {
#if defined(__x86_64__)
    return number == SYS_write || number == SYS_pwrite64 || number == SYS_writev ||
           number == SYS_pwritev || number == SYS_pwritev2 || number == SYS_copy_file_range ||
           number == SYS_sendfile || number == SYS_fallocate || number == SYS_ftruncate ||
           number == SYS_rename || number == SYS_renameat || number == SYS_renameat2;
#else
    (void) number;
    return false;
#endif
  }

  /**
   * Runs work in a traced child, killed as it enters its n-th write (n from
   * 1: writes, truncations, reservations and renames), on its main thread.
   * Writes of other threads are not seen; work that writes the files under
   * test on its calling thread is the use.
   */
  inline KilledRun killedAtWrite(std::function<void()> const &work, int n) {
#if !defined(__x86_64__)
    (void) work;
    (void) n;
    return KilledRun::Failed;
#else
    pid_t child = ::fork();
    if (child < 0) return KilledRun::Failed;
    if (child == 0) {
      if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(3);
      ::raise(SIGSTOP);
      try {
        work();
      }
      catch (...) {
        ::_exit(2);
      }
      ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return KilledRun::Failed;
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr,
             (void *) (long) (PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    int writes = 0;
    bool entering = true;
    int signal = 0;
    while (true) {
      if (::ptrace(PTRACE_SYSCALL, child, nullptr, (void *) (long) signal) != 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return KilledRun::Failed;
      }
      signal = 0;
      if (::waitpid(child, &status, 0) != child) return KilledRun::Failed;
      if (WIFEXITED(status)) {
        return WEXITSTATUS(status) == 0 ? KilledRun::Finished : KilledRun::Failed;
      }
      if (WIFSIGNALED(status)) return KilledRun::Failed;
      if (!WIFSTOPPED(status)) continue;
      if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
        if (entering) {
          user_regs_struct regs;
          if (::ptrace(PTRACE_GETREGS, child, nullptr, &regs) == 0 &&
              isWriteCall((long) regs.orig_rax) && ++writes == n) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return KilledRun::Killed;
          }
        }
        entering = !entering;
      }
      else if (WSTOPSIG(status) != SIGSTOP && WSTOPSIG(status) != SIGTRAP) {
        signal = WSTOPSIG(status);
      }
    }
#endif
  }

  /**
   * Runs work killed at its 1st, 2nd, ... write, calling prepare before each
   * run and check after each kill (with the write's number), until work
   * finishes before its n-th write; check then runs once more with 0.
   * At most limit runs.
   */
  inline void everyKilledWrite(std::function<void()> const &prepare,
                               std::function<void()> const &work,
                               std::function<void(int)> const &check, int limit = 400) {
    for (int n = 1; n <= limit; n++) {
      prepare();
      KilledRun run = killedAtWrite(work, n);
      ASSERT_NE(run, KilledRun::Failed) << "the traced child failed at write " << n;
      if (run == KilledRun::Finished) {
        check(0);
        return;
      }
      SCOPED_TRACE("killed at write " + std::to_string(n));
      check(n);
      if (::testing::Test::HasFatalFailure()) return;
    }
    ADD_FAILURE() << "work made more than " << limit << " writes";
  }

  /**
   * Runs work in a forked child, as the unprivileged user "nobody" when
   * another is asked, and returns its exit code; -1 when the child could not
   * be run so. The child ends within a minute.
   */
  inline int inChild(bool another, std::function<int()> const &work) {
    pid_t child = ::fork();
    if (child == 0) {
      ::alarm(60);
      if (another && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 ||
                      ::setuid(65534) != 0)) {
        ::_exit(255);
      }
      int code = 254;
      try {
        code = work();
      }
      catch (...) {
      }
      ::_exit(code);
    }
    int status = 0;
    bool ran = child > 0 && ::waitpid(child, &status, 0) == child;
    if (!ran || !WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
    return WEXITSTATUS(status);
  }

  /**
   * Runs work in a child process as another user (nobody, of group nogroup)
   * and returns work's result (the child's exit code), or -1 when it could
   * not be run so (only the superuser can). The child ends within a minute.
   */
  inline int asAnotherUser(std::function<int()> const &work) {
    if (::geteuid() != 0) return -1;
    return inChild(true, work);
  }

  /**
   * Runs work in a child process that may write the files of folder but not
   * add one to it, and returns work's result (the child's exit code), or -1
   * when the child could not be run so. As the superuser (whom permissions do
   * not bind) the child runs as another user, for whom the folder is opened
   * to reading only; otherwise the folder is made read-only for the time of
   * the run. The files work writes must be writable by that user. The child
   * ends within a minute.
   */
  inline int withoutAddingTo(std::string const &folder, std::function<int()> const &work) {
    struct stat before;
    if (::stat(folder.c_str(), &before) != 0) return -1;
    const bool root = ::geteuid() == 0;
    ::chmod(folder.c_str(), root ? 0755 : 0555);
    int code = inChild(root, work);
    ::chmod(folder.c_str(), before.st_mode & 07777);
    return code;
  }
}

#endif
