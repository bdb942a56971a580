/*
 * Sets up locale, signals and streams, then runs the program and exits with its status.
 */
#include <clocale>
#include <csignal>

#include "core/driver.h"
#include "core/text_stream.h"
#include "report/fatal.h"

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "");
    // A write to a closed pipe then returns an error instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    init_standard_streams();
    initialise_run(argc, argv);
    exit_program(run_main_flow());
}
