// The card's properties from its registers: the CSD decides the size, the clock, the
// time-outs and the sequences of the card; the CID names it. Both are also decoded into
// the FAT file system's records (GetCID, GetCSD).
//
// Register bits are numbered as the SD and MMC standards number them: bit 127 is the
// most significant bit of the first response word.
#include <cstring>

#include "drivers/fci.h"
#include "drivers/kid.h"
#include "hdlfc_internal.h"

namespace {

constexpr u32 kSdClockCap = 25000000;
constexpr u32 kMmcClockCap = 20000000;
constexpr u32 kWritePollTime = 400;
constexpr u32 kPowerRegisterBit2 = 1u << 2;

// Time values of TAAC and TRAN_SPEED, tenfold.
constexpr u32 kTimeValue10[16] = {0, 10, 12, 13, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 70, 80};
// Supply currents of the CSD's VDD fields, mA.
constexpr u32 kCurrentMin[8] = {1, 1, 5, 10, 25, 35, 60, 100};
constexpr u32 kCurrentMax[8] = {1, 5, 10, 25, 35, 45, 80, 200};

u32 bits(const u32* reg, u32 hi, u32 lo) {
  u32 v = 0;
  for (u32 bit = hi + 1; bit-- > lo;) v = (v << 1) | ((reg[3 - bit / 32] >> (bit % 32)) & 1u);
  return v;
}

u64 pow10(u32 n) {
  u64 v = 1;
  while (n-- > 0) v *= 10;
  return v;
}

u32 max_of(u32 a, u32 b) { return a > b ? a : b; }

// Size, block size and current, common to both kinds.
void common_fields(hdlfcCardProperty_t* p, bool high_capacity_layout) {
  const u32* csd = p->cCSD;
  const u32 read_bl = bits(csd, 83, 80);
  const u32 write_bl = bits(csd, 25, 22);
  p->BlockSize = 1u << (read_bl < write_bl ? read_bl : write_bl);
  p->SectorSize = HDLFC_SECTOR_SIZE;
  p->cCSDVersion = bits(csd, 127, 126);
  if (high_capacity_layout) {
    p->CardSize = (static_cast<u64>(bits(csd, 69, 48)) + 1) << 19;
  } else {
    p->CardSize = (static_cast<u64>(bits(csd, 73, 62)) + 1) * (1ull << (bits(csd, 49, 47) + 2)) * p->BlockSize;
  }
  p->NumberOfBlocks = static_cast<u32>(p->CardSize / HDLFC_SECTOR_SIZE);
  p->cCurrent = 0;
  if (p->cCSDVersion == 0) {
    p->cCurrent = max_of(max_of(kCurrentMin[bits(csd, 61, 59)], kCurrentMax[bits(csd, 58, 56)]),
                         max_of(kCurrentMin[bits(csd, 55, 53)], kCurrentMax[bits(csd, 52, 50)]));
  }
  p->cCmdClasses = bits(csd, 95, 84);
}

// The clock (capped, set in the interface) and the time-outs in clock cycles.
void clock_and_timeouts(hdlfcCardProperty_t* p, u32 cap) {
  const u32* csd = p->cCSD;
  const u32 speed = bits(csd, 103, 96);
  p->CSDClockSpeed = static_cast<u32>(kTimeValue10[(speed >> 3) & 0xF] * 10000ull * pow10(speed & 7));
  const u32 clock = p->CSDClockSpeed < cap && p->CSDClockSpeed != 0 ? p->CSDClockSpeed : cap;
  kid3_04Ioctl(FCI, 0, 7, clock);
  u32 now = 0;
  kid3_04Ioctl(FCI, 0, 8, reinterpret_cast<t_kidArg>(&now));
  p->ClockSpeed = now != 0xFFFFFFFF ? now : clock;
  const u32 taac = bits(csd, 119, 112);
  const u64 taac_cycles = kTimeValue10[(taac >> 3) & 0xF] * pow10(taac & 7) * p->ClockSpeed / 10000000000ull;
  p->ReadTimeout = static_cast<u32>(bits(csd, 111, 104) * 100 + taac_cycles);
  p->WriteTimeout = p->ReadTimeout << bits(csd, 28, 26);
  p->WritePollTime = kWritePollTime;
}

void decode_csd(const hdlfcCardProperty_t* p, bool high_capacity_layout) {
  const u32* csd = p->cCSD;
  t_csd_data& d = gstCSDDataFci;
  d.bCSDStructure = static_cast<u8>(bits(csd, 127, 126));
  d.bSpecVer = static_cast<u8>(bits(csd, 125, 122));
  d.bTAAC = static_cast<u8>(bits(csd, 119, 112));
  d.bNSAC = static_cast<u8>(bits(csd, 111, 104));
  d.bTranSpeed = static_cast<u8>(bits(csd, 103, 96));
  d.bCCC = static_cast<u16>(bits(csd, 95, 84));
  d.bReadBlockLength = static_cast<u8>(bits(csd, 83, 80));
  d.bDevSize = high_capacity_layout ? bits(csd, 69, 48) : bits(csd, 73, 62);
  d.bDevSizeMult = static_cast<u8>(bits(csd, 49, 47));
  d.bEraseGroupSize = static_cast<u8>(bits(csd, 46, 42));
  d.bEraseGroupMult = static_cast<u8>(bits(csd, 41, 37));
  d.bWPGroupSize = static_cast<u8>(bits(csd, 36, 32));
  d.fWPGroupEnable = static_cast<u8>(bits(csd, 31, 31));
  d.bR2WFactor = static_cast<u8>(bits(csd, 28, 26));
  d.bWriteBlockLength = static_cast<u8>(bits(csd, 25, 22));
  d.fPermWP = static_cast<u8>(bits(csd, 13, 13));
  d.fTempWP = static_cast<u8>(bits(csd, 12, 12));
  d.bCRC = static_cast<u8>(bits(csd, 7, 1));
}

// The interface after the CSD: clock settings, push-pull, and bit 2 of its power register
// (cleared for SD, set for MMC).
void interface_for(bool mmc) {
  kid3_04Ioctl(FCI, 0, 17, FCI_CLOCK_ENABLE | FCI_CLOCK_PWRSAVE);
  kid3_04Ioctl(FCI, 0, 15, 0);
  u32 power = 0;
  kid3_04Ioctl(FCI, 0, 11, reinterpret_cast<t_kidArg>(&power));
  kid3_04Ioctl(FCI, 0, 10, mmc ? power | kPowerRegisterBit2 : power & ~kPowerRegisterBit2);
}

}  // namespace

void updatePropertySD(hdlfcCardProperty_t* p) {
  const bool high_capacity_layout = bits(p->cCSD, 127, 126) >= 1;
  common_fields(p, high_capacity_layout);
  clock_and_timeouts(p, kSdClockCap);
  decode_csd(p, high_capacity_layout);
}

void updatePropertyMMC(hdlfcCardProperty_t* p) {
  common_fields(p, false);
  clock_and_timeouts(p, kMmcClockCap);
  p->cSpecification = bits(p->cCSD, 125, 122);
  decode_csd(p, false);
}

bool updateProperties(hdlfcCard_t* card, const u32* csd) {
  hdlfcCardProperty_t* p = card->cpProperty;
  std::memcpy(p->cCSD, csd, sizeof p->cCSD);
  p->BlockSize = HDLFC_SECTOR_SIZE;
  p->SectorSize = HDLFC_SECTOR_SIZE;
  p->BlockSizeField = 0x90;
  p->cCardType = card->cType;
  card->cpSBTWriteSequence = gvWOSWriteSequencer;
  card->cpSBTReadSequence = gvWOSReadSequencer;
  if (card->cType == hdlfcSD) {
    card->cpMBTWriteSequence = gvWOSSDWriteMultiSequencer;
    card->cpMBTReadSequence = gvWOSSDReadMultiSequencer;
    updatePropertySD(p);
  } else if (card->cType == hdlfcMMC) {
    card->cpMBTWriteSequence = gvWOSMMCWriteMultiSequencer;
    card->cpMBTReadSequence = gvWOSMMCReadMultiSequencer;
    updatePropertyMMC(p);
  } else {
    return false;
  }
  interface_for(card->cType == hdlfcMMC);
  return true;
}

void hdlfc_DecodeCID(hdlfcCardProperty_t* p, const u32* cid) {
  std::memcpy(p->cCID, cid, sizeof p->cCID);
  u8 b[16];
  for (u32 i = 0; i < 16; ++i) b[i] = static_cast<u8>(cid[i / 4] >> (24 - 8 * (i % 4)));
  t_cid_data& d = gstCIDDataFci;
  d.bManufactID = b[0];
  d.bOemID[0] = b[1];
  d.bOemID[1] = b[2];
  for (u32 i = 0; i < 5; ++i) d.chProductName[i] = static_cast<char>(b[3 + i]);
  d.chProductName[5] = '\0';
  d.bProductRev = b[8];
  for (u32 i = 0; i < 4; ++i) d.bProductSN[i] = b[9 + i];
  d.bManufactDate = b[14];
  d.bCRC7 = static_cast<u8>(b[15] >> 1);
  p->cManufacturerID = b[0];
  p->cOEM = (static_cast<u32>(b[1]) << 8) | b[2];
  std::memset(p->cProductName, 0, sizeof p->cProductName);
  for (u32 i = 0; i < 5; ++i) p->cProductName[i] = static_cast<char>(b[3 + i]);
  p->cProductName[5] = static_cast<char>(b[8]);
}
