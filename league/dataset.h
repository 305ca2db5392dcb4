// The program's own data set: the golf.par that declares its four data files
// and their indexes, and the creation of a new, empty data set from it.
#pragma once

namespace league {

// The text of the program's golf.par.
const char* program_golf_par();

// Writes golf.par into the current directory and creates the empty data and
// index files it names. Refuses (returns 1, with a message on stderr and
// nothing changed) when golf.par or any of those files already exists; on a
// failure while creating, removes whatever it had made. 0 on success.
int create_program_data_set();

} // namespace league
