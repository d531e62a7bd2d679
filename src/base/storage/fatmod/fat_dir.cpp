// The FAT module's directory layer: short names and their numeric tails, long-name
// entries, finding, creating and deleting entries, listing a directory, and the disk check
// that walks the whole tree.
//
// A directory is known by its first sector: the FAT12/16 root by first_root_sect (a fixed
// run of sectors), every other directory (the FAT32 root too) by the first sector of its
// first cluster, read sector by sector along its chain.
#include <cstring>

#include "fat_internal.h"
#include "storage/utf.h"

namespace tffs {

namespace {

constexpr u32 kEntsPerSect = FAT_SECT / FAT_DIRENT;
constexpr u32 kMaxUnits = 255;

// ---- walking the sectors of a directory -----------------------------------------------------------------
struct Walk {
  u32 sect;
  u32 clust;  // 0: the fixed root
  u32 left;   // sectors left in the run (cluster or fixed root)
  u32 steps;
};

void walk_start(const FAT* v, u32 dir, Walk* w) {
  if (v->type != FAT_TYPE_32 && dir == v->first_root_sect) {
    *w = Walk{dir, 0, v->root_dir_sects, 0};
  } else {
    *w = Walk{dir, sect_clust(v, dir), v->sects_per_clust - (dir - clust_sect(v, sect_clust(v, dir))), 0};
  }
}

// 1 moved on, 0 at the end, -1 on error (EIO for a damaged chain).
int walk_next(FAT* v, Walk* w) {
  if (--w->left != 0) {
    ++w->sect;
    return 1;
  }
  if (w->clust == 0) return 0;
  u32 next;
  if (next_clust(v, w->clust, &next) != 0) return -1;
  if (next == 0) return 0;
  if (++w->steps > v->num_clusts) return fat_fail(FS_EIO);  // a looping chain
  w->clust = next;
  w->sect = clust_sect(v, next);
  w->left = v->sects_per_clust;
  return 1;
}

bool dir_handle_valid(const FAT* v, u32 dir) {
  if (v->type != FAT_TYPE_32 && dir == v->first_root_sect) return true;
  return dir >= v->first_data_sect && dir < v->num_sects && clust_valid(v, sect_clust(v, dir));
}

// ---- names -------------------------------------------------------------------------------------------
bool allowed_byte(u8 c) {
  if (c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::strchr(" !#$%&'()+,-.;=@[]^_`{}~", c) != nullptr && c != '\0';
}

bool bad_short_char(u16 c) {
  return c < 0x20 || c == 0x7F || std::strchr("\"*+,./:;<=>?[\\]|", int(c)) != nullptr;
}

u16 fold(u16 c) { return c >= 'a' && c <= 'z' ? u16(c - 32) : c; }

bool same_units(const u16* a, u32 na, const u16* b, u32 nb) {
  if (na != nb) return false;
  for (u32 i = 0; i < na; ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// The display form of a short entry into UTF-16 units.
u32 short_display(const u8* raw, u16* out) {
  u32 n = 0;
  u32 base = 8;
  while (base > 0 && raw[base - 1] == ' ') --base;
  u32 ext = 3;
  while (ext > 0 && raw[8 + ext - 1] == ' ') --ext;
  for (u32 i = 0; i < base; ++i) {
    u8 c = i == 0 && raw[0] == 0x05 ? 0xE5 : raw[i];
    if ((raw[12] & 0x08) != 0 && c >= 'A' && c <= 'Z') c = u8(c + 32);
    out[n++] = c;
  }
  if (ext > 0) {
    out[n++] = '.';
    for (u32 i = 0; i < ext; ++i) {
      u8 c = raw[8 + i];
      if ((raw[12] & 0x10) != 0 && c >= 'A' && c <= 'Z') c = u8(c + 32);
      out[n++] = c;
    }
  }
  return n;
}

void lfn_units(const u8* e, u16* out) {
  static constexpr u8 kAt[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  for (u32 i = 0; i < 13; ++i) out[i] = rd16(e + kAt[i]);
}

void lfn_put(u8* e, const u16* units) {
  static constexpr u8 kAt[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  for (u32 i = 0; i < 13; ++i) wr16(e + kAt[i], units[i]);
}

// Collected long name while scanning.
struct LongName {
  u16 units[20 * 13];
  u32 expect;  // next sequence number wanted, 0: none collecting
  u8 sum;
  u32 nents;
  FatEntLoc first;
  u32 total;   // units of the name
};

void ln_reset(LongName* ln) { ln->expect = 0; }

// Feeds a long-name entry.
void ln_feed(LongName* ln, const u8* e, FatEntLoc loc) {
  const u32 seq = e[0] & 0x3F;
  if ((e[0] & 0x40) != 0) {
    if (seq == 0 || seq > 20) {
      ln_reset(ln);
      return;
    }
    ln->sum = e[13];
    ln->nents = 1;
    ln->first = loc;
    u16 u[13];
    lfn_units(e, u);
    u32 total = (seq - 1) * 13;
    for (u32 i = 0; i < 13 && u[i] != 0; ++i) total = (seq - 1) * 13 + i + 1;
    ln->total = total;
    std::memcpy(ln->units + (seq - 1) * 13, u, sizeof u);
    ln->expect = seq - 1;
    return;
  }
  if (ln->expect == 0 || seq != ln->expect || e[13] != ln->sum) {
    ln_reset(ln);
    return;
  }
  lfn_units(e, ln->units + (seq - 1) * 13);
  ln->nents++;
  ln->expect = seq - 1;
}

// The long name delivered for a short entry: valid when complete and its checksum fits.
bool ln_valid(const LongName* ln, const u8* raw) {
  return ln->nents > 0 && ln->expect == 0 && ln->sum == checksum_name(raw) && ln->total > 0;
}

struct Scan {
  Walk w;
  u32 idx;
  u8 sect[FAT_SECT];
  bool loaded;
};

// Next raw entry: 1 with it and its location, 0 at the end of the directory, -1 error.
int scan_raw(FAT* v, Scan* s, u8* raw, FatEntLoc* loc, bool stop_at_end = true) {
  for (;;) {
    if (s->idx == kEntsPerSect) {
      const int r = walk_next(v, &s->w);
      if (r <= 0) return r;
      s->idx = 0;
      s->loaded = false;
    }
    if (!s->loaded) {
      if (FatReadSectors(v, s->sect, s->w.sect, 1) != 0) return -1;
      s->loaded = true;
    }
    std::memcpy(raw, s->sect + s->idx * FAT_DIRENT, FAT_DIRENT);
    *loc = FatEntLoc{s->w.sect, s->idx};
    ++s->idx;
    if (raw[0] == 0 && stop_at_end) return 0;
    return 1;
  }
}

void scan_start(const FAT* v, u32 dir, Scan* s) {
  walk_start(v, dir, &s->w);
  s->idx = 0;
  s->loaded = false;
}

// Walks every named entry (short entries, labels excluded) with its name as UTF-16.
// visit returns true to stop. 1 stopped, 0 end, -1 error.
template <typename Visit>
int for_each_entry(FAT* v, u32 dir, Visit visit) {
  if (!dir_handle_valid(v, dir)) return fat_fail(FS_EIO);
  Scan s;
  scan_start(v, dir, &s);
  LongName ln{};
  u8 raw[FAT_DIRENT];
  FatEntLoc loc;
  for (;;) {
    const int r = scan_raw(v, &s, raw, &loc);
    if (r <= 0) return r;
    if (raw[0] == 0xE5) {
      ln_reset(&ln);
      continue;
    }
    if ((raw[11] & 0x3F) == FAT_ATTR_LONG) {
      ln_feed(&ln, raw, loc);
      continue;
    }
    if ((raw[11] & FAT_ATTR_VOLUME) != 0) {
      ln_reset(&ln);
      continue;
    }
    FatEnt ent{};
    std::memcpy(ent.raw, raw, FAT_DIRENT);
    ent.loc = loc;
    u16 name[kMaxUnits + 1];
    u32 n;
    if (ln_valid(&ln, raw)) {
      ent.first_long = ln.first;
      ent.nlong = ln.nents;
      n = ln.total > kMaxUnits ? kMaxUnits : ln.total;
      std::memcpy(name, ln.units, n * 2);
    } else {
      ent.first_long = loc;
      ent.nlong = 0;
      n = short_display(raw, name);
    }
    ln_reset(&ln);
    if (visit(ent, name, n)) return 1;
  }
}

}  // namespace

u32 ent_first_clust(const u8* raw) { return (u32(rd16(raw + 20)) << 16) | rd16(raw + 26); }
void ent_set_first_clust(u8* raw, u32 clust) {
  wr16(raw + 20, clust >> 16);
  wr16(raw + 26, clust & 0xFFFF);
}

u32 root_handle(const FAT* v) { return v->first_root_sect; }
bool is_root(const FAT* v, u32 dir) { return dir == v->first_root_sect; }
u32 dir_first_clust(const FAT* v, u32 dir) {
  if (v->type != FAT_TYPE_32 && dir == v->first_root_sect) return 0;
  return sect_clust(v, dir);
}
u32 clust_to_handle(const FAT* v, u32 clust) {
  if (clust == 0 || (v->type == FAT_TYPE_32 && clust == v->root_clust)) return root_handle(v);
  return clust_sect(v, clust);
}

u8 checksum_name(const u8* s) {
  u8 sum = 0;
  for (u32 i = 0; i < 11; ++i) sum = u8(((sum & 1) != 0 ? 0x80 : 0) + (sum >> 1) + s[i]);
  return sum;
}

void unique_short_name(u8* s, u32 n) {
  char digits[8];
  u32 nd = 0;
  while (n > 0 && nd < 6) {
    digits[nd++] = char('0' + n % 10);
    n /= 10;
  }
  u32 at = 8 - nd;
  s[at - 1] = '~';
  for (u32 i = 0; i < nd; ++i) s[at + i] = u8(digits[nd - 1 - i]);
}

int name_to_fatname(FAT*, const char* name, u32 len, u8* sn, u16* ucs, u32* count, int* lossy, u8* ntres) {
  std::memset(sn, ' ', 11);
  *lossy = 0;
  *ntres = 0;
  if ((len == 1 && name[0] == '.') || (len == 2 && name[0] == '.' && name[1] == '.')) {
    std::memcpy(sn, name, len);
    ucs[0] = '.';
    ucs[1] = '.';
    *count = len;
    return 0;
  }
  for (u32 i = 0; i < len; ++i) {
    if (!allowed_byte(u8(name[i]))) return fat_fail(FS_EINVAL);
  }
  u32 b = 0;
  while (b < len && name[b] == ' ') ++b;
  u32 e = len;
  while (e > b && (name[e - 1] == ' ' || name[e - 1] == '.')) --e;
  if (e == b) return fat_fail(FS_EINVAL);
  u16 tmp[kMaxUnits + 2];
  const int n = utf8_utf16(reinterpret_cast<const u8*>(name + b), e - b, tmp, kMaxUnits + 1);
  if (n < 0) return fat_fail(GetErrno() == FS_ENOSPC ? FS_ENAMETOOLONG : FS_EINVAL);
  if (u32(n) > kMaxUnits) return fat_fail(FS_ENAMETOOLONG);
  std::memcpy(ucs, tmp, u32(n) * 2);
  *count = u32(n);
  u32 i = 0;
  while (i < u32(n) && ucs[i] == '.') ++i;
  if (i == u32(n)) return fat_fail(FS_EINVAL);
  bool lossy_b = i > 0;
  u32 first_dot = u32(n), last_dot = u32(n);
  for (u32 k = i; k < u32(n); ++k) {
    if (ucs[k] == '.') {
      if (first_dot == u32(n)) first_dot = k;
      last_dot = k;
    }
  }
  if (first_dot != last_dot) lossy_b = true;
  bool lower[2] = {false, false}, upper[2] = {false, false};
  auto put = [&](u32 part, u32 from, u32 to, u8* dst, u32 cap) {
    u32 w = 0;
    for (u32 k = from; k < to; ++k) {
      u16 c = ucs[k];
      if (w == cap) {
        lossy_b = true;
        break;
      }
      if (c > 0x7F) c = '*';
      if (bad_short_char(c)) {
        c = '_';
        lossy_b = true;
      }
      if (c >= 'a' && c <= 'z') {
        lower[part] = true;
        c = u16(c - 32);
      } else if (c >= 'A' && c <= 'Z') {
        upper[part] = true;
      }
      dst[w++] = u8(c);
    }
  };
  put(0, i, first_dot, sn, 8);
  if (last_dot < u32(n)) put(1, last_dot + 1, u32(n), sn + 8, 3);
  if (sn[0] == ' ' && first_dot != i) lossy_b = true;
  if ((lower[0] && upper[0]) || (lower[1] && upper[1])) lossy_b = true;
  if (first_dot == i) lossy_b = true;  // no base at all
  if (sn[0] == 0xE5) sn[0] = 0x05;
  if (lossy_b) {
    sn[6] = '~';
    sn[7] = '1';
    *lossy = 1;
    return 0;
  }
  if (lower[0] && !upper[0]) *ntres = u8(*ntres | 0x08);
  if (lower[1] && !upper[1]) *ntres = u8(*ntres | 0x10);
  return 0;
}

int read_entry(FAT* v, FatEntLoc loc, u8* raw) {
  u8 s[FAT_SECT];
  if (FatReadSectors(v, s, loc.sect, 1) != 0) return -1;
  std::memcpy(raw, s + loc.idx * FAT_DIRENT, FAT_DIRENT);
  return 0;
}

int write_entry(FAT* v, const FatEnt* ent) {
  u8 s[FAT_SECT];
  if (FatReadSectors(v, s, ent->loc.sect, 1) != 0) return -1;
  std::memcpy(s + ent->loc.idx * FAT_DIRENT, ent->raw, FAT_DIRENT);
  return FatWriteSectors(v, s, ent->loc.sect, 1);
}

int find_entry(FAT* v, u32 dir, const char* name, u32 len, FatEnt* out) {
  u8 sn[11];
  u16 ucs[kMaxUnits + 1];
  u32 count;
  int lossy;
  u8 ntres;
  if (name_to_fatname(v, name, len, sn, ucs, &count, &lossy, &ntres) != 0) return 2;
  const bool dots = sn[0] == '.';
  const int r = for_each_entry(v, dir, [&](const FatEnt& e, const u16* n, u32 nn) {
    const bool hit = dots ? std::memcmp(e.raw, sn, 11) == 0
                          : same_units(n, nn, ucs, count) || (!lossy && std::memcmp(e.raw, sn, 11) == 0);
    if (hit) *out = e;
    return hit;
  });
  if (r == 1) return 1;
  if (r < 0) return 2;
  SetErrno(FS_ENOENT);
  return 3;
}

int find_by_clust(FAT* v, u32 dir, u32 clust, FatEnt* out) {
  const int r = for_each_entry(v, dir, [&](const FatEnt& e, const u16*, u32) {
    const bool hit = e.raw[0] != '.' && ent_first_clust(e.raw) == clust;
    if (hit) *out = e;
    return hit;
  });
  if (r == 1) return 1;
  if (r < 0) return 2;
  SetErrno(FS_ENOENT);
  return 3;
}

namespace {

bool short_taken(FAT* v, u32 dir, const u8* sn, int* error) {
  const int r = for_each_entry(v, dir, [&](const FatEnt& e, const u16*, u32) { return std::memcmp(e.raw, sn, 11) == 0; });
  *error = r < 0 ? 1 : 0;
  return r == 1;
}

// Finds `need` consecutive free entries; grows a cluster directory when there are none.
int free_dir_entries(FAT* v, u32 dir, u32 need, Scan* at) {
  for (int round = 0; round < 2; ++round) {
    Scan s;
    scan_start(v, dir, &s);
    u32 run = 0;
    Scan run_start{};
    u8 raw[FAT_DIRENT];
    FatEntLoc loc;
    u32 last_clust = s.w.clust;
    for (;;) {
      const Scan before = s;
      const int r = scan_raw(v, &s, raw, &loc, false);
      if (r < 0) return -1;
      if (r == 0) break;  // no more sectors
      last_clust = s.w.clust;
      if (raw[0] == 0 || raw[0] == 0xE5) {
        if (run == 0) run_start = before;
        if (++run == need) {
          *at = run_start;
          return 0;
        }
      } else {
        run = 0;
      }
    }
    if (round == 1 || s.w.clust == 0) break;
    // Grow the chain by as many zeroed clusters as the rest of the run needs.
    const u32 per_clust = v->clust_sz / FAT_DIRENT;
    const u32 more = (need - run + per_clust - 1) / per_clust;
    if (FatInvalidateOnce(v) != 0) return -1;
    u32 prev = last_clust;
    std::memset(v->tmp_clust, 0, v->clust_sz);
    for (u32 k = 0; k < more; ++k) {
      u32 c;
      if (FatFreeClust(v, &c) != 0) return -1;
      if (FatWriteSectors(v, v->tmp_clust, clust_sect(v, c), v->sects_per_clust) != 0) return -1;
      if (fat_set(v, c, v->eoc_fat_clust | 0x7) != 0 || fat_set(v, prev, c) != 0) return -1;
      prev = c;
    }
  }
  return fat_fail(FS_ENOSPC);
}

// Writes one entry at the scan position and moves on.
int put_at(FAT* v, Scan* s, const u8* raw, FatEntLoc* loc) {
  if (s->idx == kEntsPerSect) {
    const int r = walk_next(v, &s->w);
    if (r <= 0) return r == 0 ? fat_fail(FS_EIO) : -1;
    s->idx = 0;
  }
  u8 sect[FAT_SECT];
  if (FatReadSectors(v, sect, s->w.sect, 1) != 0) return -1;
  std::memcpy(sect + s->idx * FAT_DIRENT, raw, FAT_DIRENT);
  if (FatWriteSectors(v, sect, s->w.sect, 1) != 0) return -1;
  *loc = FatEntLoc{s->w.sect, s->idx};
  ++s->idx;
  return 0;
}

}  // namespace

int create_entry(FAT* v, u32 dir, const char* name, u32 len, const u8* proto, FatEnt* ent) {
  u8 sn[11];
  u16 ucs[kMaxUnits + 1];
  u32 count;
  int lossy;
  u8 ntres;
  if (name_to_fatname(v, name, len, sn, ucs, &count, &lossy, &ntres) != 0) return -1;
  if (lossy) {
    int error = 0;
    u32 n = 1;
    for (; n <= 999999; ++n) {
      unique_short_name(sn, n);
      if (!short_taken(v, dir, sn, &error)) break;
      if (error != 0) return -1;
    }
    if (n > 999999) return fat_fail(FS_EEXIST);
  }
  const u32 nlong = lossy ? (count + 12) / 13 : 0;
  if (FatInvalidateOnce(v) != 0) return -1;
  Scan at;
  if (free_dir_entries(v, dir, nlong + 1, &at) != 0) return -1;
  const u8 sum = checksum_name(sn);
  FatEntLoc loc{};
  FatEntLoc first{};
  for (u32 k = nlong; k >= 1; --k) {
    u8 e[FAT_DIRENT]{};
    e[0] = u8(k | (k == nlong ? 0x40 : 0));
    e[11] = FAT_ATTR_LONG;
    e[13] = sum;
    u16 units[13];
    for (u32 i = 0; i < 13; ++i) {
      const u32 at_unit = (k - 1) * 13 + i;
      units[i] = at_unit < count ? ucs[at_unit] : at_unit == count ? 0x0000 : 0xFFFF;
    }
    lfn_put(e, units);
    if (put_at(v, &at, e, &loc) != 0) return -1;
    if (k == nlong) first = loc;
  }
  std::memcpy(ent->raw, proto, FAT_DIRENT);
  std::memcpy(ent->raw, sn, 11);
  ent->raw[12] = ntres;
  if (put_at(v, &at, ent->raw, &ent->loc) != 0) return -1;
  ent->first_long = nlong > 0 ? first : ent->loc;
  ent->nlong = nlong;
  return 0;
}

int delete_entry(FAT* v, const FatEnt* ent) {
  if (FatInvalidateOnce(v) != 0) return -1;
  // The long-name entries run from first_long up to the short entry.
  Walk w{};
  walk_start(v, ent->first_long.sect, &w);
  if (v->type != FAT_TYPE_32 && ent->first_long.sect >= v->first_root_sect &&
      ent->first_long.sect < v->first_root_sect + v->root_dir_sects) {
    w = Walk{ent->first_long.sect, 0, v->first_root_sect + v->root_dir_sects - ent->first_long.sect, 0};
  }
  u32 idx = ent->first_long.idx;
  for (u32 k = 0; k <= ent->nlong; ++k) {
    if (idx == kEntsPerSect) {
      if (walk_next(v, &w) <= 0) return fat_fail(FS_EIO);
      idx = 0;
    }
    u8 sect[FAT_SECT];
    if (FatReadSectors(v, sect, w.sect, 1) != 0) return -1;
    sect[idx * FAT_DIRENT] = 0xE5;
    if (FatWriteSectors(v, sect, w.sect, 1) != 0) return -1;
    ++idx;
  }
  return 0;
}

void dir_rewind(FAT*, FatOpenFile* scan, u32 dir) {
  scan->dir = dir;
  scan->scan_sect = dir;
  scan->scan_idx = 0;
  scan->scan_clust = 0;
  scan->scan_done = 0;
}

int dir_next(FAT* v, FatOpenFile* scan, char* name, u32 name_size, FatEnt* out) {
  if (scan->scan_done != 0) return 0;
  // Resume: skip the entries already delivered (scan_idx counts listed entries seen).
  u32 seen = 0;
  const u32 want = scan->scan_idx;
  int r = for_each_entry(v, scan->dir, [&](const FatEnt& e, const u16* n, u32 nn) {
    if ((e.raw[11] & (FAT_ATTR_HIDDEN | FAT_ATTR_SYSTEM | FAT_ATTR_VOLUME)) != 0) return false;
    if (seen++ < want) return false;
    *out = e;
    const int k = utf16_utf8(n, nn, reinterpret_cast<u8*>(name), name_size);
    if (k < 0) {
      name[0] = '\0';
    } else {
      name[k] = '\0';
    }
    return true;
  });
  if (r < 0) return -1;
  if (r == 0) {
    scan->scan_done = 1;
    return 0;
  }
  scan->scan_idx = want + 1;
  return 1;
}

int dir_empty(FAT* v, u32 dir) {
  bool empty = true;
  const int r = for_each_entry(v, dir, [&](const FatEnt& e, const u16*, u32) {
    if (e.raw[0] == '.' && (e.raw[1] == ' ' || (e.raw[1] == '.' && e.raw[2] == ' '))) return false;
    empty = false;
    return true;
  });
  if (r < 0) return -1;
  return empty ? 1 : 0;
}

// ---- disk check ------------------------------------------------------------------------------------------
namespace {

// Claims the chain from `first`; cuts it where it leaves the table or meets a claimed
// cluster. A directory's first cluster already claimed: false (not walked again).
bool claim_chain(FAT* v, u8* claimed, u32 first, bool* ok) {
  *ok = true;
  if (!clust_valid(v, first) || fat_bit(claimed, first)) return false;
  u32 c = first;
  for (;;) {
    fat_bit_set(claimed, c);
    u32 value;
    if (fat_get(v, c, &value) != 0) {
      *ok = false;
      return false;
    }
    if (is_eoc(v, value)) return true;
    if (!clust_valid(v, value) || fat_bit(claimed, value)) {
      if (fat_set(v, c, v->eoc_fat_clust | 0x7) != 0) *ok = false;
      return true;
    }
    c = value;
  }
}

}  // namespace

int FatCheckDisk(FAT* v) {
  const u32 bytes = (v->num_clusts + 8) / 8;
  u8* claimed = static_cast<u8*>(callocAL(bytes, 1));
  u32* queue = static_cast<u32*>(mallocAL(sizeof(u32) * 1024));
  if (claimed == nullptr || queue == nullptr) {
    freeAL(claimed);
    freeAL(queue);
    return fat_fail(FS_ENOMEM);
  }
  int result = 0;
  u32 head = 0, tail = 0;
  queue[tail++] = root_handle(v);
  if (v->type == FAT_TYPE_32) {
    bool ok;
    claim_chain(v, claimed, v->root_clust, &ok);
    if (!ok) result = -1;
  }
  while (head != tail && result == 0) {
    const u32 dir = queue[head++ % 1024];
    const int r = for_each_entry(v, dir, [&](const FatEnt& e, const u16*, u32) {
      if (e.raw[0] == '.') return false;
      const u32 first = ent_first_clust(e.raw);
      if (first == 0) return false;
      bool ok;
      const bool walk = claim_chain(v, claimed, first, &ok);
      if (!ok) {
        result = -1;
        return true;
      }
      if ((e.raw[11] & FAT_ATTR_DIR) != 0 && walk && tail - head < 1024) queue[tail++ % 1024] = clust_sect(v, first);
      return false;
    });
    if (r < 0) result = -1;
  }
  if (result == 0) {
    std::memset(v->free_clusts, 0, bytes);
    v->first_free_clust = 0xFFFFFFFF;
    for (u32 c = 2; c < v->num_clusts && result == 0; ++c) {
      u32 value;
      if (fat_get(v, c, &value) != 0) {
        result = -1;
        break;
      }
      if (!fat_bit(claimed, c) && value != 0) {
        if (fat_set(v, c, 0) != 0) result = -1;  // a lost cluster
        value = 0;
      }
      if (value == 0) {
        fat_bit_set(v->free_clusts, c);
        if (v->first_free_clust == 0xFFFFFFFF) v->first_free_clust = c;
      }
    }
    if (v->first_free_clust == 0xFFFFFFFF) v->first_free_clust = 2;
  }
  freeAL(claimed);
  freeAL(queue);
  if (result != 0) return -1;
  const u32 saved = v->flags;
  v->flags |= FATF_WRITE_THROUGH;
  result = FatSync(v, 1);
  v->flags = (v->flags & ~FATF_WRITE_THROUGH) | (saved & FATF_WRITE_THROUGH);
  return result;
}

}  // namespace tffs
