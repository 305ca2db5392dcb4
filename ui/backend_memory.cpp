// The in-memory screen for tests: the model is the screen, keys come from a
// script. When the script runs out every read answers Esc, so that a screen
// under test backs out instead of waiting for ever; a program that ignores
// Esc too is stopped with an exception rather than left spinning.
#include "ui/kit_internal.h"

#include <deque>
#include <stdexcept>

namespace ui::detail {
namespace {

constexpr int kEscapesAfterScript = 10000;

class MemoryBackend final : public Backend {
  public:
    explicit MemoryBackend(std::vector<int> keys) : keys_(keys.begin(), keys.end()) {}

    void present(const ScreenCells&, const CursorState&) override {}

    int read_key() override {
        if (probe_)
            probe_();
        if (!keys_.empty()) {
            int k = keys_.front();
            keys_.pop_front();
            return k;
        }
        if (++escapes_ > kEscapesAfterScript)
            throw std::runtime_error("key script ran out and the program keeps reading keys");
        return kKeyEsc;
    }

    bool key_ready() override { return !keys_.empty(); }
    void beep() override { ++beeps_; }
    void suspend() override {}
    void resume() override {}
    void restore() override {}
    bool is_memory() const override { return true; }

    void push(const std::vector<int>& keys) {
        keys_.insert(keys_.end(), keys.begin(), keys.end());
        escapes_ = 0;
    }
    int beeps() const { return beeps_; }
    void set_probe(std::function<void()> p) { probe_ = std::move(p); }

  private:
    std::deque<int> keys_;
    int escapes_ = 0;
    int beeps_ = 0;
    std::function<void()> probe_;
};

} // namespace

std::unique_ptr<Backend> make_memory_backend(std::vector<int> keys) {
    return std::make_unique<MemoryBackend>(std::move(keys));
}

void memory_push_keys(Backend& b, const std::vector<int>& keys) {
    if (auto* m = dynamic_cast<MemoryBackend*>(&b))
        m->push(keys);
}

int memory_beeps(Backend& b) {
    if (auto* m = dynamic_cast<MemoryBackend*>(&b))
        return m->beeps();
    return 0;
}

void memory_set_probe(Backend& b, std::function<void()> probe) {
    if (auto* m = dynamic_cast<MemoryBackend*>(&b))
        m->set_probe(std::move(probe));
}

} // namespace ui::detail
