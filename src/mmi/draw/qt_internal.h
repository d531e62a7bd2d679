// The font engine's state, shared by its files (engine, text drawing, writers).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_GLYPH_H
#include FT_TRIGONOMETRY_H

#include "mmi_draw/qt.h"

struct QtEngine {
  // rendering options
  int antialias = 1;
  int hinted = 1;
  int autohint = 1;
  int use_sbits = 0;
  int use_sbits_cache = 1;
  int lcd_mode = 2;
  int ft_render_mode = 3;
  int cache_amount = 524288;   // the cache budget given at start
  int cache_budget = 524288;   // the budget now (lowered one step per memory shortage)
  // fonts
  PQFont fonts[32] = {};
  int num_fonts = 0;
  // FreeType
  FT_MemoryRec_ ft_memory = {};
  FT_Library library = nullptr;
  FTC_Manager manager = nullptr;
  FTC_ImageCache image_cache = nullptr;
  FTC_SBitCache sbits_cache = nullptr;
  FTC_CMapCache cmap_cache = nullptr;
  FT_Glyph styled = nullptr;   // the glyph handed out last, released before the next
  int error = 0;
  // memory
  int mem_bytes = 0;
  void* pool = nullptr;
  void* acquired[256] = {};
  bool memory_short = false;
  s32 cache_base = 0;
  int load_font_flag = 0;
  int font_buffer_length = 0;
  // drawing options
  int gamma = 5;
  int use_bk_color = 0;
  u32 bk_color = 0;
  u8* reference_buffer = nullptr;
  int mask_out = 0;
  int keep_height = 0;
  int kerning = 0;
  u16 notdef = 0;
  int flash_text = 0;
  int fixed_pitch = 0;
  int gray_scale = 0;
  int eng_space = 1000;
  int han_space = 1000;
  int word_space = 1000;
  PVIDEO_TARGET current_target = nullptr;
  int current_text_width = 0;
  int bbox[4] = {32000, 32000, -32000, -32000};
  struct { int angle; PVIDEO_TARGET target; } prev_angles[64] = {};
  int prev_angle_count = 0;
  int attribute = 0;
  u32 attr_value = 0;
  int rotation = 0;            // degrees
  FT_Matrix rotate_matrix = {0x10000, 0, 0, 0x10000};
};

extern QtEngine g_qt;

void qt_ReleaseGlyph();
void qt_BuildGammaTables();
