// SMS TPDU coding: the SMS supervisor's two forms of a short message and the coding
// between them.
//
// Encoded form (as the SIM stores a message and as the RP layer carries it): the
// service-centre address {length L in octets 0..12, type, BCD digits} then the TPDU
// (3GPP TS 23.040: SMS-DELIVER, SMS-SUBMIT, SMS-STATUS-REPORT). The length-prefixed form
// adds a first byte with the number of bytes that follow; the status-prefixed form puts
// the SIM status byte first.
//
// Decoded form: t_spm_Sms, the records the applications exchange with the supervisor.
//
// Encoded messages come from the network, the SIM and the AT port: every decoder takes the
// number of bytes it may read and checks each length (service-centre address, address
// digits, TP-UDL, UDHL, each header element) before reading. A message that does not fit
// its own lengths decodes to status 0 (a free record, a message to refuse).
#pragma once

#include "base/types.h"
#include "supervisor/upv_numbers.h"

// ---- decoded records ---------------------------------------------------------------------------------
// First octets, one-bit fields counted from bit 0 (the octet on air is built from them).
struct t_spm_SubByte1 {
  u8 v_RP : 1;
  u8 v_UDHI : 1;
  u8 v_SRR : 1;
  u8 v_VPF : 2;  // the TP-VPF value: 0 none, 1 enhanced, 2 relative, 3 absolute
  u8 v_RD : 1;
  u8 : 2;
};
struct t_spm_DelByte1 {
  u8 v_RP : 1;
  u8 v_UDHI : 1;
  u8 v_SRI : 1;
  u8 : 2;
  u8 v_MMS : 1;
  u8 : 2;
};
struct t_spm_SRByte1 {
  u8 : 2;
  u8 v_SRQ : 1;
  u8 : 2;
  u8 v_MMS : 1;
  u8 : 2;
};

constexpr u8 SPM_PID_NONE = 0xFF;
struct t_spm_ProtocolIdentifier {
  u8 v_MsgType;          // 0 short message, 1..7 replace types, 31, 60..63; SPM_PID_NONE
  u8 v_TelematicDevice;  // low 5 bits of a 001xxxxx TP-PID; SPM_PID_NONE
};

constexpr u8 SPM_ALPHABET_GSM = 0;
constexpr u8 SPM_ALPHABET_8BIT = 1;
constexpr u8 SPM_ALPHABET_UCS2 = 2;
constexpr u8 SPM_ALPHABET_8BIT_ALT = 4;  // accepted as 8-bit on encoding
constexpr u8 SPM_CLASS_NONE = 4;
struct t_spm_DataCodingScheme {
  u8 v_Alphabet;
  u8 v_Class;        // 0..3, SPM_CLASS_NONE
  u8 v_CodingGroup;  // 0 general, 1 automatic deletion, 2 waiting discard, 3 waiting store,
                     // 4 waiting store UCS-2, 5 data coding
};

struct t_spm_AsoluteTime {
  char a_Year[3];  // two digits and NUL
  char a_Month[3];
  char a_Day[3];
  char a_Hour[3];
  char a_Minute[3];
  char a_Second[3];
  char a_TimeZone[3];  // quarters of an hour
  char a_DiffSign[2];  // "+" or "-"
};
struct t_spm_RelativeTime {
  u8 v_NbMinutes;
  u8 v_NbHours;
  u8 v_NbDays;
  u8 v_NbWeeks;
};
// An absent validity period is all 0xFF.
union t_spm_TimeInfo {
  t_spm_AsoluteTime s_Absolute;
  t_spm_RelativeTime s_Relative;
  u8 a_Raw[24];
};
constexpr u8 SPM_TIME_RELATIVE = 2;
constexpr u8 SPM_TIME_ABSOLUTE = 3;

struct t_spm_ConcatInfo {
  u8 v_ConcatFlag;  // 1 when the message is one part of several
  u8 v_ConcatMsgRef;
  u8 v_MaxConcatMsg;
  u8 v_ConcatSequencePos;
};

// User data, raw form: byte 0 the TP-UDL, then the octets as on air (header included).
// Decoded 8-bit form: {0, length, octets after the header}. Decoded 7-bit form: the
// platform's text, zero-terminated. Decoded UCS-2 form: {0x80, characters, UCS-2 bytes}.
constexpr u32 SPM_USER_DATA_SIZE = 161;

struct t_spm_DeliverMessageTPDU {
  t_spm_DelByte1 v_BitFieldByte1;
  t_upv_ShortPhoneNumber s_OriAdd;
  t_spm_ProtocolIdentifier s_PID;
  t_spm_DataCodingScheme s_DCS;
  t_spm_TimeInfo u_SCTS;
  t_spm_ConcatInfo s_ConcatInfo;
  u8 a_UserData[SPM_USER_DATA_SIZE];
};
struct t_spm_SubmitMessageTPDU {
  t_spm_SubByte1 v_BitFieldByte1;
  u8 v_MsgRef;
  t_upv_ShortPhoneNumber s_DestAdd;
  t_spm_ProtocolIdentifier s_PID;
  t_spm_DataCodingScheme s_DCS;
  t_spm_TimeInfo u_VP;
  t_spm_ConcatInfo s_ConcatInfo;
  u8 a_UserData[SPM_USER_DATA_SIZE];
};
struct t_spm_StatusReportTPDU {
  t_spm_SRByte1 v_BitFieldByte1;
  u8 v_MsgRef;
  t_upv_ShortPhoneNumber s_RecipAdd;
  t_spm_TimeInfo u_SCTS;
  t_spm_TimeInfo u_DT;  // discharge time
  u8 v_PreviousMsgStatus;  // TP-ST
};
union t_spm_SmsTPDU {
  t_spm_DeliverMessageTPDU s_Deliver;
  t_spm_SubmitMessageTPDU s_Submit;
  t_spm_StatusReportTPDU s_StatusReport;
};

// SIM status bytes of EF-SMS.
constexpr u8 SPM_STATUS_FREE = 0;
constexpr u8 SPM_STATUS_READ = 1;
constexpr u8 SPM_STATUS_TO_BE_READ = 3;
constexpr u8 SPM_STATUS_SENT = 5;
constexpr u8 SPM_STATUS_TO_BE_SENT = 7;
constexpr u8 SPM_STATUS_REPORT_READ = 25;
constexpr u8 SPM_STATUS_REPORT_TO_BE_READ = 27;
constexpr u8 SPM_STATUS_RECEIVED = 255;  // given to the decoder: a message from the network

struct t_spm_Sms {
  u8 v_Status;
  t_upv_ShortPhoneNumber s_ServCentAdd;
  t_spm_SmsTPDU u_SmsTPDU;
};

// Sizes of the encoded forms.
constexpr u32 SPM_SCA_MAX = 12;         // service-centre address octets after its length
constexpr u32 SPM_PDU_MAX = 176;        // service-centre address and TPDU
constexpr u32 SPM_LENGTH_AND_PDU = 177;  // the length-prefixed buffer

// ---- what decoding tells the receive path --------------------------------------------------------------
// Message-waiting indications found while decoding with the update flag (data coding
// scheme groups 1100..1110 and the header's special-message indication), by type: 0 voice,
// 1 fax, 2 e-mail, 3 other.
constexpr u8 SPM_IND_UNTOUCHED = 0xFF;
struct t_spm_SpecialInd {
  u8 v_Indication;  // 1 set, 0 clear, SPM_IND_UNTOUCHED
  u8 v_Store;       // 1 store the message, 2 discard it
  u8 v_Count;       // messages waiting (header indications)
};
struct t_spm_CodecState {
  u8 v_CompressedUserData;      // the last data coding scheme asked for compression
  u8 v_spm_PortAddressPresent;  // the last port check found a port element
  u16 v_DestPort;
  u16 v_SourcePort;
  t_spm_SpecialInd a_Indications[4];
};
extern t_spm_CodecState s_spm_Codec;
// Back to the power-on values (the supervisor's initialisation calls it).
void spm2_0InitCodec();
// The indications back to untouched before a message is decoded.
void spm2_2ClearIndications();

// ---- coding ----------------------------------------------------------------------------------------
constexpr u8 SPM_TPDU_DELIVER = 0;
constexpr u8 SPM_TPDU_SUBMIT = 1;
constexpr u8 SPM_TPDU_STATUS_REPORT = 2;

// Decodes `length` bytes of service-centre address and TPDU into `sms`. `status` 255 is a
// message from the network. Returns the record's status, 0 when the bytes are not a message.
u8 spm2_5DecodeSms(const u8* encoded, u32 length, t_spm_Sms* sms, u8 status);
// The TPDU decoders: 1 when the TPDU fitted its `length` bytes, 0 otherwise.
u8 spm2_8DecodeDeliverTPDU(const u8* tpdu, u32 length, t_spm_DeliverMessageTPDU* out, u8 update);
u8 spm2_7DecodeSubmitTPDU(const u8* tpdu, u32 length, t_spm_SubmitMessageTPDU* out, u8 update);
u8 spm2_9DecodeStatusReportTPDU(const u8* tpdu, u32 length, t_spm_StatusReportTPDU* out);
// Length-prefixed form into `out` (out_size bytes): a DELIVER for status 1 or 3, else a
// SUBMIT. Returns the length byte (0 when the message does not fit).
u8 spm2_35EncodeSms(const t_spm_Sms* sms, u8* out, u32 out_size);

// A TPDU address at `in` (avail bytes): its octets (length and type included), 0 when it
// does not fit or has more than 20 digits.
u32 spm2_10DecodeTPDUAddress(const u8* in, u32 avail, t_upv_ShortPhoneNumber* out);
// The address in TPDU form into `out` (max bytes); its octets, 0 when it does not fit.
u32 spm2_38EncodeTPDUAddress(const t_upv_ShortPhoneNumber* address, u8* out, u32 max);
// {L, type, digits} of a service-centre number into `out` (13 bytes); returns L.
u8 spm2_170EncodeNumber(const t_upv_ShortPhoneNumber* number, u8* out);
u32 spm2_46NbBytesForDecodedTPDUAdd(const t_upv_ShortPhoneNumber* address);
u32 spm2_47NbBytesForEncodedTPDUAdd(u8 semi_octets);
void spm2_11DecodePID(u8 pid, t_spm_ProtocolIdentifier* out);
u8 spm2_39EncodePID(const t_spm_ProtocolIdentifier* pid);
void spm2_12DecodeDCS(u8 dcs, t_spm_DataCodingScheme* out, u8 update);
u8 spm2_40EncodeDCS(const t_spm_DataCodingScheme* dcs);
// Seven octets (absolute) or one (relative).
void spm2_13DecodeTimeInfo(const u8* in, u8 format, t_spm_TimeInfo* out);
// Returns the octets written (7 or 1).
u32 spm2_41EncodeTimeInfo(const t_spm_TimeInfo* time, u8 format, u8* out);

// ---- encoded PDUs in place -------------------------------------------------------------------------------
// The TPDU starts at `tpdu` with `length` bytes readable.
u8 spm2_155GetTypePDU(u8 first_octet);
// TPDU length of a SUBMIT or DELIVER; 255 for a status report or a TPDU that does not fit.
u8 spm2_108GetLengthOfTpduSms(const u8* tpdu, u32 length);
// Positions in a SUBMIT (0 when absent or outside the bytes).
u32 spm2_157GetPosVPInSmsSubmitPDU(const u8* tpdu, u32 length);
u32 spm2_156GetLengthVPInSmsSubmitPDU(const u8* tpdu);
u32 spm2_158GetPosUDLInSmsSubmitPDU(const u8* tpdu, u32 length);
// Replace the service-centre address of a length-prefixed (177 bytes) or status-prefixed
// (176 bytes) message, or the destination of a length-prefixed SUBMIT; 1 done, 0 when the
// message held does not fit its own lengths (left unchanged). A message that would grow
// past the buffer has its TPDU cut.
u8 spm2_101EncodeNewScaInLengthAndMsgPdu(u8* pdu, const t_upv_ShortPhoneNumber* sca);
u8 spm2_110EncodeNewScaInStatusAndMsgPdu(u8* pdu, const t_upv_ShortPhoneNumber* sca);
u8 spm2_112EncodeNewDaInLengthAndMsgPdu(u8* pdu, const t_upv_ShortPhoneNumber* da);

// Elements spm2_100ExtractElementInEncodedSms gives from a length-prefixed message.
enum t_spm_Element : u8 {
  SPM_ELEMENT_FIRST_OCTET = 0,
  SPM_ELEMENT_ORIGINATOR = 1,
  SPM_ELEMENT_DCS = 2,
  SPM_ELEMENT_MSG_REF = 3,
  SPM_ELEMENT_DESTINATION = 4,
  SPM_ELEMENT_SCA = 5,
  SPM_ELEMENT_TIME_STAMP = 6,
  SPM_ELEMENT_USER_DATA = 7,
};
// One element of the length-prefixed message `pdu` (177 bytes): first octet, DCS and message
// reference into a u8; addresses into a t_upv_ShortPhoneNumber; the time stamp into a
// t_spm_TimeInfo; the user data, decoded, into SPM_USER_DATA_SIZE bytes. 1 done, 0 when
// the element is not one of the message's type or the message does not fit.
u8 spm2_100ExtractElementInEncodedSms(const u8* pdu, void* out, u8 element);

// ---- user data ---------------------------------------------------------------------------------------
// Raw user data `raw` (its TP-UDL at byte 0, `size` bytes held) to `text`
// (SPM_USER_DATA_SIZE bytes): decode 0 copies the raw form, 1 decodes it. The header's
// concatenation goes to `concat` (when not null); update 1 records its special-message
// indications. Returns 1, or 0 when the user data does not fit its lengths.
u8 spm4_100DecodeUDHAndUDInBasicFormat(const u8* raw, u32 size, u8 alphabet, u8 decode, u8 udhi,
                                       t_spm_ConcatInfo* concat, u8* text, u8 update);
// 1 when the header's elements end exactly at its end inside the bytes held.
u8 spm4_152CheckUDHLValidity(const u8* raw, u32 size);
// The decoded text (as spm4_100 decodes it) to raw user data (SPM_USER_DATA_SIZE bytes);
// returns the TP-UDL.
u8 spm4_005EncodeUDHAndUDFromBasicFormat(const u8* text, u8 alphabet, u8* raw);
// The header's port element (the last one wins) into s_spm_Codec; 1 when found.
u8 spm2_153CheckForPortAddressInUDH(const u8* raw, u32 size);
// 1 when the header holds a WCMP element.
u8 spm2_154CheckForWCMPInUDH(const u8* raw, u32 size);
