// Driving a built program in tmux: an 80x25 pane on a private tmux server,
// running a shell in a scratch folder, read back with capture-pane.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace e2e {

inline const std::string kFairquill = FQ_BINARY_DIR "/shell/fairquill";
inline const std::string kFairquillData = FQ_BINARY_DIR "/tools/fairquill-data";

bool tmux_available();

// Runs a shell command, returns its exit status (-1 when it did not exit).
int run(const std::string& command, std::string* output = nullptr);
// Quotes a string for the shell.
std::string quote(const std::string& s);

class Pane {
  public:
    // A new tmux server of its own (socket named after the test and the
    // process) with one 80x25 pane running sh in a fresh scratch folder, with
    // TERM, LANG and TZ fixed.
    Pane();
    ~Pane();
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;

    const std::string& dir() const { return dir_; }
    // Types the text and presses Enter, in the pane's shell.
    void type_line(const std::string& line);
    // tmux send-keys with tmux key names (e.g. "Down", "Escape", "Enter").
    void keys(const std::string& key_names);
    // Sends the text literally.
    void text(const std::string& literal);
    std::string capture();
    // Polls the pane until pred holds or the deadline passes; returns the
    // last capture either way, and whether pred held in *ok.
    std::string wait_for(const std::function<bool(const std::string&)>& pred, bool* ok,
                         std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // Waits until the pane shows the text.
    bool wait_text(const std::string& text,
                   std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // Waits until the pane's screen stops changing for quiet.
    std::string wait_quiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(300));
    // Sends keys (tmux names) and returns the screen once it has answered:
    // it waits up to two seconds for the screen or the cursor to change (a
    // key that only moves the cursor to the next field changes no text),
    // then until the screen is quiet. A key that changes nothing costs the
    // two seconds.
    std::string press(const std::string& key_names,
                      std::chrono::milliseconds quiet = std::chrono::milliseconds(150));
    bool alternate_screen();
    // Starts fairquill in the pane's shell: its pid goes to fq.pid, and when
    // it ends the shell prints EXIT=<code>.
    void start_fairquill();
    int fairquill_pid() const;
    // Waits for the EXIT= line; returns the code, or -1 on timeout.
    int wait_exit(std::chrono::milliseconds deadline = std::chrono::seconds(10));

  private:
    std::string tmux(const std::string& args) const;
    std::string socket_;
    std::string dir_;
};

// The text of one row of a capture (0-based), or empty.
std::string row_of(const std::string& capture, int row);

} // namespace e2e
