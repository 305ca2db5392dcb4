// The week's results live beside the week in season/, where the reports
// read them as well as the scoring.
#pragma once

#include "season/week_results.h"
