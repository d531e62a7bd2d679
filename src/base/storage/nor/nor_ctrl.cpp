// Control snapshots: all metadata of a volume as one self-contained byte stream, written
// into a chain of control sectors with a sequence number and a CRC-32.
//
// Order of a control write (why a power cut never loses the last snapshot):
//   1. the new chain is reserved in fresh sectors (the open control block, else a whole
//      free block) and the stream is programmed there;
//   2. only then are the previous snapshot's sectors marked superseded (type byte 0x00).
// A cut during 1 leaves a chain whose CRC fails: the mount takes the previous one. A cut
// during 2 leaves two valid chains: the mount takes the greater sequence number.
// The stream's layout is docs/formats/nor-volume.md.
#include <cstring>

#include "nor_internal.h"

namespace tffs {
namespace {

constexpr u32 make_crc_entry(u32 n) {
  u32 c = n;
  for (int k = 0; k < 8; k++) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  return c;
}

constexpr auto make_crc_table() {
  struct Table {
    u32 v[256];
  } t{};
  for (u32 n = 0; n < 256; n++) t.v[n] = make_crc_entry(n);
  return t;
}

constexpr auto FsCrcTable = make_crc_table();

u8 wear_nibble(const FFS* v, u32 block) {
  if (block >= v->num_blocks) return 0;
  const u32 d = v->high_wear - v->blocks[block].wear_count;
  return u8(d < WEAR_LIMIT ? d : WEAR_LIMIT);
}

bool last_in_block(const FFS* v, u32 sect) { return sect % v->block_sects == v->block_sects - 1; }

// The next block that is not bad after `block` (num_blocks when none).
u32 next_good_block(const FFS* v, u32 block) {
  for (u32 b = block + 1; b < v->num_blocks; b++) {
    if (!v->blocks[b].bad_block) return b;
  }
  return v->num_blocks;
}

}  // namespace

u32 ctrl_stream_crc(const u8* data, u32 len, u32 crc) {
  for (u32 i = 0; i < len; i++) crc = FsCrcTable.v[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

// ---- sizing ------------------------------------------------------------------------------------
u32 count_ctrl_size(FFS* v, int adjust, int flag) {
  u32 n = 2;
  if (v->free_sect != SECT_NONE) {
    u32 b = block_of(v, v->free_sect);
    for (u32 guard = 0; guard <= v->num_blocks; guard++) {
      const u16 nx = v->sect_tbl[last_of(v, b)].next;
      if (nx == SECT_END || nx >= v->num_sects) break;
      if (nx != first_of(v, next_good_block(v, b))) n += 2;
      b = block_of(v, nx);
    }
  }
  n += 2;
  for (u32 s = 0; s < v->num_sects; s++) {
    if (v->sect_tbl[s].prev != SECT_HEAD) continue;
    n += 1;
    u32 cur = s;
    for (u32 guard = 0; guard < v->num_sects; guard++) {
      u32 run = 1;
      while (v->sect_tbl[cur].next == cur + 1) {
        cur++;
        run++;
      }
      n += run > 1 ? 3 : 1;
      if (v->sect_tbl[cur].next == SECT_END || v->sect_tbl[cur].next >= v->num_sects) break;
      cur = v->sect_tbl[cur].next;
    }
  }
  n += 11;
  u32 w = 2 * n + v->tbls_size + v->total_ent + (v->num_blocks + 1) / 2 + 4 * v->num_blocks + 2 + 52 + 4;
  const u32 needed = ceil_div(w, v->sect_sz);
  const u32 left = v->free_ctrl_sect != SECT_NONE ? v->block_sects - v->free_ctrl_sect % v->block_sects : 0;
  if (left < needed) {
    const u32 f = ceil_div(needed - left, v->block_sects);
    n += 4 * (f + 1);
    w += 8 * (f + 1);
  }
  v->ctrl_size = w;
  v->ctrl_sects = ceil_div(w, v->sect_sz);
  adjust_set_size(v, adjust, flag);
  return n;
}

// ---- writing ---------------------------------------------------------------------------------------
// Stream bytes the current control sector can take.
static u32 sector_capacity(const FFS* v) {
  u32 cap = v->sect_sz;
  if (v->ctrl_sect == v->last_ctrl_sect) {
    cap -= 4;  // the CRC
  } else if (last_in_block(v, v->ctrl_sect)) {
    cap -= 2;  // the block where the chain continues
  }
  return cap;
}

int FlashWriteCtrlSect(FFS* v) {
  u8* p = v->tmp_sect;
  const u32 cap = sector_capacity(v);
  std::memset(p + v->offset, 0xFF, v->sect_sz - v->offset);
  if (v->ctrl_sect == v->last_ctrl_sect) {
    v->crc = ctrl_stream_crc(p, v->sect_sz - 4, v->crc);
    const u32 crc = ~v->crc;
    p[v->sect_sz - 4] = u8(crc);
    p[v->sect_sz - 3] = u8(crc >> 8);
    p[v->sect_sz - 2] = u8(crc >> 16);
    p[v->sect_sz - 1] = u8(crc >> 24);
  } else {
    if (cap != v->sect_sz) {
      const u32 next_block = block_of(v, v->sect_tbl[v->ctrl_sect].next);
      p[v->sect_sz - 2] = u8(next_block >> 8);
      p[v->sect_sz - 1] = u8(next_block);
    }
    v->crc = ctrl_stream_crc(p, v->sect_sz, v->crc);
  }
  if (FsNorMlcWriteSect(v, p, v->ctrl_sect, WRITE_CTRL) != 0) return -1;
  v->tot_sects--;
  if (v->ctrl_sect != v->last_ctrl_sect) v->ctrl_sect = v->sect_tbl[v->ctrl_sect].next;
  v->offset = 0;
  return 0;
}

// Appends bytes to the snapshot being written; length 0 finishes it (padding and CRC).
int FsNorMlcWriteCtrl(FFS* v, const void* bytes, u32 length) {
  if (length == 0) {
    while (v->tot_sects > 0) {
      if (FlashWriteCtrlSect(v) != 0) return -1;
    }
    return 0;
  }
  const u8* in = static_cast<const u8*>(bytes);
  while (length > 0) {
    const u32 cap = sector_capacity(v);
    if (v->offset == cap) {
      if (v->ctrl_sect == v->last_ctrl_sect || v->tot_sects == 0) {
        // The sizing promised room for the whole stream: our own logic failed.
        NOR_ASSERT(false);
        v->flags |= VF_IO_ERROR;
        return fail_errno(FS_EIO);
      }
      if (FlashWriteCtrlSect(v) != 0) return -1;
      continue;
    }
    const u32 n = cap - v->offset < length ? cap - v->offset : length;
    std::memcpy(v->tmp_sect + v->offset, in, n);
    v->offset += n;
    in += n;
    length -= n;
    v->ctrl_written += n;
  }
  return 0;
}

namespace {

struct CtrlOut {
  FFS* v;
  int rc = 0;
  u32 items = 0;
  void bytes(const void* p, u32 n) {
    if (rc == 0) rc = FsNorMlcWriteCtrl(v, p, n);
  }
  void u8_(u8 x) { bytes(&x, 1); }
  void u16_(u32 x) {
    const u8 b[2] = {u8(x), u8(x >> 8)};
    bytes(b, 2);
  }
  void item(u32 x) {
    u16_(x);
    items++;
  }
  void u32_(u32 x) {
    const u8 b[4] = {u8(x), u8(x >> 8), u8(x >> 16), u8(x >> 24)};
    bytes(b, 4);
  }
  void ref(const FFSEnt* e) { u32_(to_offst(v, e)); }
  void name(const char* s) { bytes(s, u32(std::strlen(s)) + 1); }
};

void write_entry(CtrlOut& out, FFS* v, const FFSEnt* e) {
  out.u8_(e->type);
  switch (e->type) {
    case FT_DIR: {
      const FDIR_T& d = e->entry.dir;
      out.ref(d.next);
      out.ref(d.prev);
      out.ref(d.comm);
      out.ref(d.parent_dir);
      out.ref(d.first);
      out.name(d.name);
      break;
    }
    case FT_COMM: {
      const FCOM_T& c = e->entry.comm;
      out.u16_(c.one_past_last.sector);
      out.u16_(c.one_past_last.offset);
      out.u32_(c.mod_time);
      out.u32_(c.ac_time);
      out.u32_(c.filenoFFS);
      out.u32_(c.size);
      out.u16_(c.frst_sect);
      out.u16_(c.last_sect);
      out.u16_(c.user_id);
      out.u16_(c.group_id);
      out.u16_(c.mode);
      out.u8_(c.links);
      out.u32_(c.attrib);
      out.u8_(0xFF);  // reserved
      break;
    }
    case FT_FILE: {
      const FFIL_T& f = e->entry.file;
      out.ref(f.next);
      out.ref(f.prev);
      out.ref(f.comm);
      out.ref(f.parent_dir);
      out.name(f.name);
      for (int i = 0; i < FS_NUM_FILES; i++) {
        if (Files[i].volume == v && Files[i].handle == e) Files[i].flags &= ~FCB_MODIFIED;
      }
      break;
    }
    default:
      break;
  }
}

void write_chains(CtrlOut& out, FFS* v) {
  // The free list as jump pairs.
  if (v->free_sect == SECT_NONE) {
    out.item(SECT_END);
    out.item(SECT_END);
  } else {
    u32 b = block_of(v, v->free_sect);
    for (u32 guard = 0; guard <= v->num_blocks; guard++) {
      const u32 l = last_of(v, b);
      const u16 nx = v->sect_tbl[l].next;
      if (nx == SECT_END || nx >= v->num_sects) {
        out.item(l);
        out.item(SECT_END);
        break;
      }
      if (nx != first_of(v, next_good_block(v, b))) {
        out.item(l);
        out.item(nx);
      }
      b = block_of(v, nx);
    }
  }
  // Every chain, by ascending head; runs of consecutive sectors as 0xFFFE and their end.
  for (u32 s = 0; s < v->num_sects; s++) {
    if (v->sect_tbl[s].prev != SECT_HEAD) continue;
    out.item(s);
    u32 cur = s;
    for (u32 guard = 0; guard < v->num_sects; guard++) {
      if (v->sect_tbl[cur].next == cur + 1) {
        while (v->sect_tbl[cur].next == cur + 1) cur++;
        out.item(0xFFFE);
        out.item(cur);
      }
      const u16 nx = v->sect_tbl[cur].next;
      if (nx == SECT_END || nx >= v->num_sects) break;
      out.item(nx);
      cur = nx;
    }
    out.item(SECT_END);
  }
  out.item(SECT_END);
}

}  // namespace

int FlashWrCtrl(FFS* v, int adjust) {
  // 1. Whether the volume was full at this control write, kept in the root's common part.
  const int error = GetErrno();
  v->files_tbl->tbl[1].entry.comm.one_past_last.offset = FlashRoom(v, 0) == 0 ? 1 : 0;
  SetErrno(error);
  // 2. The previous snapshot's sectors become dirty; remember them to supersede them later.
  u16* old_chain = nullptr;
  u32 old_count = 0;
  if (v->frst_ctrl_sect != SECT_NONE) {
    old_chain = static_cast<u16*>(mallocAL((v->ctrl_sects + v->num_blocks + 1) * 2 + 2));
    if (old_chain == nullptr) return fail_errno(FS_ENOSPC);
    const u32 keep_block = v->free_ctrl_sect != SECT_NONE ? block_of(v, v->free_ctrl_sect) : SECT_NONE;
    u32 s = v->frst_ctrl_sect;
    u32 last_block = SECT_NONE;
    for (u32 guard = 0; s < v->num_sects && guard < v->num_sects; guard++) {
      const u16 nx = v->sect_tbl[s].next;
      if (old_count < v->ctrl_sects + v->num_blocks) old_chain[old_count++] = u16(s);
      v->sect_tbl[s].prev = SECT_DIRTY;
      v->sect_tbl[s].next = SECT_END;
      const u32 b = block_of(v, s);
      if (b != last_block && b != keep_block) {
        v->blocks[b].ctrl_block = 0;
        if (adjust) FlashAdjustEraseSet(v, b);
      }
      last_block = b;
      if (nx == SECT_END) break;
      s = nx;
    }
    v->frst_ctrl_sect = SECT_NONE;
  }
  // 3. Sizes, and a control block to write into.
  const u32 items = count_ctrl_size(v, adjust, 0);
  int rc = 0;
  if (v->free_ctrl_sect == SECT_NONE) {
    const u32 s = choose_free_block(v);
    if (s == SECT_NONE) {
      v->flags |= VF_IO_ERROR;
      rc = fail_errno(FS_ENOSPC);
    } else {
      v->free_ctrl_sect = s;
      v->blocks[block_of(v, s)].ctrl_block = 1;
    }
  }
  // 4. Reserve ctrl_sects sectors as a chain.
  if (rc == 0) {
    u32 cur = v->free_ctrl_sect;
    u32 prev = SECT_NONE;
    for (u32 i = 0; i < v->ctrl_sects; i++) {
      if (cur == SECT_NONE) {
        cur = choose_free_block(v);
        if (cur == SECT_NONE) {
          v->flags |= VF_IO_ERROR;
          rc = fail_errno(FS_ENOSPC);
          break;
        }
        v->blocks[block_of(v, cur)].ctrl_block = 1;
      }
      v->sect_tbl[cur].prev = prev == SECT_NONE ? SECT_HEAD : u16(prev);
      if (prev == SECT_NONE) {
        v->frst_ctrl_sect = cur;
      } else {
        v->sect_tbl[prev].next = u16(cur);
      }
      prev = cur;
      cur = last_in_block(v, cur) ? SECT_NONE : cur + 1;
    }
    if (rc == 0) {
      v->sect_tbl[prev].next = SECT_END;
      v->last_ctrl_sect = prev;
      v->free_ctrl_sect = cur;
    }
  }
  // 5. The stream.
  if (rc == 0) {
    v->flags |= VF_FREE_CLEAN;
    v->tot_sects = v->ctrl_sects;
    v->crc = 0xFFFFFFFF;
    v->ctrl_sect = v->frst_ctrl_sect;
    v->offset = 0;
    v->ctrl_items = items;
    v->ctrl_written = 0;
    CtrlOut out{v};
    out.u32_(v->ctrl_size);
    out.u32_(++v->seq_num);
    out.u32_(v->total_ent);
    out.u32_(items);
    out.u32_(v->fileno_gen);
    out.u32_(v->free_sect);
    out.u32_(v->last_free_sect);
    out.u32_(v->free_sects);
    out.u32_(v->high_wear);
    for (u32 b = 0; b < v->num_blocks; b += 2) out.u8_(u8(wear_nibble(v, b) << 4 | wear_nibble(v, b + 1)));
    out.u32_(FFS_SIGNATURE);
    for (u32 b = 0; b < v->num_blocks; b++) out.u32_(v->blocks[b].read_count);
    out.u32_(v->free_ctrl_sect);
    for (FFSEnts* t = v->files_tbl; t != nullptr; t = t->next_tbl) {
      for (u32 i = 0; i < ENTS_PER_TBL; i++) write_entry(out, v, &t->tbl[i]);
    }
    write_chains(out, v);
    NOR_ASSERT(out.rc != 0 || items >= out.items + 1);
    rc = out.rc;
    if (rc == 0) rc = FsNorMlcWriteCtrl(v, nullptr, 0);
  }
  // 6. Only now does the previous snapshot step aside.
  if (rc == 0) {
    for (u32 i = 0; i < old_count && rc == 0; i++) rc = FsNorMlcWriteType(v, old_chain[i], TYPE_SUPERSEDE);
  }
  freeAL(old_chain);
  if (rc != 0) return -1;
  // 7.
  v->flags &= ~VF_CTRL_PENDING;
  v->flags |= VF_CTRL_UPTODATE;
  if ((v->flags & VF_SYNC) != 0 && (v->flags & VF_SYNC_DEFAULT) == 0) v->flags &= ~VF_SYNC;
  return 0;
}

// ---- finding the newest snapshot ------------------------------------------------------------------
// Reads every control chain, checks its CRC, and keeps the stream of the one with the
// greatest sequence number (compared as a signed difference, so numbers may wrap).
int FsNorMlcFindLastCtrl(FFS* v, u32* first, u8** stream, u32* stream_len) {
  *first = SECT_NONE;
  *stream = nullptr;
  *stream_len = 0;
  const u32 raw = v->pages_per_sect * v->page_size;
  u8* sect = static_cast<u8*>(mallocAL(raw));
  if (sect == nullptr) return fail_errno(FS_ENOSPC);
  u32 best_seq = 0;
  int rc = 0;
  for (u32 b = 0; b < v->num_blocks && rc == 0; b++) {
    u32 s = first_of(v, b);
    while (s <= last_of(v, b) && rc == 0) {
      u8 type;
      if (get_sect_type(v, s, &type) != 0) {
        rc = -1;
        break;
      }
      if (type < TYPE_CTRL || type > TYPE_CTRL_LAST) {
        s++;
        continue;
      }
      if (FsNorReadSect(v, sect, s) != 0) {
        rc = -1;
        break;
      }
      const u32 ctrl_size = u32(sect[0]) | u32(sect[1]) << 8 | u32(sect[2]) << 16 | u32(sect[3]) << 24;
      const u32 seq = u32(sect[4]) | u32(sect[5]) << 8 | u32(sect[6]) << 16 | u32(sect[7]) << 24;
      const u32 n = ctrl_size / v->sect_sz + (ctrl_size % v->sect_sz != 0 ? 1 : 0);
      if (n == 0 || n > v->num_sects) {
        s++;
        continue;
      }
      u8* data = static_cast<u8*>(mallocAL(n * v->sect_sz));
      if (data == nullptr) {
        rc = fail_errno(FS_ENOSPC);
        break;
      }
      u32 crc = ctrl_stream_crc(sect, v->sect_sz, 0xFFFFFFFF);
      std::memcpy(data, sect, v->sect_sz);
      u32 len = v->sect_sz;
      u32 cur = s;
      bool ok = true;
      for (u32 i = 1; i < n && ok; i++) {
        u32 nx;
        if (last_in_block(v, cur)) {
          const u32 nb = u32(data[len - 2]) << 8 | data[len - 1];
          len -= 2;  // the block number is not part of the stream
          if (nb >= v->num_blocks) {
            ok = false;
            break;
          }
          nx = first_of(v, nb);
        } else {
          nx = cur + 1;
        }
        u8 t;
        if (get_sect_type(v, nx, &t) != 0) {
          rc = -1;
          ok = false;
          break;
        }
        if (t < TYPE_CTRL || t > TYPE_CTRL_LAST) {
          ok = false;
          break;
        }
        if (FsNorReadSect(v, sect, nx) != 0) {
          rc = -1;
          ok = false;
          break;
        }
        crc = ctrl_stream_crc(sect, v->sect_sz, crc);
        std::memcpy(data + len, sect, v->sect_sz);
        len += v->sect_sz;
        cur = nx;
      }
      const bool valid = ok && crc == FFS_CRC_RESIDUE;
      if (valid && (*first == SECT_NONE || s32(seq - best_seq) > 0)) {
        freeAL(*stream);
        *stream = data;
        *stream_len = len - 4;  // without the CRC
        *first = s;
        best_seq = seq;
      } else {
        freeAL(data);
      }
      // A chain that is not valid (a control sector cut short by a power loss, left before
      // a later snapshot in the same block) may have run over the head of a valid one: the
      // scan goes on at its next sector. A valid chain is passed over: after it when it
      // ended in this block, else at the next block.
      if (!valid) {
        s++;
      } else if (block_of(v, cur) == b && cur >= s) {
        s = cur + 1;
      } else {
        break;
      }
    }
  }
  freeAL(sect);
  if (rc != 0) {
    freeAL(*stream);
    *stream = nullptr;
    *first = SECT_NONE;
  }
  return rc;
}

// ---- reading the newest snapshot ------------------------------------------------------------------
namespace {

// Bytes from flash are input: every read is bounds-checked and a short stream marks it bad.
struct Reader {
  const u8* p;
  u32 len;
  u32 pos = 0;
  bool bad = false;
  u32 get(u32 n) {
    if (bad || len - pos < n) {
      bad = true;
      return 0;
    }
    u32 x = 0;
    for (u32 i = 0; i < n; i++) x |= u32(p[pos + i]) << (8 * i);
    pos += n;
    return x;
  }
  u8 u8_() { return u8(get(1)); }
  u16 u16_() { return u16(get(2)); }
  u32 u32_() { return get(4); }
  // A NUL-terminated string; its length (without the NUL), or -1.
  int str(const char** out) {
    for (u32 i = pos; i < len; i++) {
      if (p[i] == 0) {
        *out = reinterpret_cast<const char*>(p + pos);
        const int n = int(i - pos);
        pos = i + 1;
        return n;
      }
    }
    bad = true;
    return -1;
  }
};

struct LongName {
  FFSEnt* e;
};

bool ent_is(const FFSEnt* e, u8 type) { return e != nullptr && e != FFS_UNLINKED && e->type == type; }
bool ent_is_child(const FFSEnt* e) { return ent_is(e, FT_DIR) || ent_is(e, FT_FILE); }

int corrupt() { return fail_errno(FS_EIO); }

// Stores a name read from the stream in the name heap; a name longer than 255 characters
// is cut to 254 and "*", and renamed after all tables are read.
bool read_name(FFS* v, Reader& r, FFSEnt* e, LongName* longs, u32* num_longs, u32 max_longs) {
  const char* s;
  const int n = r.str(&s);
  if (n < 0 || n == 0) return false;
  const u32 keep = n > int(FS_NAME_MAX) ? FS_NAME_MAX - 1 : u32(n);
  char* dst = static_cast<char*>(smmAlloc(v->smm, &e->entry.dir.name, keep + 2));
  if (dst == nullptr) return false;
  std::memcpy(dst, s, keep);
  if (n > int(FS_NAME_MAX)) {
    dst[keep] = '*';
    dst[keep + 1] = '\0';
    if (*num_longs < max_longs) longs[(*num_longs)++] = {e};
  } else {
    dst[keep] = '\0';
  }
  return true;
}

// A file's chain must start at a head, end at its last sector and hold exactly the sectors
// its size needs.
bool chain_matches(FFS* v, const FCOM_T& c) {
  const u32 need = ceil_div(c.size, v->sect_sz);
  if (c.frst_sect == NO_SECT16) return c.size == 0 && c.last_sect == NO_SECT16;
  if (c.frst_sect >= v->num_sects || v->sect_tbl[c.frst_sect].prev != SECT_HEAD) return false;
  u32 s = c.frst_sect;
  u32 count = 1;
  while (v->sect_tbl[s].next != SECT_END) {
    s = v->sect_tbl[s].next;
    if (++count > v->num_sects) return false;
  }
  if (s != c.last_sect || count != need) return false;
  const u32 tail = c.size % v->sect_sz;
  if (tail == 0) return c.one_past_last.sector == NO_SECT16;
  return c.one_past_last.sector == c.last_sect && c.one_past_last.offset == tail;
}

}  // namespace

int FlashTruncateNames(FFS* v);

static int parse_snapshot(FFS* v, u32 first, const u8* data, u32 len, u32* recorded_free) {
  Reader r{data, len};
  const u32 ctrl_size = r.u32_();
  const u32 seq = r.u32_();
  const u32 total_ent = r.u32_();
  r.u32_();  // chain items reserved
  const u32 fileno_gen = r.u32_();
  const u32 free_sect = r.u32_();
  r.u32_();  // last_free_sect: rebuilt from the pairs
  *recorded_free = r.u32_();
  const u32 high_wear = r.u32_();
  for (u32 b = 0; b < v->num_blocks; b += 2) {
    const u8 nib = r.u8_();
    v->blocks[b].wear_count = high_wear - (nib >> 4);
    v->blocks[b].ctrl_block = 0;
    if (b + 1 < v->num_blocks) {
      v->blocks[b + 1].wear_count = high_wear - (nib & 0x0F);
      v->blocks[b + 1].ctrl_block = 0;
    }
  }
  const u32 sig = r.u32_();
  const u32 d0 = (sig & 0xFF) - 0x30, d1 = ((sig >> 8) & 0xFF) - 0x30;
  const u32 version = 10 * d1 + d0;
  if (r.bad || (sig >> 16) != FFS_SIGNATURE_HI || d0 > 9 || d1 > 9 || version < 9 || version > 11) {
    return fail_errno(FS_ENXIO);
  }
  if (version >= 11) {
    for (u32 b = 0; b < v->num_blocks; b++) v->blocks[b].read_count += r.u32_();
  }
  const u32 free_ctrl_sect = r.u32_();
  if (r.bad || (free_ctrl_sect != SECT_NONE && free_ctrl_sect >= v->num_sects) ||
      (free_sect != SECT_NONE && free_sect >= v->num_sects)) {
    return corrupt();
  }
  // Entry tables: at least the root's, at most one entry per stream byte.
  if (total_ent == 0 || total_ent % ENTS_PER_TBL != 0 || total_ent > len) return corrupt();
  const u32 num_tbls = total_ent / ENTS_PER_TBL;
  FFSEnts** tbls = static_cast<FFSEnts**>(mallocAL(num_tbls * sizeof(FFSEnts*)));
  LongName* longs = static_cast<LongName*>(mallocAL(total_ent * sizeof(LongName)));
  if (tbls == nullptr || longs == nullptr) {
    freeAL(tbls);
    freeAL(longs);
    return fail_errno(FS_ENOSPC);
  }
  u32 num_longs = 0;
  bool ok = true;
  FFSEnts* prev_tbl = nullptr;
  for (u32 t = 0; t < num_tbls; t++) {
    tbls[t] = static_cast<FFSEnts*>(callocAL(1, sizeof(FFSEnts)));
    if (tbls[t] == nullptr) {
      ok = false;
      break;
    }
    tbls[t]->prev_tbl = prev_tbl;
    if (prev_tbl == nullptr) {
      v->files_tbl = tbls[t];
    } else {
      prev_tbl->next_tbl = tbls[t];
    }
    prev_tbl = tbls[t];
  }
  v->total_ent = ok ? total_ent : 0;
  auto ref = [&](u32 x) {
    if (x == 0xFFFFFFFF) return static_cast<FFSEnt*>(nullptr);
    if (x == 0xFFFEFFFE) return FFS_UNLINKED;
    const u32 t = x & 0xFFFF, i = x >> 16;
    if (t == 0 || t > num_tbls || i >= ENTS_PER_TBL) {
      ok = false;
      return static_cast<FFSEnt*>(nullptr);
    }
    return &tbls[t - 1]->tbl[i];
  };
  v->tbls_size = 0;
  v->free_ent = 0;
  for (u32 t = 0; t < num_tbls && ok; t++) {
    FFSEnts* tbl = tbls[t];
    tbl->free = 0;
    for (u32 i = 0; i < ENTS_PER_TBL && ok; i++) {
      FFSEnt* e = &tbl->tbl[i];
      e->type = r.u8_();
      switch (e->type) {
        case FT_FREE:
          tbl->free++;
          v->free_ent++;
          break;
        case FT_DIR: {
          FDIR_T& d = e->entry.dir;
          d.next = ref(r.u32_());
          d.prev = ref(r.u32_());
          d.comm = ref(r.u32_());
          d.parent_dir = ref(r.u32_());
          d.first = ref(r.u32_());
          ok = ok && read_name(v, r, e, longs, &num_longs, total_ent);
          if (ok) v->tbls_size += 21 + u32(std::strlen(d.name));
          break;
        }
        case FT_COMM: {
          FCOM_T& c = e->entry.comm;
          c.addr = e;
          c.one_past_last.sector = r.u16_();
          c.one_past_last.offset = r.u16_();
          c.mod_time = r.u32_();
          c.ac_time = r.u32_();
          c.filenoFFS = r.u32_();
          c.size = r.u32_();
          c.frst_sect = r.u16_();
          c.last_sect = r.u16_();
          c.user_id = r.u16_();
          c.group_id = r.u16_();
          c.mode = r.u16_();
          c.links = r.u8_();
          if (version >= 10) c.attrib = r.u32_();
          r.u8_();  // reserved
          v->tbls_size += 36;
          break;
        }
        case FT_FILE: {
          FFIL_T& f = e->entry.file;
          f.next = ref(r.u32_());
          f.prev = ref(r.u32_());
          f.comm = ref(r.u32_());
          if (version >= 10) f.parent_dir = ref(r.u32_());
          ok = ok && read_name(v, r, e, longs, &num_longs, total_ent);
          if (ok) v->tbls_size += 17 + u32(std::strlen(f.name));
          break;
        }
        default:
          ok = false;
          break;
      }
      if (r.bad) ok = false;
    }
  }
  freeAL(tbls);
  // Links must name entries of the right kinds.
  for (FFSEnts* t = v->files_tbl; t != nullptr && ok; t = t->next_tbl) {
    for (u32 i = 0; i < ENTS_PER_TBL && ok; i++) {
      const FFSEnt* e = &t->tbl[i];
      if (e->type == FT_DIR) {
        const FDIR_T& d = e->entry.dir;
        ok = ent_is(d.comm, FT_COMM) && (d.next == nullptr || ent_is_child(d.next)) &&
             (d.prev == nullptr || ent_is_child(d.prev)) && (d.first == nullptr || ent_is_child(d.first)) &&
             (d.parent_dir == nullptr || ent_is(d.parent_dir, FT_DIR));
      } else if (e->type == FT_FILE) {
        const FFIL_T& f = e->entry.file;
        ok = ent_is(f.comm, FT_COMM) && (f.next == nullptr || f.next == FFS_UNLINKED || ent_is_child(f.next)) &&
             (f.prev == nullptr || f.prev == FFS_UNLINKED || ent_is_child(f.prev)) &&
             (version < 10 || f.parent_dir == nullptr || ent_is(f.parent_dir, FT_DIR));
      }
    }
  }
  if (ok) {
    FFSEnt* root = &v->files_tbl->tbl[0];
    ok = root->type == FT_DIR && root->entry.dir.comm == &v->files_tbl->tbl[1] && root->entry.dir.parent_dir == nullptr;
  }
  // The tree: every entry reached once from the root (no loops), parents set.
  if (ok) {
    u32 visits = 0;
    FFSEnt* dir = root_dir(v);
    FFSEnt* e = dir->entry.dir.first;
    while (ok && dir != nullptr) {
      if (e != nullptr) {
        if (++visits > total_ent) ok = false;
        if (e->type == FT_FILE) {
          e->entry.file.parent_dir = dir;  // version 9 keeps no parents
          e = e->entry.file.next;
        } else {
          if (e->entry.dir.parent_dir != dir) ok = false;
          dir = e;
          e = e->entry.dir.first;
        }
      } else {
        // Back up to the parent and on to the directory's next sibling.
        FFSEnt* done = dir;
        dir = dir->entry.dir.parent_dir;
        e = dir != nullptr ? done->entry.dir.next : nullptr;
      }
    }
  }
  // Runtime fields.
  for (FFSEnts* t = v->files_tbl; t != nullptr && ok; t = t->next_tbl) {
    for (u32 i = 0; i < ENTS_PER_TBL; i++) {
      FFSEnt* e = &t->tbl[i];
      if (e->type == FT_DIR) {
        e->entry.dir.dir = nullptr;
        e->entry.dir.cwds = 0;
      } else if (e->type == FT_COMM) {
        e->entry.comm.open_fcbs = 0;
        e->entry.comm.open_mode = 0;
      } else if (e->type == FT_FILE) {
        e->entry.file.fcbp = nullptr;
      }
    }
  }
  if (!ok) {
    freeAL(longs);
    return corrupt();
  }
  v->fileno_gen = fileno_gen;
  v->seq_num = seq;
  v->high_wear = high_wear;
  v->ctrl_size = ctrl_size;
  v->free_ctrl_sect = free_ctrl_sect;
  if (num_longs != 0) {
    for (u32 i = 0; i < num_longs; i++) longs[i].e->type |= 0x80;  // marked for renaming
    FlashTruncateNames(v);
  }
  freeAL(longs);

  // Sector table: everything dirty, then the free list from its jump pairs.
  for (u32 s = 0; s < v->num_sects; s++) {
    v->sect_tbl[s].prev = v->blocks[block_of(v, s)].bad_block ? SECT_UNUSABLE : SECT_DIRTY;
    v->sect_tbl[s].next = SECT_END;
  }
  v->free_sect = free_sect;
  v->last_free_sect = SECT_NONE;
  if (free_sect == SECT_NONE) {
    const u32 a = r.u16_(), b = r.u16_();
    if (r.bad || a != SECT_END || b != SECT_END) return corrupt();
  } else {
    u32 cur = free_sect;
    for (;;) {
      const u32 l = r.u16_();
      const u32 n = r.u16_();
      if (r.bad || l >= v->num_sects || l < cur) return corrupt();
      for (u32 s = cur; s <= l; s++) {
        if (v->sect_tbl[s].prev != SECT_DIRTY) return corrupt();
        v->sect_tbl[s].prev = SECT_FREE;
        v->sect_tbl[s].next = u16(s + 1);
      }
      if (n == SECT_END) {
        v->sect_tbl[l].next = SECT_END;
        v->last_free_sect = l;
        break;
      }
      if (n >= v->num_sects || v->sect_tbl[n].prev != SECT_DIRTY) return corrupt();
      v->sect_tbl[l].next = u16(n);
      cur = n;
    }
  }
  // Chains.
  for (;;) {
    const u32 h = r.u16_();
    if (r.bad) return corrupt();
    if (h == SECT_END) break;
    if (h >= v->num_sects || v->sect_tbl[h].prev != SECT_DIRTY) return corrupt();
    v->sect_tbl[h].prev = SECT_HEAD;
    u32 cur = h;
    for (;;) {
      const u32 x = r.u16_();
      if (r.bad) return corrupt();
      if (x == SECT_END) {
        v->sect_tbl[cur].next = SECT_END;
        break;
      }
      if (x == 0xFFFE) {
        const u32 end = r.u16_();
        if (r.bad || end >= v->num_sects || end <= cur) return corrupt();
        for (u32 s = cur + 1; s <= end; s++) {
          if (v->sect_tbl[s].prev != SECT_DIRTY) return corrupt();
          v->sect_tbl[cur].next = u16(s);
          v->sect_tbl[s].prev = u16(cur);
          cur = s;
        }
        continue;
      }
      if (x >= v->num_sects || v->sect_tbl[x].prev != SECT_DIRTY) return corrupt();
      v->sect_tbl[cur].next = u16(x);
      v->sect_tbl[x].prev = u16(cur);
      cur = x;
    }
  }
  // The snapshot's own chain.
  if (v->sect_tbl[first].prev != SECT_HEAD) return corrupt();
  u32 count = 1, s = first;
  v->blocks[block_of(v, s)].ctrl_block = 1;
  while (v->sect_tbl[s].next != SECT_END) {
    s = v->sect_tbl[s].next;
    if (++count > v->num_sects) return corrupt();
    v->blocks[block_of(v, s)].ctrl_block = 1;
  }
  v->frst_ctrl_sect = first;
  v->last_ctrl_sect = s;
  v->ctrl_sects = count;
  // Every file's chain, size and end must agree.
  for (FFSEnts* t = v->files_tbl; t != nullptr; t = t->next_tbl) {
    for (u32 i = 0; i < ENTS_PER_TBL; i++) {
      if (t->tbl[i].type == FT_COMM && !chain_matches(v, t->tbl[i].entry.comm)) return corrupt();
    }
  }
  return 0;
}

int FlashRdCtrl(FFS* v, int semi) {
  u32 first;
  u8* data;
  u32 len;
  if (FsNorMlcFindLastCtrl(v, &first, &data, &len) != 0) return -1;
  if (first == SECT_NONE) return fail_errno(FS_ENXIO);
  u32 recorded_free = 0;
  const int rc = parse_snapshot(v, first, data, len, &recorded_free);
  freeAL(data);
  if (rc != 0) return -1;
  v->free_sects = recorded_free;
  bool changed = false;
  if (check_flash(v, &changed) != 0) return -1;
  if (semi) return 0;
  if (!FlashRecNeeded(v)) {
    if (changed) {
      v->flags &= ~VF_CTRL_UPTODATE;
      if (FlashSync(v, 1) != 0) return -1;
    }
  } else if (FlashRoom(v, 0) != 0 && FlashRecNeeded(v)) {
    if (recycle_not_possible(v)) FlashChooseEraseSet(v, 0);
    if (FlashRecycle(v, 1) != 0 && GetErrno() != FS_ENOSPC) return -1;
  }
  return FlashReadCountCheck(v);
}

}  // namespace tffs
