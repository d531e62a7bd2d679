// Power cuts: a cut at every program and erase of a short workload, and thousands of cuts
// at random points of a long one. After each cut the volume must mount, and the whole
// tree must read as one of the states the file system passed through since the last
// durable point (a sync, a close after writing, or any change in sync mode), a write in
// progress counting with any prefix of its bytes applied: never older, never a mix of two
// states, never garbage.
//
// A failure prints the seed and the cut that replay it.
#include "nor_test_access.h"
#include "test/nor_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

namespace tffs {
namespace {

using nor_fixture::pattern;

struct Tree {
  std::map<std::string, std::string> files;  // path inside the volume -> content
  std::set<std::string> dirs;
  bool operator==(const Tree&) const = default;
};

// A write in progress: file, position and bytes.
struct PendingWrite {
  std::string path;
  u32 pos;
  std::string data;
};

// A state the tree passed through; `next_write` is the write that left it, when one did.
struct State {
  Tree tree;
  std::optional<PendingWrite> next_write;
};

std::string describe(const Tree& t) {
  std::ostringstream o;
  for (const auto& d : t.dirs) o << "  dir " << d << "\n";
  for (const auto& [p, c] : t.files) o << "  file " << p << " (" << c.size() << " bytes) " << c.substr(0, 24) << "\n";
  return o.str();
}

// The tree as the mounted volume shows it.
bool read_tree(const nor_fixture::Volume& vol, const std::string& dir, Tree* t) {
  DIR* d = opendir(vol.path(dir).c_str());
  if (d == nullptr) return false;
  std::vector<std::pair<std::string, bool>> entries;
  while (dirent* e = readdir(d)) entries.push_back({e->d_name, false});
  closedir(d);
  for (auto& [name, is_dir] : entries) {
    const std::string rel = dir.empty() ? name : dir + "/" + name;
    struct stat st{};
    if (stat(vol.path(rel).c_str(), &st) != 0) return false;
    if ((st.st_mode & FS_S_IFDIR) != 0) {
      t->dirs.insert(rel);
      if (!read_tree(vol, rel, t)) return false;
    } else {
      const std::string content = nor_fixture::get(vol.path(rel));
      if (content.rfind("<errno", 0) == 0) return false;
      t->files[rel] = content;
    }
  }
  return true;
}

std::string apply_write(std::string content, u32 pos, const std::string& data) {
  if (content.size() < pos + data.size()) content.resize(pos + data.size(), '\0');
  content.replace(pos, data.size(), data);
  return content;
}

bool matches(const State& s, const Tree& actual) {
  if (s.tree == actual) return true;
  if (!s.next_write) return false;
  const PendingWrite& w = *s.next_write;
  Tree others = actual;
  auto it = others.files.find(w.path);
  if (it == others.files.end()) return false;
  const std::string got = it->second;
  others.files.erase(it);
  Tree base = s.tree;
  auto old = base.files.find(w.path);
  if (old == base.files.end()) return false;
  const std::string before = old->second;
  base.files.erase(old);
  if (!(base == others)) return false;
  for (u32 m = 0; m <= w.data.size(); m++) {
    if (got == apply_write(before, w.pos, w.data.substr(0, m))) return true;
  }
  return false;
}

// ---- the workload ---------------------------------------------------------------------------------
struct Slot {
  int fd = -1;
  std::string path;
  u32 pos = 0;
  bool wrote = false;
};

class Workload {
 public:
  Workload(nor_fixture::Volume& vol, u64 seed) : vol_(vol), rng_(seed), last_writes_(nor_flash_writes(vol.flash())) {
    states_.push_back({});
  }

  const Tree& tree() const { return states_.back().tree; }
  // After a reboot the recovered tree is the new starting point.
  void restart(const Tree& t) {
    last_writes_ = nor_flash_writes(vol_.flash());
    states_.assign(1, State{t, std::nullopt});
    for (Slot& s : slots_) s = Slot{};
  }
  const std::vector<State>& accepted() const { return states_; }

  // One random operation. Returns false when the flash lost power during it.
  bool step() {
    const Tree& t = tree();
    const u32 r = rng_() % 100;
    std::vector<std::string> closed;
    for (const auto& [p, c] : t.files) {
      if (!is_open(p)) closed.push_back(p);
    }
    Slot* open_slot = nullptr;
    for (Slot& s : slots_) {
      if (s.fd >= 0 && (open_slot == nullptr || rng_() % 2 == 0)) open_slot = &s;
    }
    if (r < 5 && t.dirs.size() < 4) return mkdir_op("d" + std::to_string(rng_() % 6));
    if (r < 25 && free_slot() != nullptr && t.files.size() < 12) return open_op(random_name());
    if (r < 55 && open_slot != nullptr) return write_op(*open_slot);
    if (r < 62 && open_slot != nullptr && !t.files.at(open_slot->path).empty()) {
      open_slot->pos = u32(rng_() % t.files.at(open_slot->path).size());
      return lseek(open_slot->fd, s32(open_slot->pos), FS_SEEK_SET) >= 0 || powered();
    }
    if (r < 72 && open_slot != nullptr) return close_op(*open_slot);
    if (r < 76 && open_slot != nullptr) return fsync_op(*open_slot);
    if (r < 86 && !closed.empty()) return rename_op(closed[rng_() % closed.size()], random_name());
    if (r < 95 && !closed.empty()) return unlink_op(closed[rng_() % closed.size()]);
    if (r < 96 && allow_format_) return format_op();
    return true;
  }
  void allow_format(bool on) { allow_format_ = on; }

  // Runs fixed operations (the short workload).
  bool mkdir_op(const std::string& d) {
    if (tree().dirs.count(d) != 0) return true;
    Tree next = tree();
    next.dirs.insert(d);
    return commit(mkdir(vol_.path(d).c_str(), 0x1C0) == 0, next, true);
  }
  bool open_op(const std::string& path) {
    Slot* s = free_slot();
    if (s == nullptr || is_open(path)) return true;
    Tree next = tree();
    const bool changed = next.files.count(path) == 0 || !next.files[path].empty();
    next.files[path] = "";
    const int fd = open(vol_.path(path).c_str(), FS_O_CREAT | FS_O_TRUNC | FS_O_RDWR, 0x1C0);
    if (fd >= 0) *s = Slot{fd, path, 0, false};
    return commit(fd >= 0, next, changed);
  }
  bool write_op(Slot& s) {
    const u32 len = 1 + u32(rng_() % 900);
    const std::string data = pattern(u32(rng_()), len);
    Tree next = tree();
    next.files[s.path] = apply_write(next.files[s.path], s.pos, data);
    states_.back().next_write = PendingWrite{s.path, s.pos, data};
    const int n = write(s.fd, data.data(), len);
    if (n == int(len)) {
      s.pos += len;
      s.wrote = true;
    }
    return commit(n == int(len), next, false);
  }
  bool close_op(Slot& s) {
    const bool wrote = s.wrote;
    if (std::getenv("NOR_POWERCUT_TRACE") != nullptr) std::fprintf(stderr, "close %s wrote %d\n", s.path.c_str(), wrote);
    const int rc = close(s.fd);
    s = Slot{};
    return commit(rc == 0, tree(), wrote);
  }
  bool fsync_op(Slot& s) {
    if (std::getenv("NOR_POWERCUT_TRACE") != nullptr) std::fprintf(stderr, "fsync %s\n", s.path.c_str());
    return commit(sync(s.fd) == 0, tree(), true);
  }
  bool rename_op(const std::string& from, const std::string& to) {
    if (tree().files.count(to) != 0 || from == to) return true;
    Tree next = tree();
    next.files[to] = next.files[from];
    next.files.erase(from);
    return commit(renameFFS(vol_.path(from).c_str(), vol_.path(to).c_str()) == 0, next, true);
  }
  bool unlink_op(const std::string& path) {
    Tree next = tree();
    next.files.erase(path);
    return commit(unlink(vol_.path(path).c_str()) == 0, next, true);
  }
  bool format_op() {
    for (Slot& s : slots_) {
      if (s.fd >= 0 && !close_op(s)) return false;
    }
    const int rc = format(vol_.name());
    return commit(rc == 0, Tree{}, true);
  }

 private:
  bool powered() const { return nor_flash_powered(vol_.flash()); }
  // Records the outcome of one operation; `durable` says whether success put it on flash.
  bool commit(bool ok, const Tree& next, bool durable) {
    if (std::getenv("NOR_POWERCUT_TRACE") != nullptr) {
      std::fprintf(stderr, "op ok=%d durable=%d powered=%d errno=%d writes=%llu\n%s", ok, durable, powered(), GetErrno(),
                   static_cast<unsigned long long>(nor_flash_writes(vol_.flash())), describe(next).c_str());
    }
    if (!powered()) {
      // Cut during the operation: it may or may not have reached flash.
      states_.push_back(State{next, std::nullopt});
      return false;
    }
    if (!ok) {
      ADD_FAILURE() << "an operation failed without a power cut: errno " << GetErrno();
      return true;
    }
    if (!(next == tree())) states_.push_back(State{next, std::nullopt});
    // An operation that wrote nothing wrote no snapshot: closing a file that a snapshot
    // already recorded as it stands makes that file durable, not the rest of the tree.
    const u64 writes = nor_flash_writes(vol_.flash());
    if (writes == last_writes_) durable = false;
    last_writes_ = writes;
    if (durable) {
      // A snapshot records every open file as it stands: closing one of them later writes
      // nothing unless it was written again since.
      states_.erase(states_.begin(), states_.end() - 1);
      for (Slot& s : slots_) s.wrote = false;
    }
    states_.back().next_write.reset();
    return true;
  }
  Slot* free_slot() {
    for (Slot& s : slots_) {
      if (s.fd < 0) return &s;
    }
    return nullptr;
  }
  bool is_open(const std::string& p) const {
    for (const Slot& s : slots_) {
      if (s.fd >= 0 && s.path == p) return true;
    }
    return false;
  }
  std::string random_name() {
    const std::string base = "f" + std::to_string(rng_() % 16);
    if (tree().dirs.empty() || rng_() % 3 != 0) return base;
    auto it = tree().dirs.begin();
    std::advance(it, rng_() % tree().dirs.size());
    return *it + "/" + base;
  }

  nor_fixture::Volume& vol_;
  std::mt19937_64 rng_;
  std::vector<State> states_;
  Slot slots_[3];
  bool allow_format_ = false;
  u64 last_writes_ = 0;
};

// Mounts after a cut and checks the tree; returns the recovered tree through `out`.
::testing::AssertionResult recovered(nor_fixture::Volume& vol, const Workload& w, Tree* out) {
  if (vol.reboot() != 0) return ::testing::AssertionFailure() << "the volume does not mount: errno " << GetErrno();
  if (tffsal_double::asserts() != 0) return ::testing::AssertionFailure() << "an internal assertion failed";
  if (nor_flash_stats(vol.flash()).misuses != 0) return ::testing::AssertionFailure() << "a program over written bits";
  // Every sector the volume will hand out as free must really be erased.
  const FFS* v = nor_test_volume(vol.name());
  const u32 raw = v->pages_per_sect * v->page_size;
  u32 count = 0;
  for (u32 s = v->free_sect; s != SECT_NONE && s < v->num_sects; count++) {
    const u8* p = nor_flash_data(vol.flash()) + s * raw;
    for (u32 i = 0; i < raw; i++) {
      if (p[i] != 0xFF) {
        return ::testing::AssertionFailure() << "free sector " << s << " is not erased (byte " << i << ", position "
                                             << count << " in the free list from " << v->free_sect << ", type byte "
                                             << int(p[raw - 1]) << ")";
      }
    }
    s = v->sect_tbl[s].next == SECT_END ? SECT_NONE : v->sect_tbl[s].next;
  }
  if (count != v->free_sects) return ::testing::AssertionFailure() << "free list of " << count << " sectors, counted " << v->free_sects;
  Tree actual;
  if (!read_tree(vol, "", &actual)) return ::testing::AssertionFailure() << "the tree cannot be read: errno " << GetErrno();
  for (const State& s : w.accepted()) {
    if (matches(s, actual)) {
      *out = actual;
      return ::testing::AssertionSuccess();
    }
  }
  auto f = ::testing::AssertionFailure() << "the tree after the cut is none of the accepted states\nfound:\n"
                                        << describe(actual);
  for (const State& s : w.accepted()) f << "accepted:\n" << describe(s.tree);
  return f;
}

u64 seed_from_env(u64 fallback) {
  const char* s = std::getenv("NOR_POWERCUT_SEED");
  return s != nullptr ? std::strtoull(s, nullptr, 0) : fallback;
}

constexpr u32 kShortSteps = 60;

// A cut at every program and erase of a short workload (60 random operations from a fixed
// seed: directories, files written in pieces, overwrites, closes, syncs, renames, deletes).
TEST(NorPowerCut, EveryWriteOfAShortWorkload) {
  const u64 seed = seed_from_env(2024);
  nor_fixture::Volume vol;
  ASSERT_EQ(vol.boot(true), 0);
  const std::vector<u8> base(nor_flash_data(vol.flash()), nor_flash_data(vol.flash()) + nor_flash_size(vol.flash()));
  u64 total_writes = 0;
  for (s64 cut = 0;; cut++) {
    std::memcpy(nor_flash_data_for_test(vol.flash()), base.data(), base.size());
    nor_flash_clear_stats(vol.flash());
    ASSERT_EQ(vol.reboot(), 0);
    Workload w(vol, seed);
    const u64 start = nor_flash_writes(vol.flash());
    nor_flash_seed(vol.flash(), u64(cut) + 1);
    nor_flash_cut_after_writes(vol.flash(), cut);
    bool cut_happened = false;
    for (u32 i = 0; i < kShortSteps && !cut_happened; i++) cut_happened = !w.step();
    if (!cut_happened) {
      total_writes = nor_flash_writes(vol.flash()) - start;
      break;
    }
    Tree tree;
    ASSERT_TRUE(recovered(vol, w, &tree)) << "seed " << seed << ", cut after write " << cut
                                          << " (replay: NOR_POWERCUT_SEED=" << seed << ")";
  }
  EXPECT_GT(total_writes, 100u) << "the workload must program and erase enough to be worth sweeping";
  std::printf("short workload: %llu program and erase operations, each cut once\n",
              static_cast<unsigned long long>(total_writes));
}

// Thousands of cuts at random points of one long run: after each cut the volume mounts,
// the tree is checked, and the run goes on from what was recovered. Recycling, wear
// levelling and formats happen along the way.
TEST(NorPowerCut, ThousandsOfRandomCutsInALongRun) {
  const u64 seed = seed_from_env(77);
  constexpr u32 kCuts = 2000;
  nor_fixture::Volume vol;
  ASSERT_EQ(vol.boot(true), 0);
  Workload w(vol, seed);
  w.allow_format(true);
  std::mt19937_64 rng(seed ^ 0x5DEECE66DULL);
  u64 steps = 0;
  for (u32 cut = 0; cut < kCuts; cut++) {
    const u64 after = rng() % 300;
    nor_flash_seed(vol.flash(), rng());
    nor_flash_cut_after_writes(vol.flash(), s64(after));
    while (w.step()) steps++;
    Tree tree;
    ASSERT_TRUE(recovered(vol, w, &tree)) << "seed " << seed << ", cut " << cut << " (" << after
                                          << " writes after the previous one; replay: NOR_POWERCUT_SEED="
                                          << seed << ")";
    w.restart(tree);
  }
  u32 max_wear = 0, min_wear = ~0u;
  for (u32 b = 0; b < nor_flash_num_blocks(vol.flash()); b++) {
    max_wear = std::max(max_wear, nor_flash_erase_count(vol.flash(), b));
    min_wear = std::min(min_wear, nor_flash_erase_count(vol.flash(), b));
  }
  std::printf("%u cuts, %llu operations, erase counts %u..%u\n", kCuts, static_cast<unsigned long long>(steps),
              min_wear, max_wear);
  EXPECT_GT(max_wear, 20u) << "the run must recycle";
}

}  // namespace
}  // namespace tffs
