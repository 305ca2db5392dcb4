// Temporary: the ncursesw backend is being written; until then the program
// runs on the in-memory screen and says so.
#include "ui/backend.h"

#include <cstdio>

namespace ui {
void kit_init_terminal() {
    std::fputs("fairquill: terminal backend not built yet; using the in-memory screen\n", stderr);
    kit_init_memory({});
}
} // namespace ui
