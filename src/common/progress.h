// The progress of a long run on a console: one line, rewritten in place, that tells how many of
// the pages are done. It shows once the run has lasted a second, changes at most ten times a
// second whatever the pace of the pages, and is erased before anything else is printed, so the
// screen ends as a short run leaves it. Output that is not a console never gets it.
#ifndef MORIVANE_COMMON_PROGRESS_H_
#define MORIVANE_COMMON_PROGRESS_H_

// Starts the clock of a run over `total` pages; `on_console` tells whether standard output is a
// console (init_console), and without one nothing is ever shown.
void start_progress(bool on_console, int total);

// Page `done` of the run is converted: the line is shown or renewed when it is time to.
void show_progress(int done);

// Erases the line if it is shown. It allocates nothing, so a stop for want of memory may call it.
void erase_progress();

#endif  // MORIVANE_COMMON_PROGRESS_H_
