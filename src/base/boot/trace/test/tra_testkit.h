// Test kit of the trace, error-handler and kernel-library tests: a small image on the
// virtual machine with the trace process in its task, doubles of the processes around it,
// and the trace device as an in-memory pipe.
//
// What it puts together (each test boots anew, see kernel_testkit):
// * the image's start-up before the kernel (startup_kit.h): every library's data at its
//   power-on values, the chip's units, the interrupt table and its dispatcher; the kit's
//   interrupt work comes on the test interrupt source through that table;
// * the kernel with the handset's pools; the kernel's misuse handler is the start-up
//   code's din4_1RtkException, as in the image; trace points 1 and 2 are the trace's;
// * task 17 running the trace's initialiser and the kernel's process loop over TD_SC (66)
//   and the plain-function process 71; task 8 hosting a double of MIS (19); task 5 a
//   double of the environment process (9); a few spare tasks for the tests' own code;
// * the trace device: MIS's double answers the trace's link request with a link whose
//   driver writes into the pipe (phone to PC) and confirms each block after its time on a
//   115,200-baud line; records that MIS is asked to send go into the pipe framed as the
//   serial link frames them; the PC tool's frames written into the pipe arrive at TD_SC as
//   MIS data indications. The fatal-error handler's polled output goes into the same pipe.
// * once started (ktk_StartFrames), the TDMA frame interrupt as the image runs it: the
//   start-up's frame treatment with layer 1's frame routine, the kernel tick, the system
//   time and the sleep timers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/types.h"
#include "kernel/rtk.h"
#include "platform/machine.h"
#include "platform/vtime.h"

constexpr u8 KTK_LINK_ID = 7;           // the link identifier MIS's double gives the trace
constexpr t_ProcessName KTK_ENV = 9;

struct KtkOptions {
  bool mis_answers_open = true;  // MIS's double confirms the trace's link request
  u16 max_send_length = 1024;    // the link driver's maximum block
  u8 tx_status = 0;              // TX_OK, or an error the driver reports for every block
  std::vector<std::pair<u8, void (*)()>> spare_tasks;  // {task number, entry}, priorities 100+
};

// Boots the image and runs the machine until everything idles.
void ktk_Boot(const KtkOptions& options = KtkOptions{});
MachineStop ktk_Run(u64 span_ns = VTIME_NS_PER_S);

// Runs fn in interrupt mode at the core's next safe point (from the host: at the next run).
void ktk_InIrq(std::function<void()> fn);
// Sends a header-only (or longer, `size`) message from a process to a process, from
// interrupt context; `fill` may write the body.
void ktk_Send(t_ProcessIdentity from, t_ProcessIdentity to, t_OperationType op, u32 size = 8,
              std::function<void(u8* msg)> fill = nullptr);
// Starts the TDMA frame interrupt.
void ktk_StartFrames();

// ---- the pipe ---------------------------------------------------------------------------------------
extern std::vector<u8> g_ktk_pipe;  // every byte the phone sent on the trace device
// A frame around a payload: 0xAA, 0xC2, length, payload, checksum.
std::vector<u8> ktk_Frame(const std::vector<u8>& payload);
// Bytes the PC tool writes into the pipe towards the phone.
void ktk_PcWrite(const std::vector<u8>& bytes);
// Frames a record as the PC tool sends it and writes it into the pipe.
void ktk_PcSend(const std::vector<u8>& record);
// A PC command record: header (length, transmitter 0, receiver 66, operation) then fields.
std::vector<u8> ktk_Command(u16 operation, const std::vector<u8>& fields = {});

struct KtkFrame {
  std::vector<u8> payload;  // between the length and the checksum
  bool checksum_ok;
  u16 operation() const;    // of the record in the payload
};
// Splits bytes into frames (0xAA, 0xC2, length, payload, checksum); stray bytes between
// frames are skipped and counted in *skipped.
std::vector<KtkFrame> ktk_Frames(const std::vector<u8>& bytes, u32* skipped = nullptr);

// ---- what the doubles saw -----------------------------------------------------------------------------
struct KtkMessage {
  t_ProcessIdentity from;
  t_ProcessIdentity to;
  t_OperationType op;
  std::vector<u8> bytes;  // the whole message, header included
};
extern std::vector<KtkMessage> g_ktk_mis_log;   // messages to MIS other than link traffic
extern std::vector<KtkMessage> g_ktk_env_log;   // messages to the environment process
extern std::vector<std::string> g_ktk_notes;    // what the tests' own code noted
extern u32 g_ktk_open_requests;                 // link requests MIS received
extern u8 g_ktk_open_object_type;               // object type of the last one

// Initialises the trace as the environment process does at power-on (presence, type).
void ktk_InitTrace(u8 presence = 2, u8 type = 'a');
// Boots, initialises the trace with a PC tool on the serial line and answers its
// handshake; the pipe is empty afterwards.
void ktk_BringUp(const KtkOptions& options = KtkOptions{});
// The PC tool sends a command record and the machine runs until idle.
void ktk_Pc(u16 operation, const std::vector<u8>& fields = {});
