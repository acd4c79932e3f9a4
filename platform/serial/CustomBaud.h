#pragma once

namespace velora::serial {

// Sets a line speed that has no standard termios constant (14400, 56000, ...) through the
// kernel's arbitrary-rate interface. Kept apart because its headers clash with <termios.h>.
bool setCustomBaud(int fd, int baud);

}  // namespace velora::serial
