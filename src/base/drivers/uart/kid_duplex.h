// Shared by the UART and SPI drivers of this library; not a public interface.
//
// Both drivers serve an instance through a pair of service elements, [0] receive and
// [1] transmit, routed the same way: the same binding, routing callbacks, aborts, release
// of the line, clock bracket and DMA preparation of a queued chain. What differs between
// instances (elements, register base, interrupt source, clock bit, standard DMA
// configurations) comes in a DuplexPort; what differs between the drivers (their
// registers) stays in the drivers.
#pragma once

#include "drivers/kid.h"

constexpr u32 DUPLEX_RX = 0;
constexpr u32 DUPLEX_TX = 1;

// One instance as the shared pieces see it.
struct DuplexPort {
  t_kidIOServTblElm* elements;  // [DUPLEX_RX], [DUPLEX_TX]
  t_kidDevInst inst;
  u32 base;       // register base
  u8 iid;         // interrupt source
  u8 clock_bit;   // clock-gating bit
  u8 dma_cfg[2];  // standard DMA configurations, [DUPLEX_RX], [DUPLEX_TX]
};

// The port of an instance row (t_ThisUART, t_ThisSPI: the same fields) and its elements.
template <typename Row>
DuplexPort duplex_port(const Row& row, t_kidIOServTblElm (&elements)[2], t_kidDevInst inst) {
  return DuplexPort{elements, inst, row.ptThisInstance, row.ucIID, row.ucCGUEnableBit,
                    {row.ucDmaStdCfgRX, row.ucDmaStdCfgTX}};
}

// Register access bracket of the clock gating protocol.
void duplex_clock_in(u8 clock_bit);
void duplex_clock_out(u8 clock_bit);

// Clears both elements and binds them to the instance and its clock bit.
void duplex_bind(const DuplexPort& port);

// Gives both elements the routing's error and progress callbacks.
void duplex_set_routing(const DuplexPort& port, const t_kidSetRoutingServ* routing);

// Registers the routing's interrupt routine at its priority and enables the source.
void duplex_enable_routine(const DuplexPort& port, const t_kidSetRoutingServ* routing);

// Aborts the element's request (its DMA transfer first); nothing without one.
void duplex_abort(t_kidIOServTblElm* element);
void duplex_abort_both(const DuplexPort& port);

// Releases the line: the interrupt source disabled and its routine deregistered, both
// elements aborted, both standard DMA configurations shut down, the elements bound
// afresh. The caller masks the device's own interrupts first.
void duplex_release(const DuplexPort& port);

// Suspends (or resumes) the element named by `which` (0 receive, 1 transmit).
t_kidIoctlResult duplex_suspend_or_resume(const DuplexPort& port, bool suspend, t_kidArg which);

// Queues a chain on the element of `dir`: its DMA blocks get the standard configuration
// (where they name none) and the direction, then the routing core accepts the chain.
t_kidError duplex_queue(const DuplexPort& port, t_kidIORB* first, u32 dir);

// Stop progress of interrupt and DMA modes: with the receive element idle the receive
// timer stops (stop_timer), with both idle the device is no longer busy.
void duplex_progress_stop(const DuplexPort& port, void (*stop_timer)(t_kidDevInst inst));

// Receive time-out of a DMA block: its channel stops, the block takes the remaining count
// and ends with `status`. Nothing without an active receive block.
void duplex_end_dma_receive(const DuplexPort& port, t_kidError status);

// End of a transmit by DMA whose channel raises no terminal count (the device reports the
// end of the transfer): the active transmit block is finished. Nothing without an active
// DMA transmit block.
void duplex_end_dma_transmit(const DuplexPort& port);
