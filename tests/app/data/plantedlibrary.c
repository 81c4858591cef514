/* A library planted in the folder a program is started from, under the name
   of one the program opens: its constructor leaves a mark there when it is
   loaded. */
#include <fcntl.h>
#include <unistd.h>

__attribute__((constructor)) static void leaveMark(void)
{
    int fd = open("planted-library-ran", O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
        (void)write(fd, "loaded\n", 7);
        close(fd);
    }
}
