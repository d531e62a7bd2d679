// The message composer: the body of an SMS, MMS or e-mail being written, as an item list
// (text runs, recipients, media references and page breaks) that is laid out in lines and
// cut into pages. The applications and the composer box drive it through one command
// call (UC_PROCESSCOMMAND) and one pointer query (UC_GETPTRMESSAGE); the size rules of a
// message (7-bit or UCS-2 text, the concatenation headers, the EMS limit) live in one place
// (uc0_Measure) that every size answer uses.
//
// Work that belongs to later subsystems (building and playing EMS, the MMS application's
// checks, the e-mail address check) goes through hooks those subsystems install at their
// start; until then each answers its failure value, never success.
//
// The composer lives in the user-interface process and keeps its records in fixed pools:
// UC_MAX_EDITORS editors, UC_MAX_ITEMS items, UC_MAX_LINES lines.
#pragma once

#include "base/types.h"

typedef u8 UCBOOL;
constexpr UCBOOL UC_FALSE = 0;
constexpr UCBOOL UC_TRUE = 1;
constexpr UCBOOL UC_FAIL = 2;  // the command could not tell (sizes) or the content does not fit
constexpr u8 COMPOSER_ERROR_LINE_OVERFLOW = 3;

enum UC_COMMAND : u8 {
  UC_CMD_SET_CURRENT_EDITOR = 1,  // (t_UcEditor*)
  // (own) numbers of this header's choosing, in free places, until the callers fix them:
  UC_CMD_CREATE_EDITOR = 2,   // (int kind: UC_EDITOR_...) makes it current; UC_GETPTRMESSAGE(1) gives it
  UC_CMD_DESTROY_EDITOR = 3,  // (t_UcEditor*)
  UC_CMD_GET_REMAIN_SIZE = 6,     // (u16* pages, s16* remaining characters) -> UC_TRUE or UC_FAIL
  UC_CMD_GET_PACKED_SIZE = 7,     // (u16* messages): the number of TPDUs -> UC_TRUE or UC_FAIL
  UC_CMD_INSERT_ITEM = 9,         // (int kind, const void* data) at the cursor
  UC_CMD_SET_EDITOR_AREA = 21,    // (int x, int y, int width, int height)
  UC_CMD_DISPLAY_EDITOR = 24,     // lays the lines out
  UC_CMD_CHECK_EDIT_MODE = 35,    // UC_FALSE when the composer is not editing
  UC_CMD_GET_TEXT_STYLE = 42,     // (t_UcTextStyle* out)
  UC_CMD_INSERT_RECIPIENT = 48,   // (int kind, const T_RECIPIENT*)
  UC_CMD_GET_MMS_RECIPIENT = 50,  // (T_RECIPIENT* out): the current item's recipient
  UC_CMD_PLAY_EMS = 57,           // through the EMS hook
  UC_CMD_BUILD_SMS_PACKETS = 58,  // (u8* buffer, int size) through the EMS hook
  UC_CMD_GET_PAGE_INPUTTEXT = 64,   // (ucs* buffer, int length in characters): the cursor's page text
  UC_CMD_REMOVE_CURRENT_ITEM = 69,
  UC_CMD_MAKE_LINE_SCOPE = 71,      // (int base height, int extra height) -> COMPOSER_ERROR_LINE_OVERFLOW
  UC_CMD_CHECK_EMPTY_DATA = 73,     // (t_UcEditor*) -> 1 when empty
  UC_CMD_SET_EDITOR_WIDTH = 74,     // (int width)
  UC_CMD_GET_TOTAL_HEIGHT = 75,     // (u16* out)
  UC_CMD_GET_EMAIL_RECIPIENT = 95,  // (T_RECIPIENT* out): the current item's e-mail recipient
};

enum UC_GETPTRCOMMAND : u8 {
  UC_GET_CURRENT_ITEM = 0,         // t_UcItem*
  UC_GET_CURRENT_EDITOR = 1,       // t_UcEditor*
  UC_GET_EDITOR_CURRENT_LINE = 2,  // t_Node* of the line list
  UC_GET_EDITOR_FIRST_LINE = 3,
  UC_GET_EDITOR_LAST_LINE = 4,
  UC_GET_ITEM_LIST = 5,     // t_NodeList*
  UC_GET_CURRENT_NODE = 6,  // t_Node* of the item list
};

// Item kinds. Text, picture, video and sound are the composer's; the others (own) are
// numbers of this header's choosing.
constexpr u8 UC_ITEM_PAGE = 2;  // (own) a page break
constexpr u8 UC_ITEM_TEXT = 3;
constexpr u8 UC_ITEM_PICTURE = 15;
constexpr u8 UC_ITEM_VIDEO = 16;
constexpr u8 UC_ITEM_SOUND = 17;
constexpr u8 UC_ITEM_ATTACHMENT = 18;     // (own) a file
constexpr u8 UC_ITEM_RECIPIENT_TO = 40;   // (own)
constexpr u8 UC_ITEM_RECIPIENT_CC = 41;   // (own)
constexpr u8 UC_ITEM_RECIPIENT_BCC = 42;  // (own)

// Editor kinds.
constexpr u8 UC_EDITOR_ADDRESS = 0;
constexpr u8 UC_EDITOR_BODY = 1;
constexpr u8 UC_EDITOR_ATTACHMENT = 2;

// Message kinds of the composer (own numbers).
constexpr u8 UC_MSG_SMS = 0;
constexpr u8 UC_MSG_MMS = 1;
constexpr u8 UC_MSG_EMAIL = 2;
constexpr u8 UC_MSG_POSTCARD = 3;
constexpr u8 UC_MSG_PRINT = 4;

// Character support: the cheapest coding the text allows, or UCS-2 whatever it holds.
constexpr u8 UC_CHAR_AUTO = 0;
constexpr u8 UC_CHAR_UCS2 = 1;

constexpr u8 UC_SINGLE_LINE = 1;
constexpr u8 UC_MULTI_LINE = 0;

// The size rules of a text message.
constexpr u16 UC_SMS_SEPTETS = 160, UC_SMS_SEPTETS_CONCAT = 153;
constexpr u16 UC_SMS_UCS2 = 70, UC_SMS_UCS2_CONCAT = 67;
constexpr u16 UC_EMS_MAX_PAGES = 10;  // the longest concatenated message the composer builds
constexpr u16 UC_MMS_MAX_PAGES = 15;
constexpr s16 UC_EMAIL_TEXT_MAX = 1000;

constexpr u32 UC_MAX_EDITORS = 4;
constexpr u32 UC_MAX_ITEMS = 48;
constexpr u32 UC_MAX_LINES = 256;
constexpr u32 UC_ITEM_TEXT_MAX = 1600;  // characters of one text run

struct t_Node {
  t_Node* p_Prev;
  t_Node* p_Next;
  void* p_Data;  // t_UcItem* in an item list, t_UcLine* in a line list; null in the ends
};
// A list between two end nodes: the first entry is p_Head->p_Next, the list's end node
// p_Tail follows the last.
struct t_NodeList {
  t_Node* p_Head;
  t_Node* p_Tail;
  u16 v_Count;
};
// A position: an item node and a character offset in it (0 for items without text).
struct t_ItemPos {
  t_Node* p_Node;
  u16 v_Offset;
};

struct t_UcTextStyle {
  u8 v_FontSize;  // 0 small, 1 medium, 2 large
  u8 v_FontStyle;
  u16 v_Color;
  bool operator==(const t_UcTextStyle&) const = default;
};

struct T_RECIPIENT {
  ucs a_DisplayStr[55];
  ucs a_PhoneNum[51];
  ucs a_Name[51];
  t_UcTextStyle s_TextStyle;
  u8 v_Completed;
  u8 v_IsEmailAddr;
  u8 v_Incorrect;
};

// What UC_CMD_INSERT_ITEM takes for a media item or an attachment.
struct t_UcMedia {
  u32 v_Reference;  // the owner's handle of the object
  u32 v_Size;       // bytes
};

struct t_UcItem {
  u8 v_Kind;
  u8 v_InUse;
  u16 v_Length;  // characters of a text run
  t_UcMedia s_Media;
  t_UcTextStyle s_TextStyle;
  T_RECIPIENT s_Recipient;
  ucs a_Text[UC_ITEM_TEXT_MAX];
};

struct t_UcLine {
  t_ItemPos s_First;  // where the line starts
  u16 v_Width;
  u16 v_Height;
  u8 v_InUse;
};

struct t_UcDisplayAttr {
  u8 v_LineType;  // UC_SINGLE_LINE or UC_MULTI_LINE
  s16 v_X, v_Y;
  u16 v_Width, v_Height;
};

struct t_UcEditor {
  u8 v_InUse;
  u8 v_Kind;         // UC_EDITOR_...
  u8 v_CharSupport;  // UC_CHAR_...
  t_NodeList s_ItemList;
  t_NodeList s_LineList;
  t_Node* p_CurrentNode;  // the item node of the cursor
  t_Node* p_CurrentLine;  // the line node of the cursor
  t_ItemPos s_Cursor;
  t_UcDisplayAttr s_DisplayAttr;
  t_UcTextStyle s_TextStyle;
  u16 v_BGColor;  // 0xFFFF when no background colour is set
};

// The composer's form fields, in their order on the form (To and the message are always
// there, the others once added).
enum t_MessagesUcField : u8 {
  UC_FIELD_TO = 0,
  UC_FIELD_CC,
  UC_FIELD_BCC,
  UC_FIELD_SUBJECT,
  UC_FIELD_MESSAGE,
  UC_FIELD_ATTACHMENT,
  UC_FIELD_EMAIL_ATTACHMENT,
  UC_NB_FIELDS
};

struct t_MessageComposer {
  u8 v_State;     // 2: the composer shows its own background colour
  u8 v_EditMode;  // 1 while a field is being edited
  u8 v_MessageType;  // UC_MSG_...
  u16 v_BGColor;
  u8 a_FieldAdded[UC_NB_FIELDS];
  t_UcEditor* p_MessageEditor;     // the body
  t_UcEditor* p_AttachmentEditor;  // when an attachment field is added
};

extern t_MessageComposer gs_MessageComposer;
extern t_UcEditor* gp_Editor;  // the current editor
extern u16 gv_UcLastLineIndex;  // the index of the current editor's last line

u8 UC_PROCESSCOMMAND(UC_COMMAND command, u8 count, ...);
void* UC_GETPTRMESSAGE(UC_GETPTRCOMMAND what);

// The composer and its pools to their start (every editor gone).
void uc0_0Init();

// ---- sizes -----------------------------------------------------------------------------------------
struct t_UcSize {
  u8 v_Ucs2;          // 1 when the text needs (or the editor forces) UCS-2
  u16 v_Units;        // septets (7-bit) or characters (UCS-2) of the text
  u16 v_Pages;        // messages the text takes (at least 1)
  s16 v_Remaining;    // units left in the last message
};
// The size rules: the text of `list` plus the optional `extra` item to insert, with the
// character support given. A message of one part takes 160 septets or 70 characters;
// longer ones 153 or 67 per part (the concatenation header takes the rest), an extension
// character never split over two parts. UC_FAIL when more than UC_EMS_MAX_PAGES parts.
UCBOOL uc0_Measure(const t_NodeList* list, const t_UcItem* extra, u8 char_support, t_UcSize* out);
UCBOOL uc0_104GetRemainSizeForEMS(const t_NodeList* list, u16* pages, s16* size, u8 char_support,
                                  const t_UcItem* extra);

// ---- lines -----------------------------------------------------------------------------------------
// The first position after `line`: the next line's first position, or the item list's end
// node (offset 0) after the last line. UC_FALSE for a null line or output.
UCBOOL uc1_GetNextLineFirstPosition(t_Node* line, t_ItemPos* out);

// ---- form fields -----------------------------------------------------------------------------------
u8 uc1_153FocusNumberOfUc();
UCBOOL uc1_150GetFocusIndex(t_MessagesUcField field, u8 item_index, u8* focus_index);
UCBOOL uc1_151CheckFieldPosition(u8 focus_index, t_MessagesUcField field, u8* item_index);
UCBOOL uc4_40CheckFieldPosition(u8* position, u8 current_focus);

// ---- checks ----------------------------------------------------------------------------------------
UCBOOL uc3_120CheckDefaultTextStyle(const t_UcEditor* editor);
UCBOOL uc3_CheckEmailAddressValidity(const ucs* text);
UCBOOL uc3_CheckPhoneNumberIncorrect(const ucs* number);
u32 uc4_32GetSizeOfMsg();
u16 uc4_33GetNumOfPage();
UCBOOL uc4_42IsSameItemInPage(const t_NodeList* list, const t_ItemPos* cursor, u8 kind);
UCBOOL uc4_43IsImpossibleToAddItem(u8 kind);
UCBOOL uc4_44IsImpossibleToPasteItems();
UCBOOL uc4_48IsImpossibleToAddText();
s16 uc6_13GetEmailRemainTextSize(u16* text_length);
// The MMS application's checks, through its hook.
UCBOOL uc4_3CheckUnsupportedMediaType();
UCBOOL uc4_4CheckCreationMode();
UCBOOL uc4_7CheckSelectedMediaTypeIsImage();
u8 uc4_14UcCheckNotSupportedContents();
UCBOOL uc4_15UcCheckSelectedMediaMsgsizeOver();
u8 uc4_50GetItemTypeByReturnLocation();
UCBOOL uc4_51IsReplyToMMS();
UCBOOL uc4_52IsForwardFromMMS();

// ---- hooks of later subsystems -----------------------------------------------------------------------
enum t_UcMmsCheck : u8 {
  UC_MMS_UNSUPPORTED_MEDIA,   // uc4_3
  UC_MMS_CREATION_MODE,       // uc4_4
  UC_MMS_SELECTED_IS_IMAGE,   // uc4_7
  UC_MMS_NOT_SUPPORTED_CAUSE, // uc4_14
  UC_MMS_SELECTED_SIZE_OVER,  // uc4_15
  UC_MMS_RETURN_ITEM_KIND,    // uc4_50
  UC_MMS_IS_REPLY,            // uc4_51
  UC_MMS_IS_FORWARD,          // uc4_52
  UC_NB_MMS_CHECKS
};
struct t_UcHooks {
  UCBOOL (*p_PlayEms)(t_UcEditor* editor);                         // SMS application
  UCBOOL (*p_BuildEms)(t_UcEditor* editor, u8* buffer, u16 size);  // SMS application
  u8 (*p_MmsCheck)(t_UcMmsCheck check);                            // MMS application
  UCBOOL (*p_EmailAddressValid)(const char* utf8);                 // e-mail application
};
// Installs the hooks (null: none, every hook answers its failure value).
void uc0_InstallHooks(const t_UcHooks* hooks);
