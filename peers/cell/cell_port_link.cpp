// The test cells in-process with the DSP model's radio port: the port's datagrams go
// straight to the cells, and theirs straight back, as the same bytes a socket would carry.
#include "cell/test_cell.h"
#include "radio/radio_port.h"

namespace {

void to_cells(void*, const u8* datagram, u32 len) { cell_net_uplink(datagram, len); }
void to_port(void*, const u8* datagram, u32 len) { radio_port_receive(datagram, len); }

constexpr RadioPortLink kLink = {to_cells, nullptr};

}  // namespace

void cell_net_open_on_radio_port() {
  cell_net_open({to_port, nullptr});
  radio_port_link(&kLink);
}
