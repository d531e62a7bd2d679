// The editor kinds: what the editor process is asked to run for each kind (type, limits,
// display format, conversion, soft-key events) and where its box stands on the screen. The
// table is constant and indexed by t_EditorTypeIndex, one row per kind; several kinds share
// a limits row or a layout.
#include "mmi_draw/kre_font.h"
#include "mmi_draw/lk_editor.h"

namespace {

constexpr u16 BY_CALLER = ED_SIZE_BY_CALLER, NONE = ED_SIZE_NONE;

// ---- limits rows: type, max, min, format, conversion, left and right event -------------------
constexpr t_editor_spec s_EditPassword{EDP_PASSWORD_EDIT, BY_CALLER, BY_CALLER, 0x08, 1, 6, 7};
constexpr t_editor_spec s_DialPrepEditor{EDP_DIAL_PREP_EDIT, 128, NONE, 0x50, 1, 6, 7};
constexpr t_editor_spec s_SsIncallEditor{EDP_SCRATCH_PAD_EDIT, 42, NONE, 0x10, 1, 6, 7};
constexpr t_editor_spec s_ScratchPadEditor{EDP_SCRATCH_PAD_EDIT, 42, NONE, 0x10, 1, 6, 7};
constexpr t_editor_spec s_PhoneNumEditor{EDP_PHONE_NUMBER_EDIT, BY_CALLER, BY_CALLER, 0x10, 1, 6, 7};
constexpr t_editor_spec s_DateEditor{EDP_DATE_EDIT, 10, 10, 0x02, 1, 6, 7};
constexpr t_editor_spec s_DateDigitEditor{EDP_DATE_DIGIT_EDIT, 8, 8, 0x02, 1, 6, 7};
constexpr t_editor_spec s_ManualTimeEditor{EDP_TIME_EDIT, 5, 5, 0x00, 1, 6, 7};
constexpr t_editor_spec s_CalculatorEditor{EDP_CALCULATOR, 75, NONE, 0x00, 1, 11, 12};
constexpr t_editor_spec s_UssdEditor{EDP_QP2_MMS_NUM_MODE, 182, NONE, 0x01, 1, 0, 0};
constexpr t_editor_spec s_IpAdressEditor{EDP_IP_ADDRESS_EDIT, 15, NONE, 0x00, 1, 6, 7};
constexpr t_editor_spec s_QuillboxEditor{EDP_QP2_QUILLBOX, 50, NONE, 0x00, 1, 6, 7};
constexpr t_editor_spec s_EditBtPin{EDP_QP2_DIGIT_MODE, 16, NONE, 0x08, 1, 6, 7};
constexpr t_editor_spec s_JavaABCEditor{EDP_QP2_ABC_MODE, 1024, NONE, 0x03, 1, 6, 7};
constexpr t_editor_spec s_UcsNameEditor{EDP_QP2_MODE, 47, NONE, 0x00, 1, 6, 7};
constexpr t_editor_spec s_StkNumberEditor{EDP_QP2_PHONENUM_MODE, BY_CALLER, BY_CALLER, 0x00, 1, 4, 5};
// The kinds whose limits are ours to choose, after the rows above.
constexpr t_editor_spec s_PriceEditor{EDP_PRICE_EDIT, 10, NONE, 0x00, 1, 6, 7};
constexpr t_editor_spec s_CurrencyEditor{EDP_QP2_ABC_UPPER_MODE, 3, NONE, 0x00, 1, 6, 7};
constexpr t_editor_spec s_NumericEditor{EDP_NUMERIC_EDIT, BY_CALLER, BY_CALLER, 0x00, 1, 6, 7};
constexpr t_editor_spec s_DigitEditor{EDP_QP2_DIGIT_MODE, BY_CALLER, BY_CALLER, 0x00, 1, 6, 7};
constexpr t_editor_spec s_DigitPasswordEditor{EDP_QP2_DIGIT_MODE, BY_CALLER, BY_CALLER, 0x08, 1, 6, 7};
constexpr t_editor_spec s_QP2Editor{EDP_QP2_MODE, BY_CALLER, NONE, 0x00, 1, 6, 7};
constexpr t_editor_spec s_QP2SubjectEditor{EDP_QP2_MODE, 40, NONE, 0x00, 1, 6, 7};
constexpr t_editor_spec s_QP2AbcEditor{EDP_QP2_ABC_MODE, BY_CALLER, NONE, 0x00, 1, 6, 7};
constexpr t_editor_spec s_QP2UpperEditor{EDP_QP2_ABC_UPPER_MODE, BY_CALLER, NONE, 0x00, 1, 6, 7};
constexpr t_editor_spec s_QP2PasswordEditor{EDP_QP2_PWD_MODE, BY_CALLER, NONE, 0x08, 1, 6, 7};
constexpr t_editor_spec s_AbcLowerEditor{EDP_ABC_LOWER_EDIT, BY_CALLER, NONE, 0x00, 1, 6, 7};
constexpr t_editor_spec s_UrlEditor{EDP_QP2_URL_MODE, 256, NONE, 0x00, 1, 6, 7};
constexpr t_editor_spec s_StkPasswordEditor{EDP_QP2_PWD_MODE, BY_CALLER, BY_CALLER, 0x08, 1, 4, 5};
constexpr t_editor_spec s_StkAlphaEditor{EDP_QP2_MODE, BY_CALLER, BY_CALLER, 0x00, 1, 4, 5};
constexpr t_editor_spec s_ConversionEditor{EDP_PRICE_EDIT, 12, NONE, 0x00, 1, 6, 7};
constexpr t_editor_spec s_JavaNumEditor{EDP_QP2_NUMBER_MODE, 1024, NONE, 0x03, 1, 6, 7};
constexpr t_editor_spec s_JavaQuickEditor{EDP_QP2_MODE, 1024, NONE, 0x03, 1, 6, 7};
constexpr t_editor_spec s_JavaPasswordEditor{EDP_QP2_PWD_MODE, 1024, NONE, 0x08, 1, 6, 7};
constexpr t_editor_spec s_BrowserEditor{EDP_QP2_MODE, 1024, NONE, 0x00, 1, 6, 7};

// ---- layouts: clear area, box, frame style, margin, scroll type, cursor type, text style -----------
constexpr kdxTextStyle_t style(u16 font, u16 align, u16 wrap, u8 weight, u32 mode = 0) {
  kdxTextStyle_t s{};
  s.fontmode = mode;
  s.fontsize = font;
  s.align = align;
  s.wrap = wrap;
  s.Weight = weight;
  return s;
}
constexpr Position_t P0{0, 0, 0, 0};
constexpr t_editor_ext_info s_PasswordEditorExtInfo{{3, 248, 234, 32}, {3, 248, 234, 32}, 1, 0, 0, 1, style(KRE_FONTSIZE_24, 0x202, 0, 1)};
constexpr t_editor_ext_info s_AccPasswordEditorExtInfo{{41, 160, 95, 21}, {37, 158, 103, 25}, 1, 0, 0, 1, style(KRE_FONTSIZE_24, 0x2, 0, 1)};
constexpr t_editor_ext_info s_SecPasswordEditorExtInfo{{45, 240, 150, 40}, {52, 242, 136, 33}, 1, 0, 0, 1, style(KRE_FONTSIZE_20, 0x2, 0, 1)};
constexpr t_editor_ext_info s_DialPrepEditorExtInfo{{0, 23, 240, 259}, {0, 23, 240, 259}, 0, 0, 0, 1, style(KRE_FONTSIZE_DIAL_LARGE, 0x100, 2, 1, KRE_FONTMODE_VARCOLOR)};
constexpr t_editor_ext_info s_SsIncallEditorExtInfo{{0, 253, 240, 24}, {0, 253, 240, 24}, 0, 0, 0, 1, style(KRE_FONTSIZE_24, 0x200, 0, 1)};
constexpr t_editor_ext_info s_NormalEditorExtInfo{{0, 66, 240, 216}, {3, 69, 234, 210}, 1, 0, 1, 1, style(KRE_FONTSIZE_24, 0x100, 2, 0)};
constexpr t_editor_ext_info s_CommonScrollbarEditorExtInfo{{0, 66, 240, 216}, {3, 69, 234, 210}, 1, 1, 1, 1, style(KRE_FONTSIZE_24, 0x100, 2, 0)};
constexpr t_editor_ext_info s_FocusInputbox3EditorExtInfo{{0, 66, 240, 216}, {3, 69, 234, 210}, 1, 1, 1, 1, style(KRE_FONTSIZE_24, 0x100, 2, 0)};
constexpr t_editor_ext_info s_SetGreetEditorInfo{{0, 66, 240, 216}, {3, 69, 234, 210}, 1, 1, 1, 1, style(KRE_FONTSIZE_24, 0x202, 2, 0)};
constexpr t_editor_ext_info s_QB7EditorExtInfo{{0, 66, 240, 0}, {3, 69, 234, 210}, 1, 1, 1, 1, style(KRE_FONTSIZE_24, 0x100, 1, 0)};
constexpr t_editor_ext_info s_SmsTestEditorExtInfo{{0, 66, 240, 216}, {3, 69, 234, 210}, 0, 1, 0, 1, style(KRE_FONTSIZE_24, 0x100, 1, 0)};
constexpr t_editor_ext_info s_SmsPhoneNumberEditorExtInfo{{0, 66, 240, 216}, {3, 69, 234, 210}, 0, 0, 0, 1, style(KRE_FONTSIZE_HUGE, 0x100, 1, 0)};
constexpr t_editor_ext_info s_CallPhoneNumberEditorExtInfo{{0, 66, 240, 216}, {8, 77, 232, 205}, 0, 0, 0, 1, style(KRE_FONTSIZE_HUGE, 0x100, 1, 0)};
constexpr t_editor_ext_info s_VmsPhoneNumberEditorExtInfo2{{0, 66, 240, 216}, {0, 32, 240, 96}, 0, 0, 1, 1, style(KRE_FONTSIZE_24, 0x100, 1, 0)};
constexpr t_editor_ext_info s_StkEditorExtInfo{{0, 66, 240, 216}, {0, 66, 240, 216}, 0, 0, 1, 1, style(KRE_FONTSIZE_24, 0x100, 1, 0)};
constexpr t_editor_ext_info s_JavaEditorExtInfo{{0, 66, 240, 216}, {0, 66, 240, 216}, 0, 0, 1, 1, style(KRE_FONTSIZE_20, 0x100, 2, 0)};
constexpr t_editor_ext_info s_CalculatorEditorExtInfo{{0, 23, 240, 118}, {5, 25, 230, 112}, 1, 1, 0, 1, style(KRE_FONTSIZE_28, 0x100, 1, 0)};
constexpr t_editor_ext_info s_AddWordExtInfo{{7, 150, 226, 120}, {9, 150, 224, 120}, 0, 0, 0, 1, style(KRE_FONTSIZE_24, 0x100, 1, 0)};
constexpr t_editor_ext_info s_DateEditorExtInfo{{20, 166, 200, 32}, {20, 166, 200, 32}, 0, 0, 0, 5, style(KRE_FONTSIZE_24, 0x202, 0, 0)};
constexpr t_editor_ext_info s_TimeDateEditorExtInfo{{20, 186, 200, 32}, {20, 186, 200, 32}, 0, 0, 0, 5, style(KRE_FONTSIZE_24, 0x202, 0, 0)};
constexpr t_editor_ext_info s_TimeAMPMEditorExtInfo{{18, 186, 204, 32}, {20, 186, 200, 32}, 0, 0, 0, 5, style(KRE_FONTSIZE_24, 0x200, 0, 0)};
constexpr t_editor_ext_info s_SetupwizardDateEditorExtInfo{{20, 166, 200, 32}, {20, 166, 200, 32}, 0, 0, 0, 5, style(KRE_FONTSIZE_20, 0x202, 0, 0)};
constexpr t_editor_ext_info s_SetupwizardTimeEditorExtInfo{{20, 186, 200, 32}, {20, 186, 200, 32}, 0, 0, 0, 5, style(KRE_FONTSIZE_20, 0x202, 0, 0)};
constexpr t_editor_ext_info s_FmAddnEditExtInfo{{20, 245, 200, 32}, {20, 245, 200, 32}, 0, 0, 0, 5, style(KRE_FONTSIZE_24, 0x202, 0, 0)};
constexpr t_editor_ext_info s_GroupNameExtEditor{{3, 248, 234, 36}, {3, 248, 234, 36}, 1, 0, 0, 1, style(KRE_FONTSIZE_24, 0x2, 0, 1)};
constexpr t_editor_ext_info s_UcsNameExtInfo{{13, 246, 214, 31}, {16, 247, 200, 31}, 0, 0, 0, 1, style(KRE_FONTSIZE_20, 0x200, 0, 1)};
constexpr t_editor_ext_info s_PBSearchExtInfo{{40, 69, 193, 28}, {44, 69, 187, 31}, 0, 0, 0, 1, style(KRE_FONTSIZE_24, 0x200, 0, 1)};
constexpr t_editor_ext_info s_PBContactEditorExtInfo{{40, 105, 193, 28}, {44, 105, 187, 31}, 0, 0, 0, 1, style(KRE_FONTSIZE_24, 0x200, 0, 1)};
constexpr t_editor_ext_info s_SyncdmEditorExtInfo{{18, 160, 204, 24}, {18, 160, 204, 24}, 1, 0, 0, 1, style(KRE_FONTSIZE_16, 0x200, 0, 0)};
constexpr t_editor_ext_info s_BrowserIMEInfo{P0, P0, 0, 0, 0, 1, style(KRE_FONTSIZE_16, 0x200, 1, 0)};
constexpr t_editor_ext_info s_FocusInputbox1EditorExtInfo{P0, P0, 0, 0, 0, 1, style(KRE_FONTSIZE_24, 0x200, 0, 1)};
constexpr t_editor_ext_info s_FocusInputbox2EditorExtInfo{P0, P0, 0, 0, 1, 1, style(KRE_FONTSIZE_24, 0x100, 2, 0)};
constexpr t_editor_ext_info s_PBNumberExtInfo{P0, P0, 0, 0, 0, 1, style(KRE_FONTSIZE_24, 0x100, 0, 1)};
constexpr t_editor_ext_info s_PBLocationExtInfo{P0, P0, 0, 0, 0, 1, style(KRE_FONTSIZE_24, 0x200, 0, 0)};
constexpr t_editor_ext_info s_SetupwzardInputboxEditorExtInfo{P0, P0, 0, 0, 0, 1, style(KRE_FONTSIZE_20, 0x200, 0, 1)};
constexpr t_editor_ext_info s_ComposerMessageEditorExtInfo{P0, P0, 0, 0, 0, 1, style(KRE_FONTSIZE_24, 0x100, 2, 0)};

}  // namespace

const t_editor_info ga_EditorInfoTable[NB_ED_SPEC_INDEX] = {
    {&s_EditPassword, &s_PasswordEditorExtInfo},  // ED_PWD_PIN1
    {&s_EditPassword, &s_PasswordEditorExtInfo},  // ED_PWD_PUK1
    {&s_EditPassword, &s_PasswordEditorExtInfo},  // ED_PWD_PUK2
    {&s_EditPassword, &s_PasswordEditorExtInfo},  // ED_PWD_LOCK
    {&s_EditPassword, &s_AccPasswordEditorExtInfo},  // ED_ACC_PWD_PIN1
    {&s_EditPassword, &s_AccPasswordEditorExtInfo},  // ED_ACC_PWD_PUK1
    {&s_EditPassword, &s_AccPasswordEditorExtInfo},  // ED_ACC_PWD_PUK2
    {&s_EditPassword, &s_AccPasswordEditorExtInfo},  // ED_ACC_PWD_LOCK
    {&s_EditPassword, &s_SecPasswordEditorExtInfo},  // ED_SEC_PWD_PIN1
    {&s_EditPassword, &s_SecPasswordEditorExtInfo},  // ED_SEC_PWD_PUK1
    {&s_EditPassword, &s_SecPasswordEditorExtInfo},  // ED_SEC_PWD_PUK2
    {&s_EditPassword, &s_SecPasswordEditorExtInfo},  // ED_SEC_PWD_LOCK
    {&s_EditPassword, &s_PasswordEditorExtInfo},  // ED_SS_PWD
    {&s_DialPrepEditor, &s_DialPrepEditorExtInfo},  // ED_DIAL_PREP
    {&s_DialPrepEditor, &s_DialPrepEditorExtInfo},  // ED_DIAL_PREP_IDLE
    {&s_ScratchPadEditor, &s_SsIncallEditorExtInfo},  // ED_SCRATCHPAD_1
    {&s_SsIncallEditor, &s_SsIncallEditorExtInfo},  // ED_SS_INCALL
    {&s_PriceEditor, &s_FocusInputbox1EditorExtInfo},  // ED_PRICE_PER_UNIT
    {&s_CurrencyEditor, &s_FocusInputbox1EditorExtInfo},  // ED_CURRENCY
    {&s_CurrencyEditor, &s_FocusInputbox1EditorExtInfo},  // ED_CURRENCY_NAME
    {&s_NumericEditor, &s_FocusInputbox2EditorExtInfo},  // ED_NUMERIC_FOCUS2
    {&s_DateEditor, &s_DateEditorExtInfo},  // ED_DATE
    {&s_DateDigitEditor, &s_DateEditorExtInfo},  // ED_DATE_DIGIT
    {&s_DateEditor, &s_DateEditorExtInfo},  // ED_DATE_OF_BIRTH
    {&s_DateEditor, &s_DateEditorExtInfo},  // ED_DATE_YEAR_1900
    {&s_ManualTimeEditor, &s_TimeDateEditorExtInfo},  // ED_MANUAL_TIME
    {&s_QP2Editor, &s_SmsTestEditorExtInfo},  // ED_SMS_TEST
    {&s_QP2AbcEditor, &s_FocusInputbox2EditorExtInfo},  // ED_QP2ABC_FOCUS2
    {&s_PhoneNumEditor, &s_SmsPhoneNumberEditorExtInfo},  // ED_PHONE_NUMBER
    {&s_NumericEditor, &s_PBLocationExtInfo},  // ED_PBLOCATION
    {&s_PhoneNumEditor, &s_VmsPhoneNumberEditorExtInfo2},  // ED_VMS_PHONE_NUMBER
    {&s_PhoneNumEditor, &s_SmsPhoneNumberEditorExtInfo},  // ED_SMS_PHONE_NUMBER2
    {&s_PhoneNumEditor, &s_CallPhoneNumberEditorExtInfo},  // ED_CALL_PHONE_NUMBER
    {&s_StkNumberEditor, &s_StkEditorExtInfo},  // ED_STK_NUMBER
    {&s_StkPasswordEditor, &s_StkEditorExtInfo},  // ED_STK_PASSWORD
    {&s_StkAlphaEditor, &s_StkEditorExtInfo},  // ED_STK_ALPHANUM
    {&s_StkAlphaEditor, &s_StkEditorExtInfo},  // ED_STK_ALPHANUM2
    {&s_NumericEditor, &s_FocusInputbox1EditorExtInfo},  // ED_NUMERIC_FOCUS1
    {&s_QP2Editor, &s_FocusInputbox1EditorExtInfo},  // ED_CB_TITLE
    {&s_NumericEditor, &s_FocusInputbox1EditorExtInfo},  // ED_IIS_FILTER
    {&s_CalculatorEditor, &s_CalculatorEditorExtInfo},  // ED_CALCULATOR
    {&s_ConversionEditor, &s_FocusInputbox1EditorExtInfo},  // ED_CONVERSION
    {&s_ManualTimeEditor, &s_TimeDateEditorExtInfo},  // ED_ORGANIZER_TIMER
    {&s_QP2Editor, &s_SetGreetEditorInfo},  // ED_SET_GREETMSG
    {&s_QP2Editor, &s_NormalEditorExtInfo},  // ED_QP2MODE2_NORMAL
    {&s_QP2Editor, &s_CommonScrollbarEditorExtInfo},  // ED_PRESETMSG
    {&s_EditPassword, &s_PasswordEditorExtInfo},  // ED_DIR_PASSWORD
    {&s_QP2Editor, &s_FocusInputbox1EditorExtInfo},  // ED_FOCUS_INPUTBOX1
    {&s_QP2Editor, &s_FocusInputbox2EditorExtInfo},  // ED_FOCUS_INPUTBOX2
    {&s_QP2Editor, &s_FocusInputbox1EditorExtInfo},  // ED_QP2MODE2_FOCUS1
    {&s_PhoneNumEditor, &s_FocusInputbox1EditorExtInfo},  // ED_SMS_RECIPIENT
    {&s_PhoneNumEditor, &s_FocusInputbox1EditorExtInfo},  // ED_SERVICE_CENTER
    {&s_QP2Editor, &s_CommonScrollbarEditorExtInfo},  // ED_ORG_MEMO
    {&s_UssdEditor, &s_CommonScrollbarEditorExtInfo},  // ED_SS_USSD
    {&s_QP2Editor, &s_FocusInputbox1EditorExtInfo},  // ED_PB_NAME
    {&s_QP2Editor, &s_FocusInputbox1EditorExtInfo},  // ED_PB_NAME2
    {&s_PhoneNumEditor, &s_PBNumberExtInfo},  // ED_PBNUMBER
    {&s_PhoneNumEditor, &s_PBNumberExtInfo},  // ED_PBNUMBER_SIM
    {&s_PhoneNumEditor, &s_FocusInputbox1EditorExtInfo},  // ED_AUTOREJECT
    {&s_QP2Editor, &s_PBSearchExtInfo},  // ED_PBSEARCH
    {&s_QP2Editor, &s_PBContactEditorExtInfo},  // ED_PB_CONTACT
    {&s_QP2Editor, &s_PBContactEditorExtInfo},  // ED_PB_CONTACT_NORMAL
    {&s_QP2Editor, &s_PBContactEditorExtInfo},  // ED_PB_GROUP_MEMBER
    {&s_QP2Editor, &s_PBSearchExtInfo},  // ED_PB_SIMPLE_SEARCH
    {&s_AbcLowerEditor, &s_FocusInputbox1EditorExtInfo},  // ED_ABC_LOWER_FOCUS1
    {&s_AbcLowerEditor, &s_FocusInputbox1EditorExtInfo},  // ED_ABC_LOWER_FOCUS1_1
    {&s_AbcLowerEditor, &s_FocusInputbox2EditorExtInfo},  // ED_ABC_LOWER_FOCUS2
    {&s_QP2AbcEditor, &s_FocusInputbox1EditorExtInfo},  // ED_CMEMAIL
    {&s_QP2AbcEditor, &s_AddWordExtInfo},  // ED_ADDWORD
    {&s_QP2UpperEditor, &s_NormalEditorExtInfo},  // ED_QP2UPPER_NORMAL
    {&s_UrlEditor, &s_CommonScrollbarEditorExtInfo},  // ED_URL
    {&s_PhoneNumEditor, &s_FocusInputbox1EditorExtInfo},  // ED_DIAL_UP
    {&s_IpAdressEditor, &s_FocusInputbox1EditorExtInfo},  // ED_IP_ADDRESS
    {&s_QP2PasswordEditor, &s_FocusInputbox1EditorExtInfo},  // ED_USER_PASSWORD
    {&s_QuillboxEditor, &s_QB7EditorExtInfo},  // ED_QB7
    {&s_QP2AbcEditor, &s_NormalEditorExtInfo},  // ED_QP2ABC_NORMAL
    {&s_QP2SubjectEditor, &s_CommonScrollbarEditorExtInfo},  // ED_MMS_SUBJECT
    {&s_QP2Editor, &s_CommonScrollbarEditorExtInfo},  // ED_MMS_MESSAGE
    {&s_QP2Editor, &s_CommonScrollbarEditorExtInfo},  // ED_MMS_POSTCARD_CAP
    {&s_QP2Editor, &s_CommonScrollbarEditorExtInfo},  // ED_MMS_POSTCARD_MESSAGE
    {&s_QP2Editor, &s_FocusInputbox1EditorExtInfo},  // ED_MMS_POSTCARD
    {&s_QP2Editor, &s_FocusInputbox1EditorExtInfo},  // ED_MMS_POSTCARD_COUNTRY
    {&s_QP2Editor, &s_CommonScrollbarEditorExtInfo},  // ED_MMS_POSTCARD_CREATE_MESSAGE
    {&s_DigitEditor, &s_FocusInputbox1EditorExtInfo},  // ED_MMS_PRINT_ZIP
    {&s_PhoneNumEditor, &s_FocusInputbox1EditorExtInfo},  // ED_MMS_RECIPIENTS_NUM
    {&s_DigitEditor, &s_FocusInputbox1EditorExtInfo},  // ED_MMS_PAGE_TIMING
    {&s_QP2Editor, &s_FocusInputbox1EditorExtInfo},  // ED_MMS_PROFILE_NAME
    {&s_QP2UpperEditor, &s_FocusInputbox1EditorExtInfo},  // ED_QP2UPPER_FOCUS1
    {&s_QP2PasswordEditor, &s_FocusInputbox1EditorExtInfo},  // ED_QP2_PWD_FOCUS1
    {&s_QP2SubjectEditor, &s_CommonScrollbarEditorExtInfo},  // ED_EMAIL_SUBJECT
    {&s_QP2Editor, &s_CommonScrollbarEditorExtInfo},  // ED_EMAIL_MESSAGE
    {&s_QP2Editor, &s_CommonScrollbarEditorExtInfo},  // ED_EMAIL_SIG_NOTE
    {&s_QP2AbcEditor, &s_FocusInputbox1EditorExtInfo},  // ED_EMAIL_ACC_EMAIL
    {&s_QP2Editor, &s_FocusInputbox1EditorExtInfo},  // ED_EMAIL_SETUP_ACC_ACC_NAME
    {&s_QP2AbcEditor, &s_FocusInputbox1EditorExtInfo},  // ED_EMAIL_SETUP_ACC
    {&s_QP2PasswordEditor, &s_FocusInputbox1EditorExtInfo},  // ED_EMAIL_SETUP_ACC_PASSWORD
    {&s_QP2AbcEditor, &s_FocusInputbox1EditorExtInfo},  // ED_EMAIL_RECIPIENT_EMAIL
    {&s_QP2SubjectEditor, &s_FocusInputbox1EditorExtInfo},  // ED_EMAIL_BLOCK_SUBJECT
    {&s_DigitPasswordEditor, &s_FocusInputbox1EditorExtInfo},  // ED_EMAIL_VVM_PASSWORD
    {&s_PhoneNumEditor, &s_FocusInputbox1EditorExtInfo},  // ED_EMAIL_VVM_NOMAL_NUM
    {&s_EditBtPin, &s_FocusInputbox1EditorExtInfo},  // ED_BT_PIN
    {&s_QP2Editor, &s_FocusInputbox1EditorExtInfo},  // ED_BT_FILE_NAME
    {&s_QP2Editor, &s_FocusInputbox1EditorExtInfo},  // ED_VCAL_TEXT1
    {&s_QP2Editor, &s_FocusInputbox2EditorExtInfo},  // ED_VCAL_TEXT2
    {&s_UrlEditor, &s_FocusInputbox1EditorExtInfo},  // ED_WAP_UA
    {&s_DigitEditor, &s_FmAddnEditExtInfo},  // ED_FREQ
    {&s_PhoneNumEditor, &s_FocusInputbox1EditorExtInfo},  // ED_TRACKER_SENDER
    {&s_JavaNumEditor, &s_JavaEditorExtInfo},  // ED_JAVA_QP2_NUM_EDIT
    {&s_JavaABCEditor, &s_JavaEditorExtInfo},  // ED_JAVA_QP2_ABC_EDIT
    {&s_JavaQuickEditor, &s_JavaEditorExtInfo},  // ED_JAVA_QP2_QUICK_EDIT
    {&s_JavaPasswordEditor, &s_JavaEditorExtInfo},  // ED_JAVA_ABC_PASSWORD_EDIT
    {&s_QP2Editor, &s_FocusInputbox1EditorExtInfo},  // ED_SPARE_FOLDER_NAME
    {&s_QP2Editor, &s_FocusInputbox1EditorExtInfo},  // ED_QP2NORMAL_FOCUS1
    {&s_QP2Editor, &s_CommonScrollbarEditorExtInfo},  // ED_VNOTE
    {&s_DigitEditor, &s_FocusInputbox1EditorExtInfo},  // ED_STREAM_UDP_PORT
    {&s_UcsNameEditor, &s_GroupNameExtEditor},  // ED_GROUPNAME
    {&s_PhoneNumEditor, &s_FocusInputbox1EditorExtInfo},  // ED_UREJECTLIST_ADD_NEW_NUMBER
    {&s_UcsNameEditor, &s_UcsNameExtInfo},  // ED_MPLIB_CREATE_PLAYLIST
    {&s_BrowserEditor, &s_BrowserIMEInfo},  // ED_IME
    {&s_BrowserEditor, &s_BrowserIMEInfo},  // ED_IME_TEXTFIELD_ALPHA
    {&s_DigitEditor, &s_BrowserIMEInfo},  // ED_IME_TEXTFIELD_DIGIT
    {&s_UrlEditor, &s_BrowserIMEInfo},  // ED_IME_TEXTFIELD_URL
    {&s_BrowserEditor, &s_BrowserIMEInfo},  // ED_IME_TEXTAREA_ALPHA
    {&s_DigitEditor, &s_BrowserIMEInfo},  // ED_IME_TEXTAREA_DIGIT
    {&s_UrlEditor, &s_BrowserIMEInfo},  // ED_IME_TEXTAREA_URL
    {&s_QP2PasswordEditor, &s_BrowserIMEInfo},  // ED_IME_PASSWORD_ALPHA
    {&s_DigitPasswordEditor, &s_BrowserIMEInfo},  // ED_IME_PASSWORD_DIGIT
    {&s_UcsNameEditor, &s_BrowserIMEInfo},  // ED_PAGEMEMO_RENAME
    {&s_QP2PasswordEditor, &s_FocusInputbox1EditorExtInfo},  // ED_IME_HTTP_AUTH
    {&s_QP2Editor, &s_FocusInputbox1EditorExtInfo},  // ED_PB_POSTAL_DETAILS
    {&s_QP2Editor, &s_FocusInputbox1EditorExtInfo},  // ED_PB_POSTAL_ZIPCODE
    {&s_QP2Editor, &s_FocusInputbox1EditorExtInfo},  // ED_PB_ADN_NAME
    {&s_DigitPasswordEditor, &s_FocusInputbox1EditorExtInfo},  // ED_PB_PASSWORD
    {&s_QP2Editor, &s_ComposerMessageEditorExtInfo},  // ED_COMPOSER_MESSAGE
    {&s_PhoneNumEditor, &s_FocusInputbox1EditorExtInfo},  // ED_COMPOSER_RECIPIENT
    {&s_QP2Editor, &s_FocusInputbox1EditorExtInfo},  // ED_COMPOSER_ATTACHED
    {&s_QP2AbcEditor, &s_FocusInputbox1EditorExtInfo},  // ED_COMPOSER_EMAIL_RECIPIENT
    {&s_QP2Editor, &s_SetupwzardInputboxEditorExtInfo},  // ED_SETUPWIZARD_INPUTBOX
    {&s_ManualTimeEditor, &s_SetupwizardTimeEditorExtInfo},  // ED_SETUPWIZARD_TIME
    {&s_DateEditor, &s_SetupwizardDateEditorExtInfo},  // ED_SETUPWIZARD_DATE
    {&s_QP2Editor, &s_FocusInputbox3EditorExtInfo},  // ED_WAP_GOOGLE_SEARCH2
    {&s_QP2Editor, &s_SyncdmEditorExtInfo},  // ED_SYNCDM_TEXT_ALPHANUMERIC
    {&s_DigitEditor, &s_SyncdmEditorExtInfo},  // ED_SYNCDM_TEXT_NUMERIC
    {&s_DateEditor, &s_SyncdmEditorExtInfo},  // ED_SYNCDM_TEXT_DATE
    {&s_ManualTimeEditor, &s_SyncdmEditorExtInfo},  // ED_SYNCDM_TEXT_TIME
    {&s_PhoneNumEditor, &s_SyncdmEditorExtInfo},  // ED_SYNCDM_TEXT_PHONENUMBER
    {&s_IpAdressEditor, &s_SyncdmEditorExtInfo},  // ED_SYNCDM_TEXT_IPADDRESS
    {&s_QP2PasswordEditor, &s_SyncdmEditorExtInfo},  // ED_SYNCDM_PASSWORD_ALPHANUMERIC
    {&s_DigitPasswordEditor, &s_SyncdmEditorExtInfo},  // ED_SYNCDM_PASSWORD_NUMERIC
    {&s_DigitPasswordEditor, &s_SyncdmEditorExtInfo},  // ED_SYNCDM_PASSWORD_PHONENUMBER
    {&s_DigitPasswordEditor, &s_SyncdmEditorExtInfo},  // ED_SYNCDM_PASSWORD_IPADDRESS
    {&s_QP2Editor, &s_FocusInputbox1EditorExtInfo},  // ED_BT_PHONE_NAME_FOCUS
    {&s_ManualTimeEditor, &s_TimeAMPMEditorExtInfo},  // ED_MANUAL_AMPM_TIME
    {&s_UcsNameEditor, &s_UcsNameExtInfo},  // ED_THEME_NAME
    {&s_UrlEditor, &s_FocusInputbox1EditorExtInfo},  // ED_BOOKMARK_URL
};
