// Set Week: choosing the current week, with the week's tournament of each
// tour shown as the user goes.
#pragma once

// The menu handler. Opens the store itself and closes it before it returns;
// writes curwk.dat when the user leaves with Esc.
void set_week();

// The parts of the dialog: its window, and what it shows for week w (the
// week and, when the tournament file has any, the week's tournament of each
// tour; the first tournament by tour and date also sets the season year).
// The store must be open for the tournaments to show.
int open_set_week_window();
void show_set_week(int win, int w);
