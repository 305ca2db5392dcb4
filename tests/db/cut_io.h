// The store's I/O with the machine failing under it, in the manner of a
// fault-injection file system over the real files of the scratch directory:
//   - kill: the program dies after write k (later writes are dropped; what
//     was written stays, as the kernel keeps it);
//   - torn kill: the same, with write k keeping only its first half;
//   - power cut after write k: every write not yet synced (its file not
//     synced since) is lost; in the random form each unsynced write is kept
//     or lost at random and the last one kept is torn at a 512-byte
//     boundary of the file (or kept whole: a sector is written whole);
//   - write failure: from write k on every write fails with ENOSPC.
// A file's name is a write to its folder: a file made, or removed, since
// the folder was last synced (sync_folder) may be lost in a power cut
// whatever was synced of its bytes (a file made and synced whose name is
// lost is not there at all).
// Writes are pwrite, truncate and remove. After a kill or a cut the program
// goes on with its writes dropped; cut() then puts the files in the state
// the machine left them in. Reads go to the real files (tests/failing_io.h).
#pragma once

#include "db/io.h"
#include "tests/failing_io.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace cuttest {

using Bytes = std::vector<std::uint8_t>;

inline std::optional<Bytes> file_bytes(const std::string& name) {
    if (!std::filesystem::exists(name)) return std::nullopt;
    std::ifstream f(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void put_file(const std::string& name, const std::optional<Bytes>& b) {
    if (!b) {
        std::filesystem::remove(name);
        return;
    }
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b->data()), static_cast<std::streamsize>(b->size()));
}

class CutIO final : public fqtest::PassThroughIO {
public:
    enum class Mode { None, Kill, TornKill, PowerCut, PowerCutRandom, Fail };

    // files: every file the workload may touch, as they are now (synced).
    void arm(Mode m, int at, const std::vector<std::string>& files, unsigned seed = 1) {
        mode_ = m;
        at_ = at;
        writes_ = 0;
        down_ = false;
        failed_ = false;
        seed_ = seed;
        syncs_ = 0;
        durable_.clear();
        pending_.clear();
        for (const std::string& f : files) durable_[f] = file_bytes(f);
    }
    int writes() const { return writes_; }
    bool down() const { return down_; }   // killed or cut: writes no longer happen
    bool failed() const { return failed_; }

    // After a power cut: the files as the disk holds them.
    void cut() {
        if (mode_ != Mode::PowerCut && mode_ != Mode::PowerCutRandom) return;
        std::map<std::string, std::optional<Bytes>> img = durable_;
        // Names made since the folder's last sync are lost (below: or kept
        // at random).
        for (const Op& op : pending_)
            if (op.kind == Op::Create && mode_ == Mode::PowerCut) img[op.path].reset();
        if (mode_ == Mode::PowerCutRandom) {
            std::mt19937 rng(seed_);
            std::vector<bool> keep(pending_.size());
            int last = -1;
            for (std::size_t i = 0; i < pending_.size(); ++i) {
                keep[i] = (rng() & 1u) != 0;
                if (keep[i] && pending_[i].kind == Op::Write) last = static_cast<int>(i);
            }
            for (std::size_t i = 0; i < pending_.size(); ++i)
                if (!keep[i] && pending_[i].kind == Op::Create) img[pending_[i].path].reset();
            for (std::size_t i = 0; i < pending_.size(); ++i) {
                if (!keep[i]) continue;
                const Op& op = pending_[i];
                std::optional<Bytes>& f = img[op.path];
                switch (op.kind) {
                case Op::Create:
                    if (!f) f = Bytes{};
                    break;
                case Op::Remove: f.reset(); break;
                case Op::Truncate:
                    if (f) f->resize(static_cast<std::size_t>(op.off), 0);
                    break;
                case Op::Write: {
                    if (!f) break; // its file never made it to the disk
                    std::size_t n = op.bytes.size();
                    if (static_cast<int>(i) == last) {
                        // Torn at a 512-byte boundary inside the write (a
                        // sector is written whole or not at all), or whole.
                        const std::int64_t first = (op.off / 512 + 1) * 512;
                        const std::int64_t end = op.off + static_cast<std::int64_t>(n);
                        std::vector<std::int64_t> cuts;
                        for (std::int64_t b = first; b < end; b += 512) cuts.push_back(b);
                        cuts.push_back(end);
                        const std::int64_t keep_to = cuts[rng() % cuts.size()];
                        n = static_cast<std::size_t>(keep_to - op.off);
                    }
                    const std::size_t need = static_cast<std::size_t>(op.off) + n;
                    if (f->size() < need) f->resize(need, 0);
                    std::copy(op.bytes.begin(), op.bytes.begin() + static_cast<std::ptrdiff_t>(n),
                              f->begin() + op.off);
                    break;
                }
                }
            }
        }
        for (const auto& [name, b] : img) put_file(name, b);
    }

    int open(const char* path, bool writable, bool create) override {
        const bool existed = real().exists(path);
        if (!durable_.count(path)) durable_[path] = file_bytes(path); // as it was before us
        if (create && !existed) {
            if (down_) {
                errno = EIO;
                return -1;
            }
            pending_.push_back({Op::Create, path, 0, {}});
        }
        const int h = real().open(path, writable, create);
        if (h >= 0) paths_[h] = path;
        return h;
    }
    int close(int h) override {
        paths_.erase(h);
        return real().close(h);
    }
    long pwrite(int h, const void* buf, std::size_t n, std::int64_t off) override {
        const Act a = next();
        if (a == Act::Fail) return -1;
        if (a == Act::Drop) return static_cast<long>(n);
        const std::size_t m = a == Act::Half ? n / 2 : n;
        if (m > 0 && real().pwrite(h, buf, m, off) < 0) return -1;
        const auto* p = static_cast<const std::uint8_t*>(buf);
        pending_.push_back({Op::Write, paths_[h], off, Bytes(p, p + m)});
        return static_cast<long>(n);
    }
    int truncate(int h, std::int64_t size) override {
        const Act a = next();
        if (a == Act::Fail) return -1;
        if (a != Act::Pass) return 0;
        pending_.push_back({Op::Truncate, paths_[h], size, {}});
        return real().truncate(h, size);
    }
    int remove(const char* path) override {
        const Act a = next();
        if (a == Act::Fail) return -1;
        if (a != Act::Pass) return 0;
        pending_.push_back({Op::Remove, path, 0, {}});
        return real().remove(path);
    }
    // A rename after a kill or a cut never happens. One before is done at
    // once and taken as on the disk: the programs sync its folder right
    // after it, with no write in between where a cut could fall.
    int rename_new(const char* from, const char* to) override {
        if (down_) return 0;
        return real().rename_new(from, to);
    }
    int sync(int h) override {
        if (down_) return 0;
        if (mode_ == Mode::Fail && failed_) {
            errno = EIO;
            return -1;
        }
        // Everything of this file's bytes so far is on the disk now; its
        // name only once its folder is synced.
        const std::string& path = paths_[h];
        std::vector<Op> rest;
        for (Op& op : pending_)
            if (op.path != path || op.kind == Op::Create || op.kind == Op::Remove) rest.push_back(std::move(op));
        pending_ = std::move(rest);
        durable_[path] = file_bytes(path);
        ++syncs_;
        return 0; // the disk is simulated: no need to wait for the real one
    }
    int sync_folder(const char*) override {
        if (down_) return 0;
        // Every name made or removed so far is on the disk now.
        std::vector<Op> rest;
        for (Op& op : pending_) {
            if (op.kind == Op::Remove) durable_[op.path].reset();
            if (op.kind != Op::Create && op.kind != Op::Remove) rest.push_back(std::move(op));
        }
        pending_ = std::move(rest);
        ++syncs_;
        return 0;
    }
    // The syncs of files and folders since arm().
    int syncs() const { return syncs_; }

private:
    struct Op {
        enum Kind { Create, Write, Truncate, Remove } kind;
        std::string path;
        std::int64_t off;
        Bytes bytes;
    };
    enum class Act { Pass, Drop, Half, Fail };

    Act next() {
        const int i = writes_++;
        if (down_) return Act::Drop;
        switch (mode_) {
        case Mode::None: return Act::Pass;
        case Mode::Kill:
        case Mode::TornKill:
            if (i < at_) return Act::Pass;
            down_ = true;
            return mode_ == Mode::TornKill ? Act::Half : Act::Drop;
        case Mode::PowerCut:
        case Mode::PowerCutRandom:
            // The cut comes after write at: it is made (unsynced), later
            // ones are not.
            if (i == at_) down_ = true;
            return Act::Pass;
        case Mode::Fail:
            if (i < at_) return Act::Pass;
            failed_ = true;
            errno = ENOSPC;
            return Act::Fail;
        }
        return Act::Pass;
    }
    Mode mode_ = Mode::None;
    int at_ = -1;
    int writes_ = 0;
    bool down_ = false;
    bool failed_ = false;
    unsigned seed_ = 1;
    int syncs_ = 0;
    std::map<std::string, std::optional<Bytes>> durable_;
    std::vector<Op> pending_;
    std::map<int, std::string> paths_;
};

} // namespace cuttest
