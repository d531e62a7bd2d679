// The memory-card handler HDLFC (process 105, its own task 44, entry HDLFCTask): block
// access to the SD/MMC card in the slot.
//
// Clients open a session, read and write runs of 512-byte sectors synchronously or with a
// completion callback, ask for the card's properties and subscribe to insertion and
// removal. Every request travels as a message to the card task, which runs it as a
// command sequence on the flash-card interface (hdlfc2_seq.cpp) and reports its end
// through a terminator: the result written for a caller blocked on semaphore 343, or a
// callback run in the card task. One card device (device 0) with one session (0x00).
//
// Clients: the FAT file system of the card (sectors), the volume manager (card changes).
//
// The machine: hdlfc_sm_idle until the first detection; hdlfc_sm_detecting while the
// initialisation sequence runs; hdlfc_sm_idlewithcard after any sequence ends (also after
// a failed one); hdlfc_sm_transfering while a read or write runs. Messages that arrive
// while a sequence runs wait in the task's save queue. Bit 16 of the sleep-veto word is set
// while a sequence runs (and while a write's 28-tick grace period lasts).
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr t_ProcessName HDLFC_PROCESS = 105;
constexpr t_Mailbox_id HDLFC_TASK = 44;
constexpr t_SemaphoreId HDLFC_SEM_CLIENTS = 342;  // serialises the client calls
constexpr t_SemaphoreId HDLFC_SEM_DONE = 343;     // a synchronous request has ended
constexpr u32 HDLFC_SLEEP_BIT = 1u << 16;         // of v_dpw_SleepBitField: a sequence runs
constexpr u32 HDLFC_SECTOR_SIZE = 512;
constexpr u32 HDLFC_MAX_CHUNK = 64;               // sectors per multi-block command
constexpr u32 HDLFC_NB_SUBSCRIBERS = 20;

enum t_hdlfc_Operation : t_OperationType {
  HDLFC_INIT_REQ = 0x6903,
  HDLFC_OPEN_REQ = 0x690B,
  HDLFC_READ_REQ = 0x6913,
  HDLFC_WRITE_REQ = 0x691B,
  HDLFC_IOCTL_REQ = 0x6923,
  HDLFC_CLOSE_REQ = 0x692B,
  HDLFC_REGISTER_REQ = 0x6933,
  HDLFC_IOCTL_DBG_REQ = 0x6943,
};
// The name of a card-handler operation ("HDLFC_READ_REQ"), or "?".
const char* hdlfc_OperationName(t_OperationType operation);

// Results (hdlfc_error_code_t).
enum hdlfc_error_code_t : s32 {
  hdlfcECOK = 0,
  hdlfcECINVPARAM = -1,
  hdlfcECNOCARD = -2,
  hdlfcECHW = -3,
  hdlfcECPRMLIM = -4,
  hdlfcENOAVAIL = -5,     // the session is already open
  hdlfcENODEVICE = -6,    // a device other than 0
  hdlfcECINVMINOR = -7,   // a session (minor) other than 0; or open before the handler runs
  hdlfcEINVSESSION = -8,  // not the open session
  hdlfcEINVREQ = -9,      // an unknown control code
  hdlfcETOMANY = -10,     // every subscriber slot is taken
  hdlfcENOINIT = -11,
  hdlfcEINVCARD = -12,    // a card without blocks
  hdlfcECARDCHANGED = -13,
};

// Control codes.
constexpr s32 HDLFC_IOCTL_GET_NUMSECTORS = 10;    // u32: the card's 512-byte blocks
constexpr s32 HDLFC_IOCTL_GET_PROPERTY = 11;      // the whole hdlfcCardProperty_t
constexpr s32 HDLFC_IOCTL_SET_FCI_CLOCKSPEED = 111;  // debug control: the FCI clock in Hz

typedef void (*t_HDLFCCallback)(void* context, s32 result);
typedef void (*t_HDLFCNotify)(void* context, s32 inserted);

enum hdlfc_CardType_t : u8 {
  hdlfcNoCard = 0,
  hdlfcDefectCard = 1,
  hdlfcMMC = 2,
  hdlfcSD = 3,
  hdlfcHDD = 4,
};

enum hdlfc_CardStates_t : u8 {
  hdlfc_cs_idle = 0, hdlfc_cs_ready = 1, hdlfc_cs_ident = 2, hdlfc_cs_stby = 3, hdlfc_cs_tran = 4,
  hdlfc_cs_data = 5, hdlfc_cs_rcv = 6, hdlfc_cs_prg = 7, hdlfc_cs_dis = 8,
};

enum hdlfc_CapacityMode_t : u8 { hdlfcLowCap = 0, hdlfcHighCap = 1 };     // cHSCMode
enum hdlfc_SpeedMode_t : u8 { hdlfcNormalSpeed = 0, hdlfcHighSpeed = 1 };  // cHSMode

// Counters of the interface's error statuses.
struct hdlfc_error_stat_t {
  u32 tx_underrun, rx_overrun, data_crc_error, cmd_timeout, cmd_crc_error, data_timeout, startbiterr;
};

// The card's properties, derived from its registers when it is initialised.
struct hdlfcCardProperty_t {
  u8 cState;             // hdlfc_CardStates_t of the last status
  u32 NumberOfBlocks;    // 512-byte sectors
  u32 cBuswidth;
  u32 BlockSize;
  u16 BlockSizeField;    // data-control byte of a 512-byte transfer
  u32 SectorSize;
  u64 CardSize;          // bytes
  u32 CSDClockSpeed;     // Hz, from the CSD
  u32 ClockSpeed;        // Hz in use
  u32 ReadTimeout;       // clock cycles
  u32 WriteTimeout;
  u32 wpSwitch;
  u32 cCID[4];           // CID, most significant word first
  u32 cCSD[4];
  u32 cOCR;
  u32 cROCR;             // OCR the card returned
  u32 WritePollTime;     // hardware-timer ticks between status polls of a busy card
  u32 cManufacturerID;
  u32 cOEM;
  u32 cCSDVersion;
  u32 cSpecification;
  s32 cCardPresent;
  u32 cSFS[16];          // SD switch-function status
  u32 cCurrent;          // largest supply current, mA
  u32 cExtCSD[128];      // MMC extended CSD
  u8 cCardType;          // hdlfc_CardType_t
  u8 cDevice;
  u32 cCmdClasses;       // bit n: command class n
  char cProductName[8];
  u8 cTP[4];             // bus-test pattern
  u8 cSCA[8];            // SD configuration register
  u8 cHSCMode;           // 1: high capacity, block addressing
  u8 cHSMode;            // 1: high speed
  hdlfc_error_stat_t cHWerr;
};

// The card registers in the FAT file system's layout.
struct t_cid_data {
  u8 bCRC7;
  u8 bManufactDate;
  u8 bProductSN[4];
  u8 bProductRev;
  char chProductName[6];
  u8 bOemID[2];
  u8 bManufactID;
};
struct t_csd_data {
  u8 bCSDStructure;
  u8 bSpecVer;
  u8 bTAAC;
  u8 bNSAC;
  u8 bTranSpeed;
  u16 bCCC;
  u8 bReadBlockLength;
  u32 bDevSize;          // 12-bit C_SIZE, or 22-bit for a CSD of structure 1 and above
  u8 bDevSizeMult;
  u8 bEraseGroupSize;
  u8 bEraseGroupMult;
  u8 bWPGroupSize;
  u8 fWPGroupEnable;
  u8 bR2WFactor;
  u8 bWriteBlockLength;
  u8 fPermWP;
  u8 fTempWP;
  u8 bCRC;
};

// ---- client calls (any task; serialised by semaphore 342) ---------------------------------------
// Starts the handler (the card-detect line, the hardware timer) once; later calls return at
// once. 0.
s32 hdlfc_init();
// The session (0), or a negative result; -7 without sending anything before the handler
// runs. Sets bit 16 of the sleep-veto word on success, clears it on failure.
s32 hdlfc_open(u32 device);
s32 hdlfc_close(s32 session);
// Synchronous: 0 or a negative result.
s32 hdlfc_read(s32 session, u8* buffer, u32 start, u32 count);
s32 hdlfc_write(s32 session, const u8* buffer, u32 start, u32 count);
// Asynchronous: -1 without sending anything when callback is null, else 0 at once; the
// callback (context, result) runs in the card task when the transfer ends.
s32 hdlfc_readas(s32 session, u8* buffer, u32 start, u32 count, t_HDLFCCallback callback, void* context);
s32 hdlfc_writeas(s32 session, const u8* buffer, u32 start, u32 count, t_HDLFCCallback callback, void* context);
s32 hdlfc_ioctl(s32 session, s32 ioctl, void* buffer);
s32 hdlfc_ioctl_dbg(s32 ioctl, u32 control);
// Subscribes callback (context, inserted): 0, or -10 when every slot is taken. Once the
// handler runs, a new subscriber is called at once: 1 for a working card, else 0.
s32 hdlfc_register(t_HDLFCNotify callback, void* context);

// The current card's CID and CSD in the file system's layout.
const t_cid_data* GetCID();
const t_csd_data* GetCSD();

// ---- the task --------------------------------------------------------------------------------------------
void HDLFCTask();
extern const t_ProcessNames s_NAMES_HDLFC;
