/*
 * Sets up locale, signals and streams, runs the program and exits with its status.
 */
#include <clocale>
#include <csignal>

#include "app/driver.h"
#include "core/fatal.h"
#include "core/text_stream.h"

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "");
    std::signal(SIGPIPE, SIG_IGN);
    init_standard_streams();
    initialise_run(argc, argv);
    exit_program(run_main_flow());
}
