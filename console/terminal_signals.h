// The terminal's modes (termios) and the signals that must give it back: the modes found at
// the start are kept, and a signal that ends or stops the program puts the terminal back as
// it was found, writing only bytes prepared beforehand.
#pragma once

#include <termios.h>

#include <cstddef>

// Raw keys: no echo, no line editing, no signals from keys, eight-bit bytes.
void make_raw(struct termios& t);

// The modes found at the start. keep_modes reads them from fd (false when fd is no terminal);
// keep_these_modes takes them as read already.
bool keep_modes(int fd);
void keep_these_modes(int fd, const struct termios& t);
bool modes_kept();
int modes_fd();
// Sets the kept descriptor raw, or back to the modes kept; both do nothing when none are kept.
void set_raw_modes();
void restore_modes();
void forget_modes();

// What the handlers write to out_fd to give the terminal back (`leave`), to take it again
// after SIGCONT (`enter`), and to give it back while a child has it (`handed_leave`).
struct RestoreBytes {
    char leave[128];
    size_t leave_length = 0;
    char enter[128];
    size_t enter_length = 0;
    char handed_leave[64];
    size_t handed_leave_length = 0;
};
// The terminal is open on out_fd (arm) or closed (disarm: the handlers write nothing).
void arm_restore(int out_fd, const RestoreBytes& bytes);
void disarm_restore();

// The terminal is handed to a child program (cooked modes, normal screen).
void set_handed_over(bool on);
bool terminal_handed_over();
// The child that has the terminal: the handlers stand while it runs even without an open
// terminal. forget_child only forgets it.
void terminal_set_child(int pid);
void forget_child();

// The handlers of SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH, SIGTSTP and SIGCONT; a signal
// the caller ignores stays ignored. install_terminal_handlers replaces those standing only
// for a child.
void install_handlers();
void install_terminal_handlers();
void remove_handlers();

// A resize (SIGWINCH, or SIGCONT) has come since it was last cleared.
bool resize_pending();
void clear_resize();
