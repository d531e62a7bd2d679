// Inside the Java socket service: the answers to the Java task and the context changes
// that only this task makes (each one indivisible step, as the shared helpers are).
#pragma once

#include "aio/aio.h"

// Sends MAPI_KVM_ASYNC_IO_CNF with `fields` (a request's, with result and status set).
void aio1_1SendCnf(const ASYNC_NetworkType_t& fields);
// Sets the result and the status where the command's form keeps them.
void aio1_2SetResult(ASYNC_NetworkType_t& fields, s32 result);
void aio1_3SetStatus(ASYNC_NetworkType_t& fields, u8 status);
// An answer to the operation a context waits for.
void aio1_4AnswerContext(u8 index, u8 command, s32 result, u8 status);
// The request handler (MAPI_KVM_ASYNC_IO_REQ) and the network close (MAPI_ASYNC_SYSTEM_REQ).
void aio1_0Request(ASYNC_NetworkType_t* request);
void aio1_10NetworkClose();

// A context takes the request's header, command and port.
void aio3_13TakeCommand(u8 index, const t_MsgHeader& header, u8 command, u16 port);
// One more data notification; takes one back (false when none was counted).
void aio3_14CountReadInd(u8 index);
bool aio3_15TakeReadInd(u8 index);
void aio3_16SetDnrRequest(u8 index, u8 request, u8* host_copy);

const char* aio_CommandName(u8 command);
