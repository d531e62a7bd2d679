// The card's GSM 11.11 commands: selection, file access, secret codes, the algorithm and
// the toolkit's commands, each giving its data and status words.
//
// Status words: 90 00 done (91 xx when a proactive command of xx bytes is pending and a
// TERMINAL PROFILE came), 9F xx response data ready for GET RESPONSE, 92 0x done after
// retries (never given), 94 00 no EF selected, 94 02 out of range, 94 04 file or pattern
// not found, 94 08 file inconsistent with the command, 98 02 no CHV initialised, 98 04
// access condition not fulfilled or wrong code with attempts left, 98 08 in
// contradiction with the CHV status, 98 10 in contradiction with the invalidation status,
// 98 40 code blocked, 98 50 increase beyond the maximum, 67 xx (or 6C xx) wrong P3,
// 6B 00 wrong P1 or P2, 6D 00 unknown instruction, 6E 00 wrong class, 6F 00 no data.
#include <cstring>

#include "sim_card_internal.h"

extern "C" {
#include <osmocom/crypt/auth.h>
}

namespace {

SimCardKnobs& knobs() { return sim_card_knobs(); }

void sw(u8* sw1, u8* sw2, u8 a, u8 b) {
  *sw1 = a;
  *sw2 = b;
}

// 90 00, or 91 xx with a proactive command pending.
void ok(const SimSession& s, u8* sw1, u8* sw2) {
  if (s.profile_received && !s.pending.empty()) {
    sw(sw1, sw2, 0x91, static_cast<u8>(s.pending.front().size()));
  } else {
    sw(sw1, sw2, 0x90, 0x00);
  }
}

void respond(SimSession& s, std::vector<u8> data, u8* sw1, u8* sw2) {
  const u8 n = static_cast<u8>(data.size());
  s.response = std::move(data);
  sw(sw1, sw2, 0x9F, n);
}

bool chv_ok(const SimContents& c, SimAccess a) {
  switch (a) {
    case SIM_AC_ALWAYS: return true;
    case SIM_AC_CHV1: return !c.chv[0].enabled || c.chv[0].verified;
    case SIM_AC_CHV2: return c.chv[1].present && c.chv[1].verified;
    default: return false;
  }
}

u8 characteristics(const SimContents& c) {
  return static_cast<u8>((c.characteristics & 0x7F) | (c.chv[0].enabled ? 0 : 0x80));
}

u8 chv_status(const SimChv& v, bool unblock) {
  if (!v.present) return 0;
  return static_cast<u8>(0x80 | (unblock ? v.unblock_attempts : v.attempts));
}

// The answer to SELECT (and STATUS) of a directory: 22 bytes of GSM data after 13.
std::vector<u8> df_answer(const SimContents& c, s32 df) {
  const SimFile& f = c.files[static_cast<u32>(df)];
  u8 dfs = 0, efs = 0;
  for (const SimFile& x : c.files) {
    if (x.parent != df) continue;
    if (x.type == SIM_EF) ++efs;
    else ++dfs;
  }
  std::vector<u8> a(22, 0);
  a[2] = 0x00;  // free memory: none
  a[3] = 0x00;
  a[4] = static_cast<u8>(f.id >> 8);
  a[5] = static_cast<u8>(f.id);
  a[6] = f.type == SIM_MF ? 1 : 2;
  a[12] = 9;  // GSM data that follows
  a[13] = characteristics(c);
  a[14] = dfs;
  a[15] = efs;
  a[16] = 4;  // CHVs, unblock CHVs and administrative codes
  a[18] = chv_status(c.chv[0], false);
  a[19] = chv_status(c.chv[0], true);
  a[20] = chv_status(c.chv[1], false);
  a[21] = chv_status(c.chv[1], true);
  return a;
}

std::vector<u8> ef_answer(const SimFile& f) {
  std::vector<u8> a(15, 0);
  const u32 size = static_cast<u32>(f.data.size());
  a[2] = static_cast<u8>(size >> 8);
  a[3] = static_cast<u8>(size);
  a[4] = static_cast<u8>(f.id >> 8);
  a[5] = static_cast<u8>(f.id);
  a[6] = SIM_EF;
  a[7] = f.structure == SIM_CYCLIC && f.increase != SIM_AC_NEVER ? 0x40 : 0;
  a[8] = static_cast<u8>(f.read << 4 | f.update);
  a[9] = static_cast<u8>(f.increase << 4 | 0x0F);
  a[10] = static_cast<u8>(f.rehabilitate << 4 | f.invalidate);
  a[11] = f.invalidated ? 0 : 1;
  a[11] = static_cast<u8>(a[11] | (f.readable_invalidated ? 0x04 : 0));
  a[12] = 2;
  a[13] = f.structure;
  a[14] = static_cast<u8>(f.record_length);
  return a;
}

// What SELECT may reach from the current directory: the MF, the current DF, its parent,
// its children (DFs and EFs) and the DFs beside it.
s32 select_target(const SimContents& c, const SimSession& s, u16 id) {
  if (id == 0x3F00) return 0;
  const SimFile& cur = c.files[static_cast<u32>(s.current_df)];
  if (id == cur.id) return s.current_df;
  if (cur.parent >= 0 && c.files[static_cast<u32>(cur.parent)].id == id) return cur.parent;
  const s32 child = simcard_find_child(c, s.current_df, id);
  if (child >= 0) return child;
  if (cur.parent >= 0) {
    const s32 sibling = simcard_find_child(c, cur.parent, id);
    if (sibling >= 0 && c.files[static_cast<u32>(sibling)].type != SIM_EF) return sibling;
  }
  return -1;
}

u8* record_at(SimFile& f, u32 number) {
  const u32 slot = f.structure == SIM_CYCLIC ? (f.newest + number - 1) % f.records : number - 1;
  return f.data.data() + slot * f.record_length;
}

// The record a READ, UPDATE or SEEK mode reaches, 0 when none.
u32 record_of_mode(const SimFile& f, const SimSession& s, u8 p1, u8 mode) {
  switch (mode) {
    case 2: return s.record_pointer == 0 ? 1 : (s.record_pointer < f.records ? s.record_pointer + 1 : 0);
    case 3: return s.record_pointer == 0 ? f.records : (s.record_pointer > 1 ? s.record_pointer - 1 : 0);
    case 4: return p1 == 0 ? s.record_pointer : (p1 <= f.records ? p1 : 0);
    default: return 0;
  }
}

// The secret-code commands share one check of the presented code.
enum CodeResult { CODE_OK, CODE_WRONG, CODE_BLOCKED };
CodeResult present(u8* attempts, u8 max, const u8* expected, const u8* given) {
  if (*attempts == 0) return CODE_BLOCKED;
  if (std::memcmp(expected, given, 8) == 0) {
    *attempts = max;
    return CODE_OK;
  }
  --*attempts;
  return *attempts == 0 ? CODE_BLOCKED : CODE_WRONG;
}

void code_status(CodeResult r, const SimSession& s, u8* sw1, u8* sw2) {
  if (r == CODE_OK) ok(s, sw1, sw2);
  else if (r == CODE_WRONG) sw(sw1, sw2, 0x98, 0x04);
  else sw(sw1, sw2, 0x98, 0x40);
}

SimFile* current_ef(SimContents& c, const SimSession& s) {
  return s.current_ef >= 0 ? &c.files[static_cast<u32>(s.current_ef)] : nullptr;
}

bool wrong_length(u32 expected, u32 p3, u8* sw1, u8* sw2) {
  if (expected == p3) return false;
  sw(sw1, sw2, knobs().wrong_length_sw1, static_cast<u8>(expected));
  return true;
}

u32 p3_length(u8 p3) { return p3 == 0 ? 256 : p3; }

void seek(SimFile& f, SimSession& s, const u8 h[5], const std::vector<u8>& pattern, u8* sw1, u8* sw2) {
  const u8 type = h[3] >> 4;
  const u8 mode = h[3] & 0x0F;
  if (type > 1 || mode > 3 || pattern.empty() || pattern.size() > f.record_length) {
    sw(sw1, sw2, 0x6B, 0x00);
    return;
  }
  // Candidate records in the order the mode searches them.
  std::vector<u32> order;
  switch (mode) {
    case 0: for (u32 r = 1; r <= f.records; ++r) order.push_back(r); break;
    case 1: for (u32 r = f.records; r >= 1; --r) order.push_back(r); break;
    case 2: for (u32 r = s.record_pointer + 1; r <= f.records; ++r) order.push_back(r); break;
    default: for (u32 r = s.record_pointer > 0 ? s.record_pointer - 1 : 0; r >= 1; --r) order.push_back(r); break;
  }
  for (u32 r : order) {
    if (std::memcmp(record_at(f, r), pattern.data(), pattern.size()) != 0) continue;
    s.record_pointer = r;
    if (type == 1) respond(s, {static_cast<u8>(r)}, sw1, sw2);
    else ok(s, sw1, sw2);
    return;
  }
  sw(sw1, sw2, 0x94, 0x04);
}

}  // namespace

SimCaseKind simcard_case(u8 cla, u8 ins) {
  (void)cla;
  switch (ins) {
    case 0xA4: case 0xD6: case 0xDC: case 0xA2: case 0x32: case 0x20: case 0x24: case 0x26: case 0x28:
    case 0x2C: case 0x88: case 0x10: case 0xC2: case 0x14:
      return SIM_CASE_IN;
    case 0xF2: case 0xB0: case 0xB2: case 0xC0: case 0x12:
      return SIM_CASE_OUT;
    case 0x04: case 0x44: case 0xFA:
      return SIM_CASE_NONE;
    default:
      return SIM_CASE_UNKNOWN;
  }
}

void simcard_reset_security(SimContents& c) {
  c.chv[0].verified = false;
  c.chv[1].verified = false;
}

bool simcard_precheck_out(SimContents& c, SimSession& s, const u8 h[5], u8* sw1, u8* sw2) {
  const u32 len = p3_length(h[4]);
  if (h[0] != 0xA0) {
    sw(sw1, sw2, 0x6E, 0x00);
    return false;
  }
  switch (h[1]) {
    case 0xC0:
      if (s.response.empty()) {
        sw(sw1, sw2, 0x6F, 0x00);
        return false;
      }
      if (len > s.response.size()) {
        sw(sw1, sw2, knobs().wrong_length_sw1, static_cast<u8>(s.response.size()));
        return false;
      }
      return true;
    case 0xF2:
      if (len > 22) {
        sw(sw1, sw2, knobs().wrong_length_sw1, 22);
        return false;
      }
      return true;
    case 0x12:
      if (s.pending.empty()) {
        sw(sw1, sw2, 0x94, 0x00);
        return false;
      }
      return !wrong_length(static_cast<u32>(s.pending.front().size()), len, sw1, sw2);
    case 0xB0: {
      SimFile* f = current_ef(c, s);
      if (f == nullptr) return sw(sw1, sw2, 0x94, 0x00), false;
      if (f->structure != SIM_TRANSPARENT) return sw(sw1, sw2, 0x94, 0x08), false;
      if (!chv_ok(c, f->read)) return sw(sw1, sw2, 0x98, 0x04), false;
      if (f->invalidated && !f->readable_invalidated) return sw(sw1, sw2, 0x98, 0x10), false;
      const u32 offset = static_cast<u32>(h[2]) << 8 | h[3];
      if (offset >= f->data.size()) return sw(sw1, sw2, 0x94, 0x02), false;
      if (offset + len > f->data.size()) {
        sw(sw1, sw2, knobs().wrong_length_sw1, static_cast<u8>(f->data.size() - offset));
        return false;
      }
      return true;
    }
    case 0xB2: {
      SimFile* f = current_ef(c, s);
      if (f == nullptr) return sw(sw1, sw2, 0x94, 0x00), false;
      if (f->structure == SIM_TRANSPARENT) return sw(sw1, sw2, 0x94, 0x08), false;
      if (!chv_ok(c, f->read)) return sw(sw1, sw2, 0x98, 0x04), false;
      if (f->invalidated && !f->readable_invalidated) return sw(sw1, sw2, 0x98, 0x10), false;
      if (h[3] < 2 || h[3] > 4) return sw(sw1, sw2, 0x6B, 0x00), false;
      if (record_of_mode(*f, s, h[2], h[3]) == 0) return sw(sw1, sw2, 0x94, 0x02), false;
      return !wrong_length(f->record_length, len, sw1, sw2);
    }
    default:
      return true;
  }
}

void simcard_execute(SimContents& c, SimSession& s, const u8 h[5], const std::vector<u8>& in, std::vector<u8>* out,
                     u8* sw1, u8* sw2) {
  const u8 ins = h[1];
  const u32 len = p3_length(h[4]);
  if (h[0] != 0xA0) {
    sw(sw1, sw2, 0x6E, 0x00);
    return;
  }
  // GET RESPONSE reads what the previous command left; every other command discards it.
  std::vector<u8> waiting;
  waiting.swap(s.response);
  switch (ins) {
    case 0xA4: {  // SELECT
      if (h[2] != 0 || h[3] != 0) return sw(sw1, sw2, 0x6B, 0x00);
      if (h[4] != 2) return sw(sw1, sw2, knobs().wrong_length_sw1, 2);
      const u16 id = static_cast<u16>(in[0] << 8 | in[1]);
      const s32 t = select_target(c, s, id);
      if (t < 0) return sw(sw1, sw2, 0x94, 0x04);
      const SimFile& f = c.files[static_cast<u32>(t)];
      if (f.type == SIM_EF) {
        s.current_ef = t;
        s.record_pointer = 0;
        return respond(s, ef_answer(f), sw1, sw2);
      }
      s.current_df = t;
      s.current_ef = -1;
      s.record_pointer = 0;
      return respond(s, df_answer(c, t), sw1, sw2);
    }
    case 0xF2: {  // STATUS
      std::vector<u8> a = df_answer(c, s.current_df);
      out->assign(a.begin(), a.begin() + len);
      return ok(s, sw1, sw2);
    }
    case 0xC0:  // GET RESPONSE
      out->assign(waiting.begin(), waiting.begin() + len);
      return ok(s, sw1, sw2);
    case 0xB0: {  // READ BINARY
      SimFile* f = current_ef(c, s);
      const u32 offset = static_cast<u32>(h[2]) << 8 | h[3];
      out->assign(f->data.begin() + offset, f->data.begin() + offset + len);
      return ok(s, sw1, sw2);
    }
    case 0xB2: {  // READ RECORD
      SimFile* f = current_ef(c, s);
      const u32 r = record_of_mode(*f, s, h[2], h[3]);
      s.record_pointer = r;
      const u8* rec = record_at(*f, r);
      out->assign(rec, rec + f->record_length);
      return ok(s, sw1, sw2);
    }
    case 0xD6: {  // UPDATE BINARY
      SimFile* f = current_ef(c, s);
      if (f == nullptr) return sw(sw1, sw2, 0x94, 0x00);
      if (f->structure != SIM_TRANSPARENT) return sw(sw1, sw2, 0x94, 0x08);
      if (!chv_ok(c, f->update)) return sw(sw1, sw2, 0x98, 0x04);
      if (f->invalidated) return sw(sw1, sw2, 0x98, 0x10);
      const u32 offset = static_cast<u32>(h[2]) << 8 | h[3];
      if (offset >= f->data.size()) return sw(sw1, sw2, 0x94, 0x02);
      if (offset + len > f->data.size()) return sw(sw1, sw2, knobs().wrong_length_sw1, static_cast<u8>(f->data.size() - offset));
      std::memcpy(f->data.data() + offset, in.data(), len);
      return ok(s, sw1, sw2);
    }
    case 0xDC: {  // UPDATE RECORD
      SimFile* f = current_ef(c, s);
      if (f == nullptr) return sw(sw1, sw2, 0x94, 0x00);
      if (f->structure == SIM_TRANSPARENT) return sw(sw1, sw2, 0x94, 0x08);
      if (!chv_ok(c, f->update)) return sw(sw1, sw2, 0x98, 0x04);
      if (f->invalidated) return sw(sw1, sw2, 0x98, 0x10);
      if (len != f->record_length) return sw(sw1, sw2, knobs().wrong_length_sw1, static_cast<u8>(f->record_length));
      if (f->structure == SIM_CYCLIC) {
        if (h[3] != 3) return sw(sw1, sw2, 0x6B, 0x00);
        f->newest = (f->newest + f->records - 1) % f->records;  // the oldest becomes record 1
        std::memcpy(record_at(*f, 1), in.data(), len);
        s.record_pointer = 1;
        return ok(s, sw1, sw2);
      }
      if (h[3] < 2 || h[3] > 4) return sw(sw1, sw2, 0x6B, 0x00);
      const u32 r = record_of_mode(*f, s, h[2], h[3]);
      if (r == 0) return sw(sw1, sw2, 0x94, 0x02);
      std::memcpy(record_at(*f, r), in.data(), len);
      s.record_pointer = r;
      return ok(s, sw1, sw2);
    }
    case 0xA2: {  // SEEK
      SimFile* f = current_ef(c, s);
      if (f == nullptr) return sw(sw1, sw2, 0x94, 0x00);
      if (f->structure != SIM_LINEAR) return sw(sw1, sw2, 0x94, 0x08);
      if (!chv_ok(c, f->read)) return sw(sw1, sw2, 0x98, 0x04);
      return seek(*f, s, h, in, sw1, sw2);
    }
    case 0x32: {  // INCREASE
      SimFile* f = current_ef(c, s);
      if (f == nullptr) return sw(sw1, sw2, 0x94, 0x00);
      if (f->structure != SIM_CYCLIC || f->increase == SIM_AC_NEVER) return sw(sw1, sw2, 0x94, 0x08);
      if (!chv_ok(c, f->increase)) return sw(sw1, sw2, 0x98, 0x04);
      if (len != 3 || f->record_length < 3) return sw(sw1, sw2, knobs().wrong_length_sw1, 3);
      u32 value = 0, add = static_cast<u32>(in[0]) << 16 | in[1] << 8 | in[2];
      const u8* newest = record_at(*f, 1);
      for (u32 k = 0; k < 3; ++k) value = value << 8 | newest[k];
      if (value + add > 0xFFFFFF) return sw(sw1, sw2, 0x98, 0x50);
      std::vector<u8> rec(newest, newest + f->record_length);
      value += add;
      rec[0] = static_cast<u8>(value >> 16);
      rec[1] = static_cast<u8>(value >> 8);
      rec[2] = static_cast<u8>(value);
      f->newest = (f->newest + f->records - 1) % f->records;
      std::memcpy(record_at(*f, 1), rec.data(), rec.size());
      s.record_pointer = 1;
      rec.insert(rec.end(), in.begin(), in.begin() + 3);
      return respond(s, rec, sw1, sw2);
    }
    case 0x04:    // INVALIDATE
    case 0x44: {  // REHABILITATE
      SimFile* f = current_ef(c, s);
      if (f == nullptr) return sw(sw1, sw2, 0x94, 0x00);
      if (!chv_ok(c, ins == 0x04 ? f->invalidate : f->rehabilitate)) return sw(sw1, sw2, 0x98, 0x04);
      f->invalidated = ins == 0x04;
      return ok(s, sw1, sw2);
    }
    case 0x20:    // VERIFY CHV
    case 0x24:    // CHANGE CHV
    case 0x26:    // DISABLE CHV
    case 0x28: {  // ENABLE CHV
      if (h[2] != 0 || (h[3] != 1 && h[3] != 2) || ((ins == 0x26 || ins == 0x28) && h[3] != 1)) {
        return sw(sw1, sw2, 0x6B, 0x00);
      }
      const u32 need = ins == 0x24 ? 16 : 8;
      if (len != need) return sw(sw1, sw2, knobs().wrong_length_sw1, static_cast<u8>(need));
      SimChv& v = c.chv[h[3] - 1];
      if (!v.present) return sw(sw1, sw2, 0x98, 0x02);
      if ((ins == 0x20 || ins == 0x24 || ins == 0x26) && !v.enabled) return sw(sw1, sw2, 0x98, 0x08);
      if (ins == 0x28 && v.enabled) return sw(sw1, sw2, 0x98, 0x08);
      const CodeResult r = present(&v.attempts, v.max_attempts, v.code, in.data());
      if (r == CODE_OK) {
        v.verified = true;
        if (ins == 0x24) std::memcpy(v.code, in.data() + 8, 8);
        if (ins == 0x26) v.enabled = false;
        if (ins == 0x28) v.enabled = true;
      } else {
        v.verified = false;
      }
      return code_status(r, s, sw1, sw2);
    }
    case 0x2C: {  // UNBLOCK CHV
      if (h[2] != 0 || (h[3] != 0 && h[3] != 2)) return sw(sw1, sw2, 0x6B, 0x00);
      if (len != 16) return sw(sw1, sw2, knobs().wrong_length_sw1, 16);
      SimChv& v = c.chv[h[3] == 0 ? 0 : 1];
      if (!v.present) return sw(sw1, sw2, 0x98, 0x02);
      const CodeResult r = present(&v.unblock_attempts, v.unblock_max, v.unblock, in.data());
      if (r == CODE_OK) {
        std::memcpy(v.code, in.data() + 8, 8);
        v.attempts = v.max_attempts;
        v.enabled = true;
        v.verified = true;
      }
      return code_status(r, s, sw1, sw2);
    }
    case 0x88: {  // RUN GSM ALGORITHM
      if (len != 16) return sw(sw1, sw2, knobs().wrong_length_sw1, 16);
      const u16 df = c.files[static_cast<u32>(s.current_df)].id;
      if (df != 0x7F20 && df != 0x7F21) return sw(sw1, sw2, 0x94, 0x00);
      if (!chv_ok(c, SIM_AC_CHV1)) return sw(sw1, sw2, 0x98, 0x04);
      // COMP128 version 1 of the system's libosmocore, through its public authentication API.
      osmo_sub_auth_data aud{};
      aud.type = OSMO_AUTH_TYPE_GSM;
      aud.algo = OSMO_AUTH_ALG_COMP128v1;
      std::memcpy(aud.u.gsm.ki, c.ki, 16);
      osmo_auth_vector vec{};
      if (osmo_auth_gen_vec(&vec, &aud, in.data()) != 0) return sw(sw1, sw2, 0x6F, 0x00);
      std::vector<u8> a(vec.sres, vec.sres + 4);
      a.insert(a.end(), vec.kc, vec.kc + 8);
      return respond(s, a, sw1, sw2);
    }
    case 0xFA:  // SLEEP
      return ok(s, sw1, sw2);
    case 0x10:  // TERMINAL PROFILE
      s.profile_received = true;
      return ok(s, sw1, sw2);
    case 0xC2:  // ENVELOPE
      if (!s.after_envelope.empty()) {
        s.pending.push_back(s.after_envelope.front());
        s.after_envelope.pop_front();
      }
      return ok(s, sw1, sw2);
    case 0x12: {  // FETCH
      *out = s.pending.front();
      s.pending.pop_front();
      return ok(s, sw1, sw2);
    }
    case 0x14:  // TERMINAL RESPONSE
      return ok(s, sw1, sw2);
    default:
      return sw(sw1, sw2, 0x6D, 0x00);
  }
}
