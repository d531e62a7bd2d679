// Dialling numbers, BCD, subaddresses, PLMN codes and bearer capabilities (upv3).
//
// The supervisors carry a dialling number as text (digits, "+", "*", "#", "P", "W", "?")
// with its type-of-number/numbering-plan byte, and convert it to and from the BCD layout
// of the SIM's dialling-number records and of the call-control messages: {length, type,
// digits two per octet, low nibble first, filler 0xF}. Digit codes: "0".."9" 0..9, "*" 0xA,
// "#" 0xB, "P" and "W" 0xC, "?" 0xD; other characters have none.
#pragma once

#include "base/types.h"

constexpr u8 UPV_TON_NPI_NONE = 0xFF;
constexpr u8 UPV_TON_NPI_UNKNOWN = 0x80;        // service strings
constexpr u8 UPV_TON_NPI_INTERNATIONAL = 0x91;  // 145: "+" in front
constexpr u8 UPV_TON_NPI_NATIONAL = 0x81;       // 129

// v_Config 0: derive v_TonNpi from the text (it becomes 0xFF once derived).
struct t_upv_PhoneNumber {
  u8 v_TonNpi;
  u8 v_Config;
  char a_PhoneNumber[42];
};
struct t_upv_LongPhoneNumber {
  u8 v_TonNpi;
  u8 v_Config;
  char a_PhoneNumber[40];
};
struct t_upv_ShortPhoneNumber {
  u8 v_TonNpi;
  u8 v_Config;
  char a_PhoneNumber[22];
};
struct t_upv_PhoneNumberAndDtmf {
  u8 v_TonNpi;
  u8 v_Config;
  char a_PhoneNumAndDtmf[160];
};
struct t_upv_SsString {
  u8 v_TonNpi;
  u8 v_Config;
  char a_SsString[162];
};

constexpr u8 UPV_SUBADDRESS_NSAP_EVEN = 0x80;
constexpr u8 UPV_SUBADDRESS_NSAP_ODD = 0x88;
constexpr u8 UPV_SUBADDRESS_AFI_IA5 = 0x50;
struct t_upv_SubAddress {
  u8 v_Type;  // UPV_SUBADDRESS_NSAP_*, 0xFF none
  u8 v_AFI;
  char a_Data[20];
};

// A bearer capability information element from its octet 3 on; a length of 0 (or 0xFF,
// an unused record) is an empty bearer.
struct t_upv_Bc {
  u8 v_Length;
  u8 a_Contents[15];
};
struct t_upv_BcList {
  u8 v_RepeatIndicator;
  u8 v_Gap;
  t_upv_Bc s_BcList1;
  t_upv_Bc s_BcList2;
};

// ---- text and BCD ----------------------------------------------------------------------------------
extern const char a_upv_BcdToAscii[16];  // "0123456789*#P?" and two zero bytes
// The BCD code of a character, 0xFF for none.
u8 upv3_1AsciiToBcdArray(char c);
// Fills max_bytes with 0xFF and packs the codes of the text (characters without one are
// skipped), at most 2 x max_bytes digits; the bytes used.
u8 upv3_3StrToBcd(const char* text, u8* bcd, u8 max_bytes);
// Decodes low then high nibble of each byte until `count` bytes or max_length characters;
// a low nibble 0xE skips its byte's high nibble, 0xF (and 0xE high) ends the text. The
// text is zero-terminated (max_length + 1 bytes); returns its length.
u8 upv3_4BcdToStrWithDtmf(const u8* bcd, u8 count, char* text, u8 max_length);
u8 upv3_2BcdToStr(const u8* bcd, u8 count, char* text, u8 max_length);

// {length, type, digits} to a number of at most max_length characters; its text length.
u8 upv3_20BcdToPhoneNum(const u8* bcd, t_upv_PhoneNumber* number, u8 max_length);
u8 upv3_25BcdToPhoneNumAndDtmf(const u8* bcd, t_upv_PhoneNumberAndDtmf* number, u8 max_length);
u8 upv3_28BcdToSsString(const u8* bcd, t_upv_SsString* string, u8 max_length);
// A number to {length, type, digits} in a buffer of max_bytes; returns the length byte
// (0 for an empty text).
u8 upv3_21PhoneNumToBcd(t_upv_PhoneNumber* number, u8* bcd, u8 max_bytes);
u8 upv3_22PhoneNumberAndDtmfToBcd(t_upv_PhoneNumberAndDtmf* number, u8* bcd, u8 max_bytes);
u8 upv3_24SsStringToBcd(t_upv_SsString* string, u8* bcd, u8 max_bytes);
// The type a number's text asks for (0xFF, 0x80, 145 or 129); v_Config becomes 0xFF.
void upv3_10StdTonNpi(t_upv_PhoneNumber* number);
// The default number hook: "+" added for an international type, removed for type of
// number 0, then the standard type.
void upv3_11GsmStringType(t_upv_PhoneNumber* number);
// The hook that fixes a number's type after decoding and before encoding.
extern void (*p_upv_CheckGsmString)(t_upv_PhoneNumber* number);
// The service-string comparison and the basic-service conversion, published by the
// supplementary-services supervisor at its start (null until then).
extern u8 (*p_upv_CmpGsmString)(const t_upv_SsString* a, const t_upv_SsString* b, u8 mode);
extern u8 (*p_upv_GetBsNetCode)(const u8* parameter);
void upv3_12AddInterCharacter(char* text, u32 capacity);
void upv3_13RemoveInterCharacter(char* text);
// Copies the number and cuts it at its first 'P'.
void upv3_23RemoveDtmf(const t_upv_PhoneNumber* in, t_upv_PhoneNumber* out);

// ---- copies and resets (a null source resets the destination) ------------------------------------
void upv3_40CopyPhoneNumber(t_upv_PhoneNumber* to, const t_upv_PhoneNumber* from);
void upv3_44CopyPhoneNumAndDtmf(t_upv_PhoneNumberAndDtmf* to, const t_upv_PhoneNumberAndDtmf* from);
void upv3_45CopySsString(t_upv_SsString* to, const t_upv_SsString* from);
void upv3_41CopySubAddress(t_upv_SubAddress* to, const t_upv_SubAddress* from);
void upv3_42BearerCapability(t_upv_Bc* to, const t_upv_Bc* from);
void upv3_43CopyBcList(t_upv_BcList* to, const t_upv_BcList* from);
void upv3_70ResetPhoneNumber(t_upv_PhoneNumber* number);
void upv3_71ResetSubAddress(t_upv_SubAddress* subaddress);
void upv3_72ResetBearer(t_upv_Bc* bearer);

// ---- subaddresses --------------------------------------------------------------------------------
// {length 1..21, type, AFI, data} to text (accepted for NSAP with AFI 0x50), else reset.
void upv3_26SubAdrToStr(const u8* ie, t_upv_SubAddress* subaddress);
// The inverse in a buffer of max_bytes (the text is cut to fit); the length byte or 0.
u8 upv3_27StrToSubAdr(const t_upv_SubAddress* subaddress, u8* ie, u8 max_bytes);
bool upv3_32CmpSubAddress(const t_upv_SubAddress* a, const t_upv_SubAddress* b);

// ---- comparison --------------------------------------------------------------------------------------
// The number of matching digits (0: no match). included 0xFF: the first number must be a
// prefix of the second. Otherwise the numbers are compared from their ends, allowing the
// visited country's floating leading digits to differ.
u8 upv3_30CmpPhoneNumber(const t_upv_PhoneNumber* a, const t_upv_PhoneNumber* b, u8 included);
// 0xFF until the first comparison fixes it from the visited country.
extern u8 v_upv_NbFloatingDigits;

// ---- PLMN codes ----------------------------------------------------------------------------------------
// MCC: a u16 whose nibbles are, from the top, digit 2, digit 1, 0xF, digit 3 (219 is
// 0x12F9). MNC: one byte (digit 2 high, digit 1 low) for two digits, or a u16 (that byte,
// then 0xF and digit 3) for three, told apart by that 0xF (MNC 005 is 0x00F5). 0xFFFF: none.
void upv3_50GetPlmnElements(u8 length, const u8* bytes, u16* mcc, u16* mnc);
void upv3_51SavePlmnElements(u16 mcc, u16 mnc, u8* length, u8* bytes);
// The home network of the IMSI kept in parameter block 0x0F53 (the IMSI as on the SIM).
bool upv3_52IsHomePlmn(u16 mcc, u16 mnc);
bool upv3_53IsHomePlmnWithImsi(const u8* imsi, u16 mcc, u16 mnc);
constexpr u16 UPV_IMSI_BLOCK = 0x0F53;

// ---- bearer capabilities --------------------------------------------------------------------------------
enum t_upv_BearerMission : u8 {
  UPV_BEARER_CREATE_R97 = 0,
  UPV_BEARER_CREATE_R99 = 1,
  UPV_BEARER_COMPARE_AND_ADJUST = 2,
};
// The information transfer capability (octet 3, low three bits); 0 when empty or null.
u8 upv3_60GetTransInfoElement(const t_upv_Bc* bearer);
u8 upv3_62GetBcListType(const t_upv_BcList* list);
// The user rate (octet 6a, low three bits); 0xFF when absent or 0.
u8 upv3_63GetUserRate(const t_upv_Bc* bearer);
// 1 when the bearer is of the Release 97 form (a bearer above 15 octets is cut first).
u8 upv3_65BearerIsR97(t_upv_Bc* bearer);
// Derives one form from the other, or (mission 2) makes the Release 99 bearer follow the
// Release 97 one; 1 when both were empty or (mission 2) they were coherent, else 0.
u8 upv3_64CompareAndCloneBearers(t_upv_Bc* r97, t_upv_Bc* r99, u8 mission);
