// The screen as a PNG file (docs/formats/screen-png.md): the panel's 240 x 320 RGB565
// frame buffer written through libpng as 8-bit RGB, each channel's bits repeated into the
// low bits, with an sBIT chunk that gives the significant bits (5, 6, 5).
#pragma once

#include <string>

#include "base/types.h"

// 8-bit channels of an RGB565 pixel (bit replication), and back.
void screen_rgb565_to_rgb8(u16 pixel, u8 rgb[3]);
u16 screen_rgb8_to_rgb565(const u8 rgb[3]);

// Writes `width` x `height` pixels (row-major) to `path`. False with the reason in *error.
bool screen_write_png(const char* path, const u16* pixels, u32 width, u32 height, std::string* error);
