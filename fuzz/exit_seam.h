// The program ends through exit(). Linked with -Wl,--wrap=exit, a fuzz target can run the
// program's code either in its own process, with an exit turned into the return of its status,
// or in a child process that ends as the program would. An exit anywhere else ends the process
// as usual.
#pragma once

#include <functional>

constexpr int RETURNED_WITHOUT_EXIT = -1;

// Runs body in this process; the status it exited with, or RETURNED_WITHOUT_EXIT. What the
// program keeps in its own statics stays from one call to the next.
int run_to_exit(const std::function<void()>& body);

// Runs body in a child process, which starts from this process's state and so sees the
// program's statics as they are at its start; the child's exit status (RETURNED_WITHOUT_EXIT
// when body returned). A child that dies of a signal or of a sanitizer report, or that runs for
// more than `seconds`, fails the input. Under libFuzzer the child's coverage counts are handed
// back, so the fuzzer is guided by what the child ran.
int run_in_child(const std::function<void()>& body, unsigned seconds);
