// The status window's top line: what the last report did ("Printed:
// print/20270102-081500-0001.prn (and .pdf)"), shown from the end of the
// report until the next key, and "Sending to the printer..." while a
// printer command runs (or the PDF it is to get is finished for it).
#pragma once

#include <string>

#include "reports/print_outputs.h"
#include "shell/main_menu.h"

// Shows the text (UTF-8) centred on the status window's top line; the next
// key takes it away again, and tells the PDFs of the jobs that could not be
// drawn (tell_pdf_failures).
void show_status_notice(const std::string& text);
// Shows a notice for each PDF drawn in the background that could not be
// drawn; while some are still being drawn, the next key looks again. A
// report's PDF is most often drawn before the secretary has read what the
// report did.
void tell_pdf_failures();
// Empties the status window's top line.
void clear_status_notice();

// Runs a menu item's action, then shows the report outcome it left (none for
// the screens, which leave none).
void run_menu_action(MenuAction action);

// What the program does while a printer command runs: the notice on the
// status line, and a look at the keys every 50 ms, where a signal that ends
// the program is obeyed at once.
PrintCommandWatch print_command_watch();
