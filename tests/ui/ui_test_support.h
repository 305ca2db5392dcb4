// Helpers shared by the kit's tests.
#pragma once

#include "ui/backend.h"
#include "ui/kit.h"

#include <gtest/gtest.h>

#include <string>

// Compares the whole in-memory screen with 25 expected lines and prints both
// side by side on failure, so the first differing row is easy to see.
::testing::AssertionResult screen_is(const std::string& expected);

// n cells of a screen row from column col, as UTF-8.
std::string cells(int row, int col, int n);
// The whole blank screen.
std::string blank_screen();

class KitTest : public ::testing::Test {
  protected:
    void SetUp() override { ui::kit_init_memory({}); }
    void TearDown() override { ui::kit_reset(); }
};
