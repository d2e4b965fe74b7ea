// tirna — the entry of the `tirna` program. tirna_main takes the command line and returns the exit
// status; the tests call it in-process (built with TIRNA_NO_PROCESS_MAIN).
#pragma once

// Status: 0 done and clean, 1 findings or a failed write, 2 bad command line or nothing
// readable (command.h). Help and version print to standard output and give 0.
int tirna_main(int argc, const char* const* argv);
