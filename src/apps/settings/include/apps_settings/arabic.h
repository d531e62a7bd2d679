// Arabic-script shaping and digits: basic letters (U+0621..U+06D3) to their contextual
// presentation forms with the lam-alef ligatures, and back; ASCII digits to Arabic-Indic
// digits where the text language shows them so; the language answers the layout asks.
//
// Users: the drawing's measuring and abbreviation, the editors and viewers. Load: every
// measure and draw of right-to-left text, so everything is one linear pass over the text
// in the caller's buffer, without allocation.
#pragma once

#include "base/types.h"

// ---- language answers -------------------------------------------------------------------------
// The text language as 1 English, 2 Arabic, 3 Farsi, 4 Urdu, 5 French.
u8 GetCurrentTextLanguage();
// 2 (right to left) for Arabic, Farsi and Urdu, else 1.
u8 GetTextLanguageZone();
// The alignment for a text: `align` with LK_ALIGN_RTL added when the language zone is 2 or
// the text (the range start..start+count when one is given) begins right to left.
constexpr u16 LK_ALIGN_RTL = 0x100;
u16 GetDisplayTextAlign(const char* text, int length, const char* start, int count, u16 align);
// The setup wizard's current step (0 when it does not run; 1 to 11 while it does).
extern u8 gv_SetupWizardStep;
// The kind of press of the last key information (2 makes the animated main menu skip its
// block animation); ed0_SetKeyInfo also sets the look's last key and digit (gv_KeyInfo,
// gv_DigitValue of mmi_core/lk_events.h).
extern u8 gv_TypeOfPress;
void ed0_SetKeyInfo(u8 key, u8 digit, u8 press);
// 1 when the user chose Arabic-Indic digits (the setting's power-on value is 0).
extern u8 gv_arabic_number_display;
// Arabic, Farsi or Urdu text with Arabic-Indic digits chosen.
bool CheckNeedToTranslateNumber2();

// ---- shaping ----------------------------------------------------------------------------------
constexpr int ARABIC_DIGITS = 1;   // the digit flag: ASCII digits become U+0660..U+0669
bool isTransformArabic(u16 c);
bool isNonBindingChar(u16 c);
// True for the 16 lam-alef ligature forms U+FEF5..U+FEFC.
bool isGlyphTrans(u16 c);
// Shapes the n characters in place and returns the new length (one less per ligature);
// the rest of the n positions is zero-filled.
int ConvertToGlyphForm(u16* text, int n, int digits);
// Presentation forms back to basic letters in place; returns the new length (one more per
// ligature). The buffer must hold the expanded text; no terminator is written.
int ConvertGlyphFormToBasic(u16* text, int n, int digits);

// ---- digits --------------------------------------------------------------------------------------
// Where CheckNeedToTranslateNumber2 holds, the ASCII digits of the zero-terminated text
// become Arabic-Indic digits, except inside the exception words ("KB", "MHz", "MP3", ...).
void ChangeDigitToArabicNumberU16(u16* text);
void CheckExceptionChangeD2ANumU16(u16* text, int n);
// ASCII digits of a UTF-8 text of n bytes to Arabic-Indic digits in place (each digit grows
// to two bytes: the buffer must hold twice the text and a terminator). Nothing changes in a
// text naming a .3gp, .mp3 or .mp4 file, nor (latin_check) in a left-to-right text with
// Latin letters; keep_after_latin keeps a digit that follows a letter or digit, also across
// punctuation.
void ChangeDigitToArabicNumberCheckAllUTF8(char* text, int n, int latin_check, int keep_after_latin);
// Where CheckNeedToTranslateNumber2 holds, the above over the whole text with both options.
int ChangeDigitToArabicNumberUTF8(char* text);
// Arabic-Indic and Persian digits back to ASCII; returns the length.
int ChangeArabicToDigitNumberU16(u16* text);
// 0 when the first n characters agree or either text ends first, else -1 at a difference.
int StrNCmpU16(const u16* a, const u16* b, int n);
// The byte offset in the unshaped UTF-8 text `s` of the place `k` bytes into its shaped
// UTF-8 form.
int idxGlyphStrToNonGlyphStr(const char* s, int k);
