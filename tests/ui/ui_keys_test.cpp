// The decoding of terminal bytes into the kit's key codes.
#include "ui/keys.h"
#include "ui/kit.h"

#include "tests/test_seed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// All keys of a byte string, as the terminal backend takes them: decode,
// and once the bytes run out treat what is left as complete.
std::vector<int> keys_of(std::string bytes) {
    std::vector<int> out;
    while (!bytes.empty()) {
        ui::KeyDecode d = ui::decode_key(bytes, false);
        if (d.used == 0)
            d = ui::decode_key(bytes, true);
        bytes.erase(0, d.used);
        if (d.key)
            out.push_back(d.key);
    }
    return out;
}

} // namespace

TEST(KeyDecode, TerminalSequencesToPcKeys) {
    struct Case {
        std::string bytes;
        int key;
    };
    const std::vector<Case> cases = {
        {"a", 'a'},
        {"\r", kKeyEnter},
        {"\n", kKeyCtrlEnter}, // Ctrl-J (and Ctrl-Enter where it sends LF)
        {"\x1b[13;5u", kKeyCtrlEnter},
        {"\x1b[27;5;13~", kKeyCtrlEnter},
        {"\x1b[21~", kKeyCtrlEnter}, // F10
        {"\x1b[13u", kKeyEnter},
        {"\x1b[13;2u", kKeyEnter},
        {"\t", kKeyTab},
        {"\x1b[Z", kKeyShiftTab},
        {"\x1b[9;2u", kKeyShiftTab},
        {"\x7f", kKeyBackspace},
        {"\x08", kKeyBackspace},
        {"\x1b[A", kKeyUp},
        {"\x1b[B", kKeyDown},
        {"\x1b[C", kKeyRight},
        {"\x1b[D", kKeyLeft},
        {"\x1bOA", kKeyUp}, // application cursor mode
        {"\x1b[1;5A", kKeyUp},
        {"\x1b[H", kKeyHome},
        {"\x1b[F", kKeyEnd},
        {"\x1bOH", kKeyHome},
        {"\x1b[1~", kKeyHome},
        {"\x1b[4~", kKeyEnd},
        {"\x1b[7~", kKeyHome},
        {"\x1b[8~", kKeyEnd},
        {"\x1b[2~", kKeyIns},
        {"\x1b[3~", kKeyDel},
        {"\x1b[5~", kKeyPgUp},
        {"\x1b[6~", kKeyPgDn},
        {"\x1bOP", kKeyF1},
        {"\x1b[11~", kKeyF1},
        {"\x1b[[A", kKeyF1},              // Linux console
        {"\x1b[15~", 0x3F00},             // F5
        {"\x1b[20~", 0x4300},             // F9
        {"\x1bOM", kKeyEnter},            // keypad Enter
        {"\x1b[27u", kKeyEsc},            // Esc under the kitty keyboard protocol
        {"\x1b[57400u", '1'},             // its keypad 1
        {"\x1b[57414;5u", kKeyCtrlEnter}, // and keypad Ctrl-Enter
        {"\x1b[97;5u", 0x01},             // Ctrl-A
        {"\xc3\xa9", 0x82},               // é, as code page 437 has it
        {"\xe2\x95\x90", 0xCD},
        // Characters the code page lacks, for a form to find their letters.
        {"\xc3\xb8", kKeyUnicode + 0xF8},     // ø
        {"\xcc\x81", kKeyUnicode + 0x301},    // a combining acute accent
        {"\xe2\x82\xac", kKeyUnicode + 0x20AC}, // the euro sign
        {"\xe2\x98\xba", kKeyUnicode + 0x263A}, // a smiley is no Ctrl-A
        {"\xf0\x9f\x98\x80", kKeyUnicode + 0x1F600},
        {"\x1b[248u", kKeyUnicode + 0xF8},     // ø under the kitty keyboard protocol
        {"\x1b[233u", 0x82},                   // é there
        {"\x1b[57441u", 0},                    // its Shift key types nothing
    };
    for (const Case& c : cases) {
        ui::KeyDecode d = ui::decode_key(c.bytes, false);
        EXPECT_EQ(d.key, c.key) << "bytes of case " << &c - cases.data();
        EXPECT_EQ(d.used, c.bytes.size()) << "bytes of case " << &c - cases.data();
    }
}

TEST(KeyDecode, EscAloneAndCutOffSequences) {
    // A lone ESC waits for more, unless nothing more comes.
    EXPECT_EQ(ui::decode_key("\x1b", false).used, 0u);
    EXPECT_EQ(ui::decode_key("\x1b", true).key, kKeyEsc);
    EXPECT_EQ(ui::decode_key("\x1b[1", false).used, 0u);
    EXPECT_EQ(ui::decode_key("\x1b[1", true).key, 0); // dropped, not typed
    EXPECT_EQ(ui::decode_key("\xc3", false).used, 0u);
    // Esc typed just before another key stays Esc, then the key.
    EXPECT_EQ(keys_of("\x1bq"), (std::vector<int>{kKeyEsc, 'q'}));
    EXPECT_EQ(keys_of("\x1b\x1b[A"), (std::vector<int>{kKeyEsc, kKeyUp}));
    // Several keys in one read.
    EXPECT_EQ(keys_of("ab\x1b[B\r\x1b[13;5u"),
              (std::vector<int>{'a', 'b', kKeyDown, kKeyEnter, kKeyCtrlEnter}));
    // Unknown sequences and bytes that are no UTF-8 character make no key:
    // an overlong 'A', a surrogate, a code point past Unicode's last.
    EXPECT_EQ(keys_of("\x1b[99~x"), std::vector<int>{'x'});
    EXPECT_EQ(keys_of("\xff"), std::vector<int>{});
    EXPECT_EQ(keys_of("\xe0\x81\x81"), std::vector<int>{});
    EXPECT_EQ(keys_of("\xed\xa0\x80"), std::vector<int>{});
    EXPECT_EQ(keys_of("\xf4\x90\x80\x80"), std::vector<int>{});
    // A name pasted: every letter a key.
    EXPECT_EQ(keys_of("H\xc3\xb8j"), (std::vector<int>{'H', kKeyUnicode + 0xF8, 'j'}));
    // An endless parameter string ends without reading past its bytes.
    EXPECT_EQ(keys_of("\x1b[" + std::string(100, '1') + "~z").back(), 'z');
}

// Any bytes at all: the decoder always takes at least one byte once the
// input is complete, and never more than it was given.
TEST(KeyDecode, ArbitraryBytesAlwaysProgress) {
    std::uint32_t seed = fqtest::test_seed(7);
    SCOPED_TRACE(fqtest::seed_trace(seed));
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        const int n = 1 + static_cast<int>(seed % 12);
        for (int i = 0; i < n; ++i) {
            seed = seed * 1103515245u + 12345u;
            const unsigned r = (seed >> 16) & 0xFF;
            // Plenty of ESC, '[' and digits, so that sequences form.
            const char common[] = "\x1b[;0123456789~uAO";
            bytes += (r & 1) ? common[(r >> 1) % (sizeof common - 1)] : static_cast<char>(r);
        }
        while (!bytes.empty()) {
            ui::KeyDecode d = ui::decode_key(bytes, true);
            ASSERT_GE(d.used, 1u);
            ASSERT_LE(d.used, bytes.size());
            bytes.erase(0, d.used);
        }
    }
}
