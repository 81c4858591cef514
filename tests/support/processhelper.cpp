// A small program for tests that start real children. Its arguments are
// steps, run in order:
//   print TEXT      writes TEXT to standard output
//   stderr TEXT     writes TEXT to standard error
//   cat             copies standard input to standard output until its end
//   env NAME        writes the value of the environment variable NAME
//   cwd             writes the working directory
//   touch PATH      creates the file PATH
//   ignore-term     ignores SIGTERM from here on
//   sleep MS        sleeps MS milliseconds
//   abort           ends by SIGABRT
//   exit N          ends with exit code N
// Without an exit step it ends with 0.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

namespace {

void writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        size -= size_t(written);
    }
}

void writeText(int fd, const char *text)
{
    writeAll(fd, text, std::strlen(text));
}

void sleepMs(long ms)
{
    timespec left { ms / 1000, (ms % 1000) * 1000000L };
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) { }
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const char *step = argv[i];
        const char *operand = i + 1 < argc ? argv[i + 1] : "";
        if (!std::strcmp(step, "print")) {
            writeText(STDOUT_FILENO, operand);
            ++i;
        } else if (!std::strcmp(step, "stderr")) {
            writeText(STDERR_FILENO, operand);
            ++i;
        } else if (!std::strcmp(step, "cat")) {
            char buffer[4096];
            ssize_t got;
            while ((got = ::read(STDIN_FILENO, buffer, sizeof buffer)) != 0) {
                if (got < 0) {
                    if (errno == EINTR)
                        continue;
                    break;
                }
                writeAll(STDOUT_FILENO, buffer, size_t(got));
            }
        } else if (!std::strcmp(step, "env")) {
            if (const char *value = std::getenv(operand))
                writeText(STDOUT_FILENO, value);
            ++i;
        } else if (!std::strcmp(step, "cwd")) {
            char path[4096];
            if (::getcwd(path, sizeof path))
                writeText(STDOUT_FILENO, path);
        } else if (!std::strcmp(step, "touch")) {
            const int fd = ::open(operand, O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0)
                ::close(fd);
            ++i;
        } else if (!std::strcmp(step, "ignore-term")) {
            std::signal(SIGTERM, SIG_IGN);
        } else if (!std::strcmp(step, "sleep")) {
            sleepMs(std::atol(operand));
            ++i;
        } else if (!std::strcmp(step, "abort")) {
            std::signal(SIGABRT, SIG_DFL);
            std::abort();
        } else if (!std::strcmp(step, "exit")) {
            return std::atoi(operand);
        } else {
            writeText(STDERR_FILENO, "processhelper: unknown step\n");
            return 125;
        }
    }
    return 0;
}
