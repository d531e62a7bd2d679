// The predictive 4x4 block codings of the two V generations, on one plane of 16-bit units
// (RGB565 pixels, or two alpha bytes). The still decoders of both generations and the key
// frames of the latest one run these; the frame decoders build on the same pixel coding.
#pragma once

#include "base/types.h"
#include "zozi_reader.h"

namespace zozi {

// One plane being decoded and its streams. Any read outside the plane or the data sets bad.
struct VPlane {
  u16* px;    // w x h units, row by row
  int w, h;
  BitReader bits;   // block types, table selects, escape bits, difference bits
  BitReader codes;  // 3-bit difference sizes (first generation's A9LL, latest key frames), or
                    // the k-bit code bytes (first generation's A7LL)
  WordReader words; // flag words and literal units
  const s32* t0;    // table-select 0
  int n0;
  const s32* t1;    // table-select 1
  int n1;
  int type_bits;    // 3: first generation, 2: latest
  bool select;      // a table-select bit follows the type of a predicted block
  bool escape;      // latest escape-bit variant: one bit marks a literal, codes 0..7
  bool bad;
  bool short_form;  // the short "IT" form: the first block's border rule
};

// Starts an alpha plane of aw x h units from its part's 8-byte head (code and word stream
// offsets, counted from the head's end, where the bit stream begins): false when the head
// lies outside the v_Size bytes.
inline bool alpha_head(VPlane& pl, const u8* p, int size, u16* px, int aw, int h) {
  if (size < 8) return false;
  const u32 codes = le32(p), words = le32(p + 4);
  if (codes > u32(size - 8) || words > u32(size - 8)) return false;
  pl.px = px, pl.w = aw, pl.h = h;
  pl.bits.start(p, size, 8);
  pl.codes.start(p, size, 8 + int(codes));
  pl.words.start(p, size, 8 + int(words));
  return true;
}

// The A9LL coding of a whole plane (full, right, bottom and corner blocks in order).
void va9ll_plane(VPlane& r_Plane);
// The first generation's A7LL coding of a whole plane.
void va7ll_plane(VPlane& r_Plane);

// predictor + table[index] (low 16 bits); bad when the index lies outside the table or the
// predictor before the plane.
u16 vdelta(VPlane& r_Plane, int v_From, const s32* p_Table, int v_Entries, int v_Index);

// The result of a still colour plane: the end of its word stream, its length rounded up to
// a multiple of 4 bytes.
inline int padded_end(const WordReader& w, int v_WordsAt) {
  const int used = w.pos - v_WordsAt;
  return v_WordsAt + used + (used % 4 != 0 ? 2 : 0);
}

}  // namespace zozi
