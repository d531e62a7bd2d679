// The user-interface side of text entry: the one current editor (gs_Editor), the constant
// table of the 155 editor kinds with their limits and layouts, the input, symbol and
// composer boxes with their text cursor, the edit popup's sizing and the IP-address texts.
//
// The editor process (58) owns the text, the modes and the cursor index; it reports every
// change to the user-interface process, whose editor handler turns the reports and the
// cursor timer into redraws here. Users: the screen scripts that open editors, the
// routing stage, the focus forms. Only the user-interface task calls these.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "mmi_core/lk_res.h"
#include "mmi_draw/kcp_text.h"
#include "mmi_draw/kdx_draw.h"
#include "mmi_draw/lk_prim.h"

// ---- the editor kinds ---------------------------------------------------------------------------
enum t_EditorTypeIndex : u16 {
  ED_PWD_PIN1, ED_PWD_PUK1, ED_PWD_PUK2, ED_PWD_LOCK, ED_ACC_PWD_PIN1, ED_ACC_PWD_PUK1, ED_ACC_PWD_PUK2,
  ED_ACC_PWD_LOCK, ED_SEC_PWD_PIN1, ED_SEC_PWD_PUK1, ED_SEC_PWD_PUK2, ED_SEC_PWD_LOCK, ED_SS_PWD, ED_DIAL_PREP,
  ED_DIAL_PREP_IDLE, ED_SCRATCHPAD_1, ED_SS_INCALL, ED_PRICE_PER_UNIT, ED_CURRENCY, ED_CURRENCY_NAME,
  ED_NUMERIC_FOCUS2, ED_DATE, ED_DATE_DIGIT, ED_DATE_OF_BIRTH, ED_DATE_YEAR_1900, ED_MANUAL_TIME, ED_SMS_TEST,
  ED_QP2ABC_FOCUS2, ED_PHONE_NUMBER, ED_PBLOCATION, ED_VMS_PHONE_NUMBER, ED_SMS_PHONE_NUMBER2,
  ED_CALL_PHONE_NUMBER, ED_STK_NUMBER, ED_STK_PASSWORD, ED_STK_ALPHANUM, ED_STK_ALPHANUM2, ED_NUMERIC_FOCUS1,
  ED_CB_TITLE, ED_IIS_FILTER, ED_CALCULATOR, ED_CONVERSION, ED_ORGANIZER_TIMER, ED_SET_GREETMSG,
  ED_QP2MODE2_NORMAL, ED_PRESETMSG, ED_DIR_PASSWORD, ED_FOCUS_INPUTBOX1, ED_FOCUS_INPUTBOX2, ED_QP2MODE2_FOCUS1,
  ED_SMS_RECIPIENT, ED_SERVICE_CENTER, ED_ORG_MEMO, ED_SS_USSD, ED_PB_NAME, ED_PB_NAME2, ED_PBNUMBER,
  ED_PBNUMBER_SIM, ED_AUTOREJECT, ED_PBSEARCH, ED_PB_CONTACT, ED_PB_CONTACT_NORMAL, ED_PB_GROUP_MEMBER,
  ED_PB_SIMPLE_SEARCH, ED_ABC_LOWER_FOCUS1, ED_ABC_LOWER_FOCUS1_1, ED_ABC_LOWER_FOCUS2, ED_CMEMAIL, ED_ADDWORD,
  ED_QP2UPPER_NORMAL, ED_URL, ED_DIAL_UP, ED_IP_ADDRESS, ED_USER_PASSWORD, ED_QB7, ED_QP2ABC_NORMAL,
  ED_MMS_SUBJECT, ED_MMS_MESSAGE, ED_MMS_POSTCARD_CAP, ED_MMS_POSTCARD_MESSAGE, ED_MMS_POSTCARD,
  ED_MMS_POSTCARD_COUNTRY, ED_MMS_POSTCARD_CREATE_MESSAGE, ED_MMS_PRINT_ZIP, ED_MMS_RECIPIENTS_NUM,
  ED_MMS_PAGE_TIMING, ED_MMS_PROFILE_NAME, ED_QP2UPPER_FOCUS1, ED_QP2_PWD_FOCUS1, ED_EMAIL_SUBJECT,
  ED_EMAIL_MESSAGE, ED_EMAIL_SIG_NOTE, ED_EMAIL_ACC_EMAIL, ED_EMAIL_SETUP_ACC_ACC_NAME, ED_EMAIL_SETUP_ACC,
  ED_EMAIL_SETUP_ACC_PASSWORD, ED_EMAIL_RECIPIENT_EMAIL, ED_EMAIL_BLOCK_SUBJECT, ED_EMAIL_VVM_PASSWORD,
  ED_EMAIL_VVM_NOMAL_NUM, ED_BT_PIN, ED_BT_FILE_NAME, ED_VCAL_TEXT1, ED_VCAL_TEXT2, ED_WAP_UA, ED_FREQ,
  ED_TRACKER_SENDER, ED_JAVA_QP2_NUM_EDIT, ED_JAVA_QP2_ABC_EDIT, ED_JAVA_QP2_QUICK_EDIT,
  ED_JAVA_ABC_PASSWORD_EDIT, ED_SPARE_FOLDER_NAME, ED_QP2NORMAL_FOCUS1, ED_VNOTE, ED_STREAM_UDP_PORT,
  ED_GROUPNAME, ED_UREJECTLIST_ADD_NEW_NUMBER, ED_MPLIB_CREATE_PLAYLIST, ED_IME, ED_IME_TEXTFIELD_ALPHA,
  ED_IME_TEXTFIELD_DIGIT, ED_IME_TEXTFIELD_URL, ED_IME_TEXTAREA_ALPHA, ED_IME_TEXTAREA_DIGIT,
  ED_IME_TEXTAREA_URL, ED_IME_PASSWORD_ALPHA, ED_IME_PASSWORD_DIGIT, ED_PAGEMEMO_RENAME, ED_IME_HTTP_AUTH,
  ED_PB_POSTAL_DETAILS, ED_PB_POSTAL_ZIPCODE, ED_PB_ADN_NAME, ED_PB_PASSWORD, ED_COMPOSER_MESSAGE,
  ED_COMPOSER_RECIPIENT, ED_COMPOSER_ATTACHED, ED_COMPOSER_EMAIL_RECIPIENT, ED_SETUPWIZARD_INPUTBOX,
  ED_SETUPWIZARD_TIME, ED_SETUPWIZARD_DATE, ED_WAP_GOOGLE_SEARCH2, ED_SYNCDM_TEXT_ALPHANUMERIC,
  ED_SYNCDM_TEXT_NUMERIC, ED_SYNCDM_TEXT_DATE, ED_SYNCDM_TEXT_TIME, ED_SYNCDM_TEXT_PHONENUMBER,
  ED_SYNCDM_TEXT_IPADDRESS, ED_SYNCDM_PASSWORD_ALPHANUMERIC, ED_SYNCDM_PASSWORD_NUMERIC,
  ED_SYNCDM_PASSWORD_PHONENUMBER, ED_SYNCDM_PASSWORD_IPADDRESS, ED_BT_PHONE_NAME_FOCUS, ED_MANUAL_AMPM_TIME,
  ED_THEME_NAME, ED_BOOKMARK_URL,
  NB_ED_SPEC_INDEX,
  ED_FOCUS_USERSETTING = 255,
};
static_assert(NB_ED_SPEC_INDEX == 155, "155 editor kinds");

// The editor process's editor types (its input modes are numbered the same).
enum : u8 {
  EDP_NUMERIC_EDIT = 0, EDP_PASSWORD_EDIT = 1, EDP_DIAL_PREP_EDIT = 2, EDP_SCRATCH_PAD_EDIT = 3,
  EDP_PHONE_NUMBER_EDIT = 4, EDP_DATE_EDIT = 5, EDP_TIME_EDIT = 6, EDP_CALCULATOR = 7, EDP_IP_ADDRESS_EDIT = 8,
  EDP_PRICE_EDIT = 9, EDP_ABC_LOWER_EDIT = 10, EDP_ABC_UPPER_EDIT = 11, EDP_DATE_DIGIT_EDIT = 12,
  EDP_QP2_MODE = 24, EDP_QP2_ABC_MODE = 25, EDP_QP2_ABC_UPPER_MODE = 26, EDP_QP2_QUILLBOX = 27,
  EDP_QP2_NUMBER_MODE = 28, EDP_QP2_PHONENUM_MODE = 29, EDP_QP2_MMS_NUM_MODE = 30, EDP_QP2_NORMAL_MODE = 31,
  EDP_QP2_URL_MODE = 32, EDP_QP2_PWD_MODE = 33, EDP_QP2_DIGIT_MODE = 34, EDP_NOT_EDIT = 38,
};

// A kind's limits: 65534 the caller sets the limit (gv_EditorMax/MinInputLength), 65535 none.
constexpr u16 ED_SIZE_BY_CALLER = 65534, ED_SIZE_NONE = 65535;
// Display format bits (v_Format): a text format in bits 0..2, the display type in 3..5, the
// display-format change in 6..7.
constexpr u8 ED_FORMAT_PASSWORD = 0x08, ED_FORMAT_NUMBER = 0x10, ED_FORMAT_DIAL = 0x40;

struct t_editor_spec {
  u8 v_EditorType;
  u16 v_MaxSize, v_MinSize;
  u8 v_Format;
  u8 v_ConvType;
  u8 v_LeftEvt, v_RightEvt;
};
// A kind's layout. All-zero positions: the focus form that hosts the box places it.
struct t_editor_ext_info {
  Position_t ClearPos, TotalPos;
  u8 FrameStyle, FrameMargin, ScrollType, CursorType;
  kdxTextStyle_t TextStyle;
};
struct t_editor_info {
  const t_editor_spec* p_SpecInfo;
  const t_editor_ext_info* p_ExtInfo;
};
extern const t_editor_info ga_EditorInfoTable[NB_ED_SPEC_INDEX];

// ---- the text cursor ---------------------------------------------------------------------------
enum kdxCursorStyle_t : u8 {
  KDX_CURSORSTYLE_NONE, KDX_CURSORSTYLE_BAR, KDX_CURSORSTYLE_CHAR, KDX_CURSORSTYLE_WORD, KDX_CURSORSTYLE_REVERSE,
  KDX_CURSORSTYLE_UNDERLINE,
};
enum kdxCursorState_t : u8 { KDX_CURSORSTATE_OFF, KDX_CURSORSTATE_SHOW, KDX_CURSORSTATE_HIDE, KDX_CURSORSTATE_CHANGE };
enum kdxCursorOp_t : u8 { KDX_CURSOROP_SHOW, KDX_CURSOROP_HIDE };
constexpr u16 KDX_NO_CURSOR = 0xFFFF;
struct kdxCursor_t {
  kdxArea_t area;       // the cursor (for a word: its end)
  kdxArea_t startarea;  // a word cursor's start
  u8 style;             // kdxCursorStyle_t
  u8 state;             // kdxCursorState_t
  u8 Op;                // kdxCursorOp_t
  u16 index;            // byte index into the UTF-8 text, 0xFFFF none
  u16 wordlength;       // bytes of the word being composed, before index
};
// The cursor's blink: look timer 0x363619, 55 ticks.
constexpr t_TimerID LK_TIMER_CURSOR = 0x00363619;
constexpr u32 LK_CURSOR_TICKS = 55;
extern bool_t gv_TextCursorDirection;

int getBidiTypeDirection(const u16* str, u16 index, u16 length, int defaultDir);
u16 getBidiVisualIndex(const u16* str, const u16* bidiOrder, u16 length, u16 logIndex, u16 baseDir, u16 curPos);
void kdxGetCursorPos(const kdxArea_t* area, const kdxTextStyle_t* Style, const u16* str, u16 length,
                     kdxCursor_t* Cursor, u16 index, kdxArea_t* cursorto, u16 wordlength, bool firstLine = true);
struct t_editor;
void kdxGetTextCursorPos(const kdxArea_t* area, kdxTextStyle_t* Style, kdxText_t* Text, kdxCursor_t* Cursor);
u16 kdxGetDisplayStartLine(kdxText_t* Text, u16 index);
void kcp_MakeCursorObjWithTimer(kdxCursor_t* cursor);
void kdxDisplayCursor(const kdxArea_t* Textpos, kdxCursor_t* cursor);
void kdxDisplayColorCursor(const kdxArea_t* Textpos, kdxCursor_t* cursor, t_ColorMain vl_Color);

// ---- the boxes ---------------------------------------------------------------------------------
enum : u8 { LK_OBJ_TEXT = 0, LK_OBJ_CURSOR = 1, LK_OBJ_SCROLLBAR = 2, LK_OBJ_FRAME = 3 };
// A box's scroll bar: its type (0 none, 1 a bar), how it is drawn, and the lines it shows.
struct kdxInputScrollbar_t {
  u8 Type;
  u8 DispMode;  // 5: the messaging kind
  u16 total, first, page;
};
struct InputBox_t {
  u8 stObj[4];  // redraw flags: text, cursor, scroll bar, frame
  u8 WordLength, QP2Mode, fShift, CursorType, FrameStyle, FrameMargin;
  u16 QP2State;
  Position_t ClearPos, TotalPos, TextPos, ScrollbarPos, CursorPos;
  kdxTextStyle_t TextStyle;
  kdxText_t DspData;
  kdxCursor_t cursor;
  kdxInputScrollbar_t Scrollbar;
  char* Temp;
  char* ClrLongText;
};
constexpr u8 LK_QP2_SYMBOL_MODE = 4;
struct InputSym_t {
  u8 stObj[4];
  u16 CurKey, nbMaxChar, nbMaxByte;
  s16 nbRemain;
  Position_t ClearPos, TotalPos, TextPos, IndexPos, ScrollbarPos, SymbolboxPos;
  kdxInputScrollbar_t Scrollbar;
  kdxTextStyle_t TextStyle;
  kdxText_t DspData;
  kdxCursor_t Cursor;
};
extern InputSym_t gs_SymInput;

// ---- the current editor ------------------------------------------------------------------------
constexpr u32 LK_EDITED_MAX = 2004;  // bytes of an editor's text
struct t_EdSoftkey {
  u16 v_left, v_right, v_ext_left;
};
struct t_editor {
  u16 v_Editor;  // t_EditorTypeIndex; 255 a user-defined focus editor
  u8 v_EditorId;
  u8 v_EditorMode, v_EditorState;
  u16 v_MinSize, v_MaxSize, v_InputLength;
  s16 v_nbRemain;
  bool v_Started;
  u8 v_EdMode, v_Status;
  // The last confirmation's cursor and state (the Java runtime's editor).
  u16 v_CursorPosition;
  u8 v_CursorType, v_WordLength;
  u8 a_State[4];
  ucs a_Text[1003];
  char v_EditedString[LK_EDITED_MAX + 1];
  const t_editor_spec* p_EditorSpec;
  t_editor_ext_info v_ExtInfo;
  InputBox_t s_InputBox;
  t_EdSoftkey s_Softkey;
  u8 v_QP2MenuMode;
};
extern t_editor gs_Editor;
// The record an editor widget keeps in its context while suspended.
struct t_UdbEditor {
  u16 v_Editor;
  u8 v_EditorId, v_EditorMode, v_EditorState;
  u16 v_MinSize, v_MaxSize, v_InputLength;
  bool v_Started;
  u8 v_EdMode, v_InCtx;
  t_EdSoftkey s_Softkey;
};
extern t_UdbEditor gs_StoreInputBuf[4];
extern bool_t gv_EditorInPauseState, gv_DspMenuInEditor;
extern u16 gv_EditorMaxInputLength, gv_EditorMinInputLength;

void lk_SetCurrentEditor(u16 v_Editor);
u8 lk_GetCurrentEditor();
u8 lk_GetCurrentEditorType();
u8 lk_GetCurrentEditorMode();
s16 lk_GetCurrentEditor_RemainChar();
void lk_SetCurrentEditor_QP2MenuMode(u8 v_Mode);
u8 lk_GetCurrentEditor_QP2MenuMode();
void lk_SetInputState(u8 v_State);
u8 lk_GetInputState();
void lk_SetEditorInputLength(u16 v_Max, u16 v_Min);
// Whether a kind's text is a code that must never be shown or traced (password display).
bool lk_IsSecretEditor(u16 v_Editor);

// The widget of the editor in the current context.
void lkwdg09_RegisterEditor();
void lkwdg09_SuspendEditor(void* p_UserData);
void lkwdg09_ResumeEditor(void* p_UserData);
u16 lkwdg09_ParserEditor(void* p_UserData, u8 v_OperationType, const void* p_Mes);
void lkwdg09_DestroyEditor(void* p_UserData, u8 v_DestroyMode, u8 v_ContextType);
u8 lkwdg09_CheckPageLineMove(const t_editor* p_Editor, u16 v_FirstLine, u16 v_FirstOffset, u16 v_EndLine,
                             u16 v_EndOffset);
void lkwdg09_MovePageLine(t_editor* p_Editor, u8 v_PageLineMove);

// The editor process's reports and the cursor timer, for the current editor.
struct t_mes;
void lk_DisplayEditor(const t_mes* p_message);
// The editor process's confirmation (APPI_EDP_INIT_EDITOR_CNF) and echo
// (APPI_EDP_EDITOR_ECHO_IND), byte by byte after the 12-byte header: cursor position (u16
// little-endian), cursor type, word length, input length (u16), status, editor identifier,
// characters still allowed (s16), mode, shift, predictive state (u16), type of press, the
// display format the editor was started with, then the UTF-8 text (2,005 bytes,
// NUL-terminated); mmi_editor/edp.h gives the offsets.
constexpr u32 LK_EDP_ECHO_TEXT_AT = 28;
constexpr u32 LK_EDP_ECHO_SIZE = LK_EDP_ECHO_TEXT_AT + LK_EDITED_MAX + 1;
// Reads an echo or confirmation into the current editor and its box's cursor and modes.
void lk_ReadEditorEcho(const u8* p_Message);
// The input screen of the current editor: its box (or the symbol box in symbol mode) and
// its soft keys, then the screen refreshed.
void DisplayInput();

// Input box, symbol box, composer box.
void lk_InitInputBox(InputBox_t* InputBox, t_editor* editor);
void kcp_MakeInputBoxTextObj(InputBox_t* InputBox, const char* p_Text);
void InputBox_Display(InputBox_t* InputBox);
void InputBox_Destroy(InputBox_t* InputBox);
void lk_InitComposerBox(InputBox_t* InputBox, t_editor* editor);
void InputSym_Create(InputSym_t* p_Sym, bool v_HasTitle);
void InputSym_LoadData(InputSym_t* p_Sym);
void InputSym_Destroy(InputSym_t* p_Sym);
u8 kcp_CursorMove(InputBox_t* pCom, u8 Event);

// The input screen's soft-key labels for the current editor and mode: left and right text
// labels (0 keeps the registered ones).
struct t_InputSoftkeys {
  const char* p_Left;
  const char* p_Right;
};
t_InputSoftkeys InputSoftkey_Labels(const t_editor* pEditor);
// The labels drawn over the context's registered soft-key bar (nothing without one); in the
// Bluetooth PIN editor's digit mode the centre shows the characters still allowed.
void InputSoftkey_Display(const t_editor* pEditor, u8 mode);

// ---- edit popup, IP addresses ----------------------------------------------------------------
struct t_DisplayImageUI {
  u16 v_imageID;
  Position_t s_ImagePos;
  u8 v_Storage;
};
struct t_DisplayTextUI {
  u16 s_TextStyle;
  Position_t s_Pos;
  u16 v_font;
  t_ColorMain v_color;
  char* p_BodyText;
};
struct t_FocusDspSoftkeyData {
  char* p_LeftText;
  u16 v_LeftIcon;
  char* p_RightText;
  u16 v_RightIcon;
  char* p_CenterText;
  u16 v_CenterIcon;
};
enum t_EditPopupStage : u8 {
  EDITPOPUP_START, EDITPOPUP_INIT, EDITPOPUP_GET_DISPLAY_DATA, EDITPOPUP_DISPLAY_BODY, EDITPOPUP_DISPLAY_SOFTKEY,
  EDITPOPUP_USERDISPLAY, EDITPOPUP_FISNISH,
};
// The popup that hosts an editor: its title, soft keys and body text are kernel blocks it owns.
struct t_EditPopup {
  u16 v_EditorType;
  u8 v_EditPopupStage;
  Position_t s_TotalPos;
  char* p_title;
  t_FocusDspSoftkeyData s_SoftkeyInfo;
  t_DisplayImageUI s_ImageInfo;
  t_DisplayTextUI s_TextInfo;
};
extern t_EditPopup gs_EditPopup;
void lkwdg09_47EditPopupCreate();
void lkwdg09_48EditPopupSetTitle(const char* p_Title);
void lkwdg09_49EditPopupSetSoftKey(const t_FocusDspSoftkeyData* p_Softkey);
void lkwdg09_50EditPopupBodyImage(const t_DisplayImageUI* p_Image);
u8 lkwdg09_51EditPopupBodyText(const t_DisplayTextUI* p_DisplayTextUI);
void lkwdg09_52EditPopupBodyTextDestroy(t_EditPopup* p_EditPopup);
u8 lkwdg09_41EditPopupDestoyTitleSoft(t_EditPopup* p_EditPopup);
u8 lkwdg09_41EditPopupDestoy(t_EditPopup* p_EditPopup);
u8 lkwdg09_43EditPopupGetEditExtTableInfo(u16 v_EditorType, t_editor_ext_info* p_Info);
s16 lkwdg09_53EditPopupGetMinY(const t_EditPopup* p_EditPopup, const t_editor_ext_info* p_Info);
bool_t lkwdg09_42EditPopupGetDefaultDrawing(t_EditPopup* p_EditPopup);
constexpr u32 LK_FATAL_EDIT_POPUP_SIZE = 0x86092a00;

bool_t lk_CheckIPAddress(const char* p_IPAddress, u8* p_T1, u8* p_T2, u8* p_T3, u8* p_T4);
u16 lk_MakeIPAddress(u8 v_T1, u8 v_T2, u8 v_T3, u8 v_T4, char* p_IPAddress);

// ---- type-to-select --------------------------------------------------------------------------
// Searches the shown page of the live menu for the entry whose main text equals the typed
// text (same length, case-sensitive); focuses it and redraws the menu: 1 found.
u8 lk_EditorSearchStringInMenuData(const char* p_InputString, u16 v_MaxSearchLen);
