// Windows on the in-memory screen: borders, labels, text, stacking, views.
#include "tests/ui/ui_test_support.h"

#include "charset/cp437.h"

#include <gtest/gtest-spi.h>

#include <map>
#include <string>

using WindowTest = KitTest;

// The start-up screen of the program: banner, main window and status window.
TEST_F(WindowTest, BannerMainAndStatusWindows) {
    // Positions name the first inside cell and the border lies around it: one row of 78 columns at
    // 1, 1 gives a box over rows 0 to 2 and columns 0 to 79.
    int banner = win_open(1, 78, 1, 1, kWindowBox, "");
    win_printf(banner, 0, 16, 1, "The Original FAIRQUILL System for %d", 1991);
    int main_win = win_create(15, 78, 1, true);
    // Fifteen inside rows from row 4 end at 18, so the border takes rows 3 and 19, directly under
    // the banner.
    win_move(main_win, 4, 1);
    win_set_border(main_win, 1, kWindowBox);
    win_show(main_win, true, false);
    int status = win_create(3, 78, 1, false);
    // Three inside rows from 21 put the border on rows 20 and 24, which fills the 25-row screen
    // exactly.
    win_move(status, 21, 1);
    win_set_border(status, 1, kWindowBox);
    win_puts(status, 1, 11, 1, "Ctrl-Enter saves");
    win_printf(status, 2, 27, 13, "The Current Week is: %02d", 7);
    win_show(status, true, true);

    expect_screen(R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                The Original FAIRQUILL System for 1991                        ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔══════════════════════════════════════════════════════════════════════════════╗
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔══════════════════════════════════════════════════════════════════════════════╗
║                                                                              ║
║           Ctrl-Enter saves                                                   ║
║                           The Current Week is: 07                            ║
╚══════════════════════════════════════════════════════════════════════════════╝
)");
    // The status window was shown last with the third argument true; the main window was shown
    // with it false.
    EXPECT_EQ(win_current(), status);
    // Row 2 and column 27 of the inside are screen row 23 and column 28, the first letter of the
    // text; the cell before it keeps the fill attribute.
    EXPECT_EQ(ui::screen_attr(23, 28), 13);
    EXPECT_EQ(ui::screen_attr(23, 27), 1);
    // 0xC9 and 0xBC are the CP437 codes of ╔ and ╝, the opposite corners of the banner's box.
    EXPECT_EQ(ui::screen_char(0, 0), 0xC9);
    EXPECT_EQ(ui::screen_char(2, 79), 0xBC);
}

// The whole-screen comparison itself: blanks at the end of a line do not
// count, one stray cell or attribute anywhere fails, naming the row and the
// column, and so does an expected screen that is not 25 lines; a picture
// checks the blank cells only when its legend names the blank.
TEST_F(WindowTest, WholeScreenComparisonSeesOneStrayCell) {
    // The box covers rows 0 to 2 and columns 1 to 22. Only the attribute of "07" varies, so two
    // drawings can agree in text and differ in attributes.
    auto draw = [](int number_attr) {
        int w = win_create(1, 20, 1, true);
        win_move(w, 1, 2);
        win_set_border(w, 1, kWindowBox);
        win_puts(w, 0, 1, 13, "Week");
        win_puts(w, 0, 6, number_attr, "07");
        return w;
    };
    // After the opening line break is dropped, three drawn rows and 22 empty ones make the 25
    // lines required.
    const std::string text = R"(
 ╔════════════════════╗
 ║ Week 07            ║
 ╚════════════════════╝
)" + std::string(22, '\n');
    // Outside the window the screen keeps the terminal's plain attribute, 7.
    const std::map<char, int> legend = {{' ', 7}, {'b', 1}, {'m', 13}};
    // The two blanks in the middle row stand for attribute 7 under "07": inside column 6 is screen
    // column 8.
    const std::string attrs = R"(
 bbbbbbbbbbbbbbbbbbbbbb
 bbmmmmb  bbbbbbbbbbbbb
 bbbbbbbbbbbbbbbbbbbbbb
)" + std::string(22, '\n');
    const int w = draw(7);
    expect_screen(text);
    expect_screen_attrs(attrs, legend);
    const ScreenShot shown = screen_shot();

    // Inside column 19 is the last one, at screen column 2 + 19 = 21, the column the caret must
    // name.
    win_puts(w, 0, 19, 1, "x");
    EXPECT_NONFATAL_FAILURE(expect_screen(text), "+ 1  ║ Week 07           x║");
    EXPECT_NONFATAL_FAILURE(expect_screen(text), "^ column 21");
    expect_screen(text, shown); // the shot kept the screen as it was
    // The shot matches the text, so the line count alone causes these failures: one more line
    // break makes 26 lines, one fewer 24.
    EXPECT_NONFATAL_FAILURE(expect_screen(text + "\n", shown), "has 26 lines");
    EXPECT_NONFATAL_FAILURE(expect_screen(text.substr(0, text.size() - 1), shown), "has 24 lines");

    // The first box goes before the second is drawn, so the text check still passes and the
    // digits' attribute is the sole change.
    win_destroy(w, 0);
    draw(13);
    expect_screen(text);
    EXPECT_NONFATAL_FAILURE(expect_screen_attrs(attrs, legend), "row 1 col 8: expected 7, got 13");
    EXPECT_NONFATAL_FAILURE(expect_screen_attrs(attrs, legend), "+ 1  bbmmmmbmmbbbbbbbbbbbbb\n");
    // The text does not open with a line break, so 'x' is row 0, column 0; with 25 line breaks
    // after it the count is still 25.
    EXPECT_NONFATAL_FAILURE(expect_screen_attrs("x" + std::string(25, '\n'), legend),
                            "row 0 col 0: 'x' is not in the legend");
    // The shot was taken while the digits had attribute 7, so it still matches although the live
    // screen now has 13.
    expect_screen_attrs(attrs, legend, shown);
    // Without the blank in the legend only the cells drawn are checked.
    expect_screen_attrs("\n\n   mmmm" + std::string(24, '\n'), {{'m', 13}});
}

TEST_F(WindowTest, LabelOnTopBorderAndMenuBox) {
    // Created hidden, so the label and border are in place before win_show puts the window on the
    // screen.
    int w = win_create(4, 64, 1, false);
    win_move(w, 5, 9);
    win_set_label(w, 1, 0, 14, "< Rebuild Directions >");
    win_set_border(w, 1, kMenuBox);
    win_show(w, true, true);
    win_puts(w, 1, 2, 1, "If you encounter 'ISAM' errors while running FAIRQUILL then");
    EXPECT_EQ(cells(4, 0, 8), std::string(8, ' '));
    // The label is centred on the border: 22 characters in 64 columns leave 21 on either side, so
    // it starts at screen column 9 + 21 = 30, which the attribute checks below rely on.
    EXPECT_EQ(ui::screen_line(4),
              "        ╒═════════════════════< Rebuild Directions >═════════════════════╕      ");
    EXPECT_EQ(ui::screen_line(6),
              "        │  If you encounter 'ISAM' errors while running FAIRQUILL then   │      ");
    EXPECT_EQ(ui::screen_line(9),
              "        ╘════════════════════════════════════════════════════════════════╛      ");
    EXPECT_EQ(ui::screen_attr(4, 30), 14); // the label keeps its own attribute
    EXPECT_EQ(ui::screen_attr(4, 29), 1);
}

TEST_F(WindowTest, TextIsClippedToTheWindow) {
    int w = win_create(2, 10, 7, true);
    win_move(w, 3, 3);
    // Column 6 of 10 leaves room for four characters, so ABCD appears from screen column 9.
    // Clipped text still returns 0; a row outside the window returns a negative value.
    EXPECT_EQ(win_puts(w, 0, 6, 7, "ABCDEFGH"), 0);
    EXPECT_LT(win_puts(w, 2, 0, 7, "below"), 0); // no row 2
    EXPECT_LT(win_puts(w, -1, 0, 7, "above"), 0);
    EXPECT_EQ(cells(3, 0, 16), "         ABCD   ");
    // Row 2 of the window would be screen row 5, so a blank line there shows that the refused text
    // was not drawn.
    EXPECT_EQ(ui::screen_line(5), std::string(80, ' '));
    // The formatted text is "xy=42"; starting at -2 loses its first two characters, and "=42"
    // begins at the left edge.
    win_printf(w, 1, -2, 7, "%s=%d", "xy", 42); // starts left of the inside
    EXPECT_EQ(cells(4, 3, 10), "=42       ");
}

TEST_F(WindowTest, ClearEolGotoAndClear) {
    int w = win_create(2, 20, 0x17, true);
    win_move(w, 0, 0);
    win_puts(w, 0, 0, 0x1E, "Hello there, world");
    // win_clear_eol works from the position set here: column 5 is just after "Hello", so columns 0
    // to 4 keep their text and the 0x1E attribute.
    win_goto(w, 0, 5);
    win_clear_eol(w);
    EXPECT_EQ(cells(0, 0, 20), "Hello               ");
    EXPECT_EQ(ui::screen_attr(0, 5), 0x17); // cleared in the fill attribute
    EXPECT_EQ(ui::screen_attr(0, 4), 0x1E);
    win_clear(w);
    EXPECT_EQ(cells(0, 0, 20), std::string(20, ' '));
    EXPECT_EQ(ui::screen_attr(0, 0), 0x17);
}

// Overlapping windows: the one shown last lies on top; hiding it shows what
// lies under it, destroying it hands the current window over.
TEST_F(WindowTest, StackingShowHideDestroy) {
    // Window a covers columns 2 to 11 of screen row 3; b with its border covers 4 to 15. They
    // overlap on columns 4 to 11, where the checks show which is on top.
    int a = win_create(3, 10, 7, true);
    win_move(a, 2, 2);
    win_puts(a, 1, 0, 7, "AAAAAAAAAA");
    int b = win_create(3, 10, 7, true);
    win_move(b, 3, 5);
    win_set_border(b, 7, kWindowBox);
    win_puts(b, 0, 0, 7, "BBBBBBBBBB");
    EXPECT_EQ(cells(3, 0, 16), "  AA║BBBBBBBBBB║");
    win_show(a, true, false); // a comes to the top
    EXPECT_EQ(cells(3, 0, 16), "  AAAAAAAAAABBB║");
    // With the third argument false, raising a window leaves the current one unchanged, so
    // stacking order and current window are separate.
    EXPECT_EQ(win_current(), b);
    win_show(a, false, false);
    EXPECT_EQ(cells(3, 0, 16), "    ║BBBBBBBBBB║");
    win_select(a); // made current, shown again
    EXPECT_EQ(win_current(), a);
    EXPECT_EQ(cells(3, 0, 16), "  AAAAAAAAAABBB║");
    EXPECT_EQ(win_destroy(a, b), 0);
    EXPECT_EQ(win_current(), b);
    EXPECT_EQ(cells(3, 0, 16), "    ║BBBBBBBBBB║");
    EXPECT_LT(win_puts(a, 0, 0, 7, "x"), 0); // the handle is gone
    // With 0 as the successor no window is current afterwards, and win_current gives 0.
    win_destroy(b, 0);
    EXPECT_EQ(win_current(), 0);
    EXPECT_EQ(ui::screen_text(), blank_screen());
}

TEST_F(WindowTest, ViewShowsTheTopLeftOfTheInside) {
    int w = win_create(4, 20, 7, true);
    win_move(w, 1, 1);
    win_set_border(w, 7, kWindowBox);
    win_puts(w, 0, 0, 7, "0123456789ABCDEFGHIJ");
    win_puts(w, 3, 0, 7, "last row");
    // The view cuts the 4 by 20 inside to 2 rows of 10 columns and the border closes around that,
    // with its bottom on row 3. "last row", on inside row 3, would otherwise appear on screen row
    // 4.
    win_set_view(w, 2, 10);
    EXPECT_EQ(cells(0, 0, 14), "╔══════════╗  ");
    EXPECT_EQ(cells(1, 0, 14), "║0123456789║  ");
    EXPECT_EQ(cells(3, 0, 14), "╚══════════╝  ");
    EXPECT_EQ(ui::screen_line(4), std::string(80, ' '));
}

// Failures come back as negative values. No rows, or 81 columns on an 80-column screen, is
// refused, and 99 is a handle this test never created.
TEST_F(WindowTest, BadHandlesAndSizesFail) {
    EXPECT_LT(win_create(0, 5, 7, false), 0);
    EXPECT_LT(win_create(5, 81, 7, false), 0);
    EXPECT_LT(win_move(99, 1, 1), 0);
    EXPECT_LT(win_destroy(99, 0), 0);
    EXPECT_LT(win_show(99, true, true), 0);
}

TEST(Cp437, BoxCharactersAndGlyphs) {
    // The border strings run horizontal, vertical, then the corners clockwise from the top left,
    // then the tees from the top clockwise except that bottom precedes left, and last the cross.
    EXPECT_EQ(charset::cp437_to_utf8(kWindowBox), "═║╔╗╝╚╦╣╩╠╬");
    EXPECT_EQ(charset::cp437_to_utf8(kMenuBox), "═│╒╕╛╘╤╡╧╞╪");
    EXPECT_EQ(charset::cp437_to_unicode(0x01), U'☺');
    EXPECT_EQ(charset::cp437_to_unicode(0x82), U'é');
    EXPECT_EQ(charset::cp437_to_unicode(0xE1), U'ß');
    EXPECT_EQ(charset::cp437_to_unicode(0xDB), U'█');
    // Byte 0 gives a blank just as 0x20 does, so it could not be found again from its character;
    // the loop below begins at 0x20.
    EXPECT_EQ(charset::cp437_to_unicode(0x00), U' ');
    // The table is one to one, so the reverse finds every byte again.
    for (int b = 0x20; b < 256; ++b)
        EXPECT_EQ(charset::unicode_to_cp437(charset::cp437_to_unicode(b)), b) << b;
    // The euro sign has no place in CP437, and -1 cannot be mistaken for a byte.
    EXPECT_EQ(charset::unicode_to_cp437(U'€'), -1);
}
