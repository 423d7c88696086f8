/*
 * Starts a program by fork and execve in its own session, hands it the optional input, gathers
 * both outputs until each pipe ends, and only then reaps it. One poll watches both pipes, so a
 * child that fills one is not left blocked while the other is read. Apart from that, a process's
 * state letter can be read from /proc.
 */
#include "e2e/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace codewash {
namespace {

// The pointers borrow the strings' storage, so `texts` must stay alive and unchanged until execve;
// the null at the end marks the array's end for it.
std::vector<char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ProcessResult RunWithoutTerminal(const std::vector<std::string>& argv,
                                 const std::vector<std::string>& env, const std::string& cwd,
                                 const std::string* input) {
  int out[2], err[2], in[2] = {-1, -1};
  if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
  if (input != nullptr && pipe(in) != 0) throw std::runtime_error("pipe");
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> environment = Pointers(env);
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    // No terminal at all: not even a controlling one to fall back on.
    setsid();
    const int null = open("/dev/null", O_RDONLY);
    dup2(input != nullptr ? in[0] : null, 0);
    if (input != nullptr) close(in[1]);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    execve(args[0], args.data(), environment.data());
    _exit(127);
  }
  // As long as the parent holds a write end, the reads below never see end of file.
  close(out[1]);
  close(err[1]);
  if (input != nullptr) {
    close(in[0]);
    for (std::size_t done = 0; done < input->size();) {
      const ssize_t n = write(in[1], input->data() + done, input->size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(in[1]);
  }
  ProcessResult result;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_pipes = 2;
  while (open_pipes > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, n);
      } else {
        close(fds[i].fd);
        // poll ignores negative descriptors, so a finished pipe can keep its place in the array.
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The name in parentheses may hold a ')' itself, so the last one counts: in "7 (a) b) S 1" the
  // state S stands two characters after it.
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

}  // namespace codewash
