// Set Week: choosing the current week, with the week's tournament of each
// tour shown as the user goes.
#pragma once

// The menu handler. Opens the store itself and closes it before it returns;
// writes curwk.dat when the user leaves with Esc.
void set_week();
