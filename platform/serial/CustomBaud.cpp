/*
 * Sets a numeric line speed through termios2: it reads the port's settings, swaps the speed bits
 * for BOTHER and writes them back.
 */
#include "platform/serial/CustomBaud.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace velora::serial {

bool setCustomBaud(int fd, int baud) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    t.c_cflag &= ~CBAUD;
    t.c_cflag |= BOTHER;
    t.c_ispeed = t.c_ospeed = static_cast<speed_t>(baud);
    return ioctl(fd, TCSETS2, &t) == 0;
}

}  // namespace velora::serial
