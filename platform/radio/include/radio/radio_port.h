// The radio port: the DSP model's antenna, as GSMTAP version 2 datagrams (UDP port 4729)
// exchanged with a network. Layer-2 blocks (23 octets), packet blocks and a full-rate
// traffic channel's speech frames (GSMTAP voice, the codec octet first) travel whole both
// ways, access bursts go up as RACH records, FCCH and SCH come down as burst records (an
// SCH with its four octets of synchronisation information); channel coding stays in the
// DSP model. The framing is in docs/formats/radio-gsmtap.md.
//
// Datagrams from the network reach the port through radio_port_receive (a scripted source
// in tests) or a host socket (radio_port_attach_socket, where a network runs); what the DSP sends comes out as datagrams
// kept in order (radio_port_uplink) and, when recording, in a pcap file with the downlink.
//
// A cell that sends no FCCH and no SCH and paces its own frames is taken with
// `derive_sync` and `follow_heard`: the port then hears FCCH and SCH on timeslot 0 of the
// cell's carrier at their places in the 51-frame multiframe, the SCH built from the frame
// number and the configured BSIC, and follows the frame numbers it hears.
#pragma once

#include <vector>

#include "base/types.h"

struct RadioPortConfig {
  u8 band = 1;               // DspBand of the cell's carrier
  u16 arfcn = 0;             // the cell's carrier
  u8 bsic = 0;               // the cell's BSIC, for derived SCH
  bool derive_sync = false;  // the cell sends no FCCH or SCH: derive them
  u32 first_fn = 0;          // the network's frame number during the model's frame 0
  bool follow_heard = false; // re-anchor the frame numbers on every downlink datagram
  bool lockstep = false;     // frame clock: the port closes each frame with a marker
};

// Connects the port to the DSP model's antenna (forgetting what it heard before).
void radio_port_open(const RadioPortConfig& config);
// Disconnects the antenna and closes the recording and the socket.
void radio_port_close();

// A datagram from the network. False when it is malformed (not GSMTAP version 2, a type
// or length the port does not carry, an uplink datagram): dropped and counted.
bool radio_port_receive(const u8* datagram, u32 len);
u32 radio_port_dropped();

// Every datagram the port sent to the network since it was opened.
const std::vector<std::vector<u8>>& radio_port_uplink();

// Records both directions in a pcap file (docs/formats/sim-apdu-pcap.md, sections 1 and
// 2), stamped with virtual time; false when the file cannot be created.
bool radio_port_record(const char* pcap_path);

// The network on a host socket (UDP): downlink datagrams are read where `listen_port` is
// bound on `listen_address` (joining the multicast `group` when one is given, and hearing
// that group only), uplink datagrams are sent to `send_address`:`send_port`. Against
// osmo-bts-virtual: listen on 4729 in the group 239.193.23.1, send to 239.193.23.2:4729.
// The machine reads the socket while the core idles in real-time mode;
// radio_port_poll_socket reads what waits now. False when the socket cannot be set up.
struct RadioPortSocket {
  const char* listen_address = "0.0.0.0";
  u16 listen_port = 4729;          // 0: any free port (radio_port_socket_port tells it)
  const char* group = nullptr;
  const char* send_address = "127.0.0.1";
  u16 send_port = 4729;
};
bool radio_port_attach_socket(const RadioPortSocket& socket);
u16 radio_port_socket_port();
void radio_port_poll_socket();

// The frame clock in lockstep: before the DSP hears a frame, the port sends the network a
// frame marker (a burst record of type none, with the uplink flag) for it and for every
// frame since the last one marked; the network answers with what it sends in that frame
// and closes it with its own marker. An in-process network answers before the marker's
// call returns, so the frame is complete when the DSP hears it; with a network on the
// socket the port waits for its closing marker (a network that leaves a frame unclosed for
// half a second is not waited for again until it sends something).
//
// An in-process network: every datagram the port sends (uplink blocks, access bursts,
// frame markers) goes to `uplink`, which may call radio_port_receive at once. Null
// detaches it.
struct RadioPortLink {
  void (*uplink)(void* context, const u8* datagram, u32 len);
  void* context;
};
void radio_port_link(const RadioPortLink* link);
// The last frame the network closed with its marker.
u32 radio_port_network_closed_frame();

// The four octets of synchronisation information for a BSIC and a frame number.
void radio_port_sch_info(u8 bsic, u32 fn, u8 out[4]);
