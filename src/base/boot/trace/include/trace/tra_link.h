// The link between the trace process and its output device, as the trace sees it.
//
// The serial interface manager (MIS, process 19) opens a link of object type 4 (serial line)
// or 15 (USB) for the trace process and gives it, in the open confirm, the link driver's
// interface t_drv_IDriver: the one seam through which trace bytes reach the device. The
// trace process registers its callback object t_drv_ICbDriver with it and learns through
// TransmitComplete when a block has left. On the serial line the driver is the framed
// serial link SL3; tests may attach an in-memory pipe instead.
//
// The messages of that exchange (the link identifier, the driver interface in the open
// confirm, the command carried in a data indication) and the driver interface itself are
// MIS's: serial/mis.h.
#pragma once

#include "serial/mis.h"
