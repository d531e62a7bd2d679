// Resource files of the user interface: pictures stored compressed in the resource image
// decoder's format, in plain files on the phone's volume ("/a/images/...") or packed as
// members of a container file. This module reads a file whole or one member of a
// container, tells the two apart, checks a picture's header for its kind, size, depth and
// frame count, and decodes it into a pixel buffer.
//
// Resource files can come from outside (the file manager, USB, downloads): every size and
// offset is checked against the file before it is used. A file that cannot be read, or
// whose numbers do not fit it, is traced with its path, reported non-fatal and gives a
// negative code; the caller draws nothing.
//
// Container format (docs/formats/resource-container.md): "CONC", 4 bytes not read, then
// per member i at 8 + 8 i its size and at 12 + 8 i its offset from the start of the file,
// both 32-bit little-endian.
#pragma once

#include "base/types.h"

// ---- headers and types --------------------------------------------------------------------------
enum elkresImgType : u8 {
  LKRES_IMG_TYPE_NONE = 0,    // not yet checked
  LKRES_IMG_TYPE_IFEGv0 = 1,  // the basic decoder
  LKRES_IMG_TYPE_IFEGv2 = 2,  // the second-generation decoder
  LKRES_IMG_TYPE_IFEGv3 = 3,  // the newest decoder
  LKRES_IMG_TYPE_WCODEC = 4,  // never produced here
};
constexpr u8 LKRES_IMG_SEQ_ANI = 0x10;  // high nibble of v_ImgCompType: more than one frame

struct Latest_DideverVDecoder_AniInfo;
struct tlkresCompHdr {
  u8 v_ImgCompType;  // elkresImgType | LKRES_IMG_SEQ_ANI
  int width, height;
  u8 bit_size;       // bytes per output pixel: 2, or 3 with an alpha byte
  u8 version;        // the storage code of the decoded frame: 6, or 8 with alpha
  int v_NumOfFrames, v_CurFrame;
  int v_AniFilePos;  // byte offset of the next animation frame in the compressed data
  Latest_DideverVDecoder_AniInfo* p_AniInfo;
};

enum eAppResFileType : u8 { LKRES_COMP_FILE_TYPE_DAT = 0, LKRES_COMP_FILE_TYPE_CONC = 1 };

// ---- result codes ------------------------------------------------------------------------------------
enum : int {
  LKRES_OK = 0,
  LKRES_ERR_CONC_NAME = -21,        // the virtual path names no member (or the container is missing)
  LKRES_ERR_CONC_SEEK_HEADER = -22, // the member's entry lies outside the file
  LKRES_ERR_CONC_READ_SIZE = -23,
  LKRES_ERR_CONC_TOO_BIG = -24,     // the member is larger than the buffer: nothing read
  LKRES_ERR_CONC_READ_OFFSET = -25,
  LKRES_ERR_CONC_SEEK_OFFSET = -26, // the member lies (partly) outside the file
  LKRES_ERR_CONC_READ = -27,
  LKRES_ERR_PATH = -31,
  LKRES_ERR_SIZE = -32,             // the file's size cannot be had
  LKRES_ERR_SMALL_BUFFER = -33,
  LKRES_ERR_READ = -34,
  LKRES_ERR_BAD_BUFFER = -36,
  LKRES_ERR_DECODE = -41,
  LKRES_ERR_HEADER = -42,
  LKRES_ERR_UNKNOWN_KIND = -43,
  LKRES_ERR_ARGUMENT = -46,
};
const char* lkres_ResultName(int v_Result);

// Non-fatal reports of files that cannot be used (their path is traced first).
constexpr u32 LKRES_ERR_REPORT_NO_INDEX = 0x86471e21;   // a member name without "$_"
constexpr u32 LKRES_ERR_REPORT_NO_CONTAINER = 0x86471e24;
constexpr u32 LKRES_ERR_REPORT_BAD_PATH = 0x86473c19;
constexpr u32 LKRES_ERR_REPORT_NO_TYPE = 0x86473c20;    // the first bytes cannot be read
constexpr u32 LKRES_ERR_REPORT_BAD_MEMBER = 0x86471e28; // a member's entry does not fit its container
constexpr u32 LKRES_ERR_REPORT_ZOZI_VERSION = 0x86474603;
constexpr u32 LKRES_ERR_REPORT_ZOZI_SIZE = 0x86474604;
constexpr u32 LKRES_ERR_REPORT_ZOZI_DECODE = 0x86474605;

// ---- shared buffers -----------------------------------------------------------------------------------
constexpr u32 LK_GRAPHIC_BUFFER_SIZE = 230400;  // 240 x 320 x 3
constexpr u32 LK_TFS_PATH_SIZE = 1024;
extern u8 ga_GraphicBuffer[LK_GRAPHIC_BUFFER_SIZE];   // file data
extern u8 ga_GraphicBuffer2[LK_GRAPHIC_BUFFER_SIZE];  // decoded pixels
extern char ga_TfsFullPath[LK_TFS_PATH_SIZE];         // the last path that could not be read
constexpr u16 LK_NB_FACTORY_FILES = 1695;

// ---- parsing (no file system: the container and name rules over any byte source) ------------------------
// A source of bytes of a known size: read_at answers the bytes read or -1.
struct t_lkresReader {
  void* p_Ctx;
  u32 v_Size;
  int (*read_at)(void* p_Ctx, u32 v_Offset, u8* p_Dst, u32 v_Len);
};
// Where member v_Index of a container lies, checked against the source's size and the
// buffer: LKRES_OK or -22..-27.
int lkres_ConcatLocate(const t_lkresReader* p_Reader, u32 v_Index, u32 v_BufferSize, u32* p_Offset, u32* p_Size);
// Splits a member's virtual path dir/base_$i$_rest.ext into the container dir/base.ext and
// i (at most 8 digits): LKRES_OK, LKRES_ERR_CONC_NAME, or LKRES_ERR_PATH when the
// container's path does not fit. *p_NoEnd is set when "_$" has no "$_" after it.
int lkres_SplitMemberPath(const char* p_Path, char* p_Container, u32 v_ContainerSize, u32* p_Index, bool* p_NoEnd);
// True when the name holds "_$" (a member of a container).
bool lkres_IsMemberPath(const char* p_Path);

// ---- files ---------------------------------------------------------------------------------------------
void lkres_InitFiles();
int lkres_ReadResFile(u16 v_FileIndex, const char* p_Filepath, u8* p_Buffer, u32 v_BufferSize, tlkresCompHdr* p_CompHdr);
eAppResFileType lkres_GetResFileType(const char* p_Filepath, const u8* p_Buffer);
int lkres_ConcatReadPartialFile(const char* p_Filepath, u8* p_Buffer, u32 v_BufferSize);
int lkres_ConcatReadWholeFile(const char* p_Filepath, u8* p_Buffer, u32 v_BufferSize);
u8* lkres_FileLoad(const char* p_ResPath);
void lkres_FileUnload(u8* p_Data);
int lkres_FileDump(const void* p_DumpData, int v_DumpSize, const char* p_Dir, const char* p_Filename);

// ---- headers and decoding --------------------------------------------------------------------------------
int lkres_ZOZIHdrChk(const u8* p_Buffer, int v_BufSize, tlkresCompHdr* p_CompHdr);
int lkres_ZOZIBodyDecode(const u8* p_Buffer, int v_BufSize, u8* p_OutputBuffer, int v_OutputBufSize, tlkresCompHdr* p_CompHdr);
int lkres_ZOZIDecode(const u8* p_Buffer, int v_BufSize, u8* p_OutputBuffer, int v_OutputBufSize, tlkresCompHdr* p_CompHdr);
int lk_zoziDecode(const u8* p_EncodedImgData, int v_EncodedSize, u8* p_ImageData);
void lkres_SeqAniPosGotoStart(tlkresCompHdr* p_CompHdr);
void lkres_SeqAniDestroy(tlkresCompHdr* p_CompHdr);

// The decoder's memory: blocks of the kernel's dynamic pool (null ignored on release).
void* Didever_Malloc(int size);
void Didever_Free(void* p);
void* Latest_Didever_Malloc(int size);
void Latest_Didever_Free(void* p);
void* Latest_Didever_Memcpy(void* dst, const void* src, int size);
void* Latest_Didever_Memset(void* dst, int value, int size);
