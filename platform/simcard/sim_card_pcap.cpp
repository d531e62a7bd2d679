// The card's command record as a pcap file of GSMTAP SIM frames (test equipment): one
// frame per answered command, carried in UDP to port 4729 in IPv4 (pcap link type 228),
// stamped with virtual time. The layout is in docs/formats/sim-apdu-pcap.md.
#include <vector>

#include "gsmtap/gsmtap.h"
#include "gsmtap/gsmtap_pcap.h"
#include "sim_card_internal.h"

namespace {
GsmtapPcap g_pcap;
}  // namespace

bool simcard_pcap_open(const char* path) { return gsmtap_pcap_open(&g_pcap, path); }

void simcard_pcap_close() { gsmtap_pcap_close(&g_pcap); }

void simcard_pcap_write(const SimCardApdu& a, u64 time_ns) {
  if (!gsmtap_pcap_is_open(&g_pcap)) return;
  std::vector<u8> apdu(a.header, a.header + 5);
  apdu.insert(apdu.end(), a.data_in.begin(), a.data_in.end());
  apdu.insert(apdu.end(), a.data_out.begin(), a.data_out.end());
  apdu.push_back(a.sw1);
  apdu.push_back(a.sw2);
  GsmtapHeader h{};
  h.type = GSMTAP_TYPE_SIM;
  std::vector<u8> datagram(GSMTAP_HEADER_BYTES + apdu.size());
  const u32 n = gsmtap_encode(h, apdu.data(), static_cast<u32>(apdu.size()), datagram.data(),
                              static_cast<u32>(datagram.size()));
  gsmtap_pcap_write(&g_pcap, time_ns, datagram.data(), n);
}
