// The look's applications as the look calls them: each slot's initialiser and callbacks, and
// the screen scripts the root state machine starts. Each application defines its own in its
// folder; the look's slot tables and root tables name them here.
#pragma once

#include "mmi_core/lk_mcc.h"

// slot 0: cal
void cal0_0init();
void cal0_1bs(const t_mcc* instruction);
void cal0_2rp(void* message, u8 message_type);
void cal0_3ip(void* message, const t_mcc* instruction);
u8 cal0_4if(void* message, const t_mcc* instruction);
void cal0_5task(const t_mcc* instruction);
void cal0_6menu(const t_mcc* instruction);
u8 cal0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_cal_cnf_err_tab;
// The call table: 1 when a call is in the state (t_CallState); the call settings of the key
// tones: DTMF tones for a second call, ringtone stopped for the call, DTMF sending in calls.
u8 cal4_3IsCallInState(u8 state);
void cal4_SetCallState(u8 call, u8 state);
void cal4_InitTable();
extern u8 gv_DtmfSet, gv_CallStopRingtone, gv_SendDtmfInCall;

// slot 1: net
void net0_0init();
void net0_1bs(const t_mcc* instruction);
void net0_2rp(void* message, u8 message_type);
void net0_3ip(void* message, const t_mcc* instruction);
u8 net0_4if(void* message, const t_mcc* instruction);
void net0_5task(const t_mcc* instruction);
void net0_6menu(const t_mcc* instruction);
u8 net0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_net_cnf_err_tab;

// slot 2: sec
void sec0_0init();
void sec0_1bs(const t_mcc* instruction);
void sec0_2rp(void* message, u8 message_type);
void sec0_3ip(void* message, const t_mcc* instruction);
u8 sec0_4if(void* message, const t_mcc* instruction);
void sec0_5task(const t_mcc* instruction);
void sec0_6menu(const t_mcc* instruction);
u8 sec0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_sec_cnf_err_tab;

// slot 3: ss
void ss0_0init();
void ss0_1bs(const t_mcc* instruction);
void ss0_2rp(void* message, u8 message_type);
void ss0_3ip(void* message, const t_mcc* instruction);
u8 ss0_4if(void* message, const t_mcc* instruction);
void ss0_5task(const t_mcc* instruction);
void ss0_6menu(const t_mcc* instruction);
u8 ss0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_ss_cnf_err_tab;

// slot 4: acc
void acc0_0init();
void acc0_1bs(const t_mcc* instruction);
void acc0_2rp(void* message, u8 message_type);
void acc0_3ip(void* message, const t_mcc* instruction);
u8 acc0_4if(void* message, const t_mcc* instruction);
void acc0_5task(const t_mcc* instruction);
void acc0_6menu(const t_mcc* instruction);
u8 acc0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_acc_cnf_err_tab;

// slot 5: pap
void pap0_0init();
void pap0_1bs(const t_mcc* instruction);
void pap0_2rp(void* message, u8 message_type);
void pap0_3ip(void* message, const t_mcc* instruction);
u8 pap0_4if(void* message, const t_mcc* instruction);
void pap0_5task(const t_mcc* instruction);
void pap0_6menu(const t_mcc* instruction);
u8 pap0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_pap_cnf_err_tab;

// slot 6: cb
void cb0_0init();
void cb0_1bs(const t_mcc* instruction);
void cb0_2rp(void* message, u8 message_type);
void cb0_3ip(void* message, const t_mcc* instruction);
u8 cb0_4if(void* message, const t_mcc* instruction);
void cb0_5task(const t_mcc* instruction);
void cb0_6menu(const t_mcc* instruction);
u8 cb0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_cb_cnf_err_tab;

// slot 7: sms
void sms0_0init();
void sms0_1bs(const t_mcc* instruction);
void sms0_2rp(void* message, u8 message_type);
void sms0_3ip(void* message, const t_mcc* instruction);
u8 sms0_4if(void* message, const t_mcc* instruction);
void sms0_5task(const t_mcc* instruction);
void sms0_6menu(const t_mcc* instruction);
u8 sms0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_sms_cnf_err_tab;

// slot 8: ed
void ed0_0init();
void ed0_1bs(const t_mcc* instruction);
void ed0_2rp(void* message, u8 message_type);
void ed0_3ip(void* message, const t_mcc* instruction);
u8 ed0_4if(void* message, const t_mcc* instruction);
void ed0_5task(const t_mcc* instruction);
void ed0_6menu(const t_mcc* instruction);
u8 ed0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_ed_cnf_err_tab;

// slot 9: set
void set0_0init();
void set0_1bs(const t_mcc* instruction);
void set0_2rp(void* message, u8 message_type);
void set0_3ip(void* message, const t_mcc* instruction);
u8 set0_4if(void* message, const t_mcc* instruction);
void set0_5task(const t_mcc* instruction);
void set0_6menu(const t_mcc* instruction);
u8 set0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_set_cnf_err_tab;

// slot 10: aoc
void aoc0_0init();
void aoc0_1bs(const t_mcc* instruction);
void aoc0_2rp(void* message, u8 message_type);
void aoc0_3ip(void* message, const t_mcc* instruction);
u8 aoc0_4if(void* message, const t_mcc* instruction);
void aoc0_5task(const t_mcc* instruction);
void aoc0_6menu(const t_mcc* instruction);
u8 aoc0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_aoc_cnf_err_tab;

// slot 11: st
void st0_0init();
void st0_1bs(const t_mcc* instruction);
void st0_2rp(void* message, u8 message_type);
void st0_3ip(void* message, const t_mcc* instruction);
u8 st0_4if(void* message, const t_mcc* instruction);
void st0_5task(const t_mcc* instruction);
void st0_6SimAtMenu(const t_mcc* instruction);
u8 st0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_st_cnf_err_tab;

// slot 12: int
void int0_0init();
void int0_1bs(const t_mcc* instruction);
void int0_2rp(void* message, u8 message_type);
void int0_3ip(void* message, const t_mcc* instruction);
u8 int0_4if(void* message, const t_mcc* instruction);
void int0_5task(const t_mcc* instruction);
void int0_6menu(const t_mcc* instruction);
u8 int0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_int_cnf_err_tab;

// slot 13: at
void at0_0init();
void at0_1bs(const t_mcc* instruction);
void at0_2rp(void* message, u8 message_type);
void at0_3ip(void* message, const t_mcc* instruction);
u8 at0_4if(void* message, const t_mcc* instruction);
void at0_5task(const t_mcc* instruction);
void at0_6menu(const t_mcc* instruction);
u8 at0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_at_cnf_err_tab;

// slot 14: wap
void wap0_0init();
void wap0_1bs(const t_mcc* instruction);
void wap0_2rp(void* message, u8 message_type);
void wap0_3ip(void* message, const t_mcc* instruction);
u8 wap0_4if(void* message, const t_mcc* instruction);
void wap0_5task(const t_mcc* instruction);
void wap0_6menu(const t_mcc* instruction);
u8 wap0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_wap_cnf_err_tab;

// slot 15: fm
void fm0_0init();
void fm0_1bs(const t_mcc* instruction);
void fm0_2rp(void* message, u8 message_type);
void fm0_3ip(void* message, const t_mcc* instruction);
u8 fm0_4if(void* message, const t_mcc* instruction);
void fm0_5task(const t_mcc* instruction);
void fm0_6menu(const t_mcc* instruction);
u8 fm0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_fm_cnf_err_tab;

// slot 16: srg
void srg0_0init();
void srg0_1bs(const t_mcc* instruction);
void srg0_2rp(void* message, u8 message_type);
void srg0_3ip(void* message, const t_mcc* instruction);
u8 srg0_4if(void* message, const t_mcc* instruction);
void srg0_5task(const t_mcc* instruction);
void srg0_6menu(const t_mcc* instruction);
u8 srg0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_srg_cnf_err_tab;

// slot 17: pim
void pim0_0init();
void pim0_1bs(const t_mcc* instruction);
void pim0_2rp(void* message, u8 message_type);
void pim0_3ip(void* message, const t_mcc* instruction);
u8 pim0_4if(void* message, const t_mcc* instruction);
void pim0_5task(const t_mcc* instruction);
void pim0_6menu(const t_mcc* instruction);
u8 pim0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_pim_cnf_err_tab;

// slot 18: app
void app0_0init();
void app0_1bs(const t_mcc* instruction);
void app0_2rp(void* message, u8 message_type);
void app0_3ip(void* message, const t_mcc* instruction);
u8 app0_4if(void* message, const t_mcc* instruction);
void app0_5task(const t_mcc* instruction);
void app0_6menu(const t_mcc* instruction);
u8 app0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_app_cnf_err_tab;

// slot 19: tst
void tst0_0init();
void tst0_1bs(const t_mcc* instruction);
void tst0_2rp(void* message, u8 message_type);
void tst0_3ip(void* message, const t_mcc* instruction);
u8 tst0_4if(void* message, const t_mcc* instruction);
void tst0_5task(const t_mcc* instruction);
void tst0_6menu(const t_mcc* instruction);
u8 tst0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_tst_cnf_err_tab;

// slot 20: alarm
void alarm0_0init();
void alarm0_1bs(const t_mcc* instruction);
void alarm0_2rp(void* message, u8 message_type);
void alarm0_3ip(void* message, const t_mcc* instruction);
u8 alarm0_4if(void* message, const t_mcc* instruction);
void alarm0_5task(const t_mcc* instruction);
void alarm0_6menu(const t_mcc* instruction);
u8 alarm0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_alarm_cnf_err_tab;

// slot 21: tmdt
void tmdt0_0init();
void tmdt0_1bs(const t_mcc* instruction);
void tmdt0_2rp(void* message, u8 message_type);
void tmdt0_3ip(void* message, const t_mcc* instruction);
u8 tmdt0_4if(void* message, const t_mcc* instruction);
void tmdt0_5task(const t_mcc* instruction);
void tmdt0_6menu(const t_mcc* instruction);
u8 tmdt0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_tmdt_cnf_err_tab;

// slot 22: calc
void calc0_0init();
void calc0_1bs(const t_mcc* instruction);
void calc0_2rp(void* message, u8 message_type);
void calc0_3ip(void* message, const t_mcc* instruction);
u8 calc0_4if(void* message, const t_mcc* instruction);
void calc0_5task(const t_mcc* instruction);
void calc0_6menu(const t_mcc* instruction);
u8 calc0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_calc_cnf_err_tab;

// slot 23: watch
void watch0_0init();
void watch0_1bs(const t_mcc* instruction);
void watch0_2rp(void* message, u8 message_type);
void watch0_3ip(void* message, const t_mcc* instruction);
u8 watch0_4if(void* message, const t_mcc* instruction);
void watch0_5task(const t_mcc* instruction);
void watch0_6menu(const t_mcc* instruction);
u8 watch0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_watch_cnf_err_tab;

// slot 25: mms
void mms0_0init();
void mms0_1bs(const t_mcc* instruction);
void mms0_2rp(void* message, u8 message_type);
void mms0_3ip(void* message, const t_mcc* instruction);
u8 mms0_4if(void* message, const t_mcc* instruction);
void mms0_5task(const t_mcc* instruction);
void mms0_6menu(const t_mcc* instruction);
u8 mms0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_mms_cnf_err_tab;

// slot 26: java
void java0_1bs(const t_mcc* instruction);
void java0_2rp(void* message, u8 message_type);
void java0_3ip(void* message, const t_mcc* instruction);
u8 java0_4if(void* message, const t_mcc* instruction);
void java0_5task(const t_mcc* instruction);
void java0_6menu(const t_mcc* instruction);
u8 java0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_java_cnf_err_tab;

// slot 27: email
void email0_0init();
void email0_1bs(const t_mcc* instruction);
void email0_2rp(void* message, u8 message_type);
void email0_3ip(void* message, const t_mcc* instruction);
u8 email0_4if(void* message, const t_mcc* instruction);
void email0_5task(const t_mcc* instruction);
void email0_6menu(const t_mcc* instruction);
u8 email0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_email_cnf_err_tab;

// slot 28: camera
void camera0_0init();
void camera0_1bs(const t_mcc* instruction);
void camera0_2rp(void* message, u8 message_type);
void camera0_3ip(void* message, const t_mcc* instruction);
u8 camera0_4if(void* message, const t_mcc* instruction);
void camera0_5task(const t_mcc* instruction);
void camera0_6menu(const t_mcc* instruction);
u8 camera0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_camera_cnf_err_tab;

// slot 29: camcorder
void camcorder0_0init();
void camcorder0_1bs(const t_mcc* instruction);
void camcorder0_2rp(void* message, u8 message_type);
void camcorder0_3ip(void* message, const t_mcc* instruction);
u8 camcorder0_4if(void* message, const t_mcc* instruction);
void camcorder0_5task(const t_mcc* instruction);
void camcorder0_6menu(const t_mcc* instruction);
u8 camcorder0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_camcorder_cnf_err_tab;

// slot 31: mp
void mp0_0init();
void mp0_1bs(const t_mcc* instruction);
void mp0_2rp(void* message, u8 message_type);
void mp0_3ip(void* message, const t_mcc* instruction);
u8 mp0_4if(void* message, const t_mcc* instruction);
void mp0_5task(const t_mcc* instruction);
void mp0_6menu(const t_mcc* instruction);
u8 mp0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_mp_cnf_err_tab;

// slot 32: mpa
void mpa0_0init();
void mpa0_1bs(const t_mcc* instruction);
void mpa0_2rp(void* message, u8 message_type);
void mpa0_3ip(void* message, const t_mcc* instruction);
u8 mpa0_4if(void* message, const t_mcc* instruction);
void mpa0_5task(const t_mcc* instruction);
void mpa0_6menu(const t_mcc* instruction);
u8 mpa0_7rout(t_mes* mes, u8* restore);

// slot 33: mplib
void mplib0_0init();
void mplib0_1bs(const t_mcc* instruction);
void mplib0_2rp(void* message, u8 message_type);
void mplib0_3ip(void* message, const t_mcc* instruction);
u8 mplib0_4if(void* message, const t_mcc* instruction);
void mplib0_5task(const t_mcc* instruction);
void mplib0_6menu(const t_mcc* instruction);
u8 mplib0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_mplib_cnf_err_tab;

// slot 34: mpv
void mpv0_0init();
void mpv0_1bs(const t_mcc* instruction);
void mpv0_2rp(void* message, u8 message_type);
void mpv0_3ip(void* message, const t_mcc* instruction);
u8 mpv0_4if(void* message, const t_mcc* instruction);
void mpv0_5task(const t_mcc* instruction);
void mpv0_6menu(const t_mcc* instruction);
u8 mpv0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_mpv_cnf_err_tab;

// slot 35: mps
void mps0_0init();
void mps0_1bs(const t_mcc* instruction);
void mps0_2rp(void* message, u8 message_type);
void mps0_3ip(void* message, const t_mcc* instruction);
u8 mps0_4if(void* message, const t_mcc* instruction);
void mps0_5task(const t_mcc* instruction);
void mps0_6menu(const t_mcc* instruction);
u8 mps0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_mps_cnf_err_tab;

// slot 37: bt
void bt0_0init();
void bt0_1bs(const t_mcc* instruction);
void bt0_2rp(void* message, u8 message_type);
void bt0_3ip(void* message, const t_mcc* instruction);
u8 bt0_4if(void* message, const t_mcc* instruction);
void bt0_5task(const t_mcc* instruction);
void bt0_6menu(const t_mcc* instruction);
u8 bt0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_bt_cnf_err_tab;

// slot 39: mmid
void mmid0_0init();
void mmid0_1bs(const t_mcc* instruction);
void mmid0_2rp(void* message, u8 message_type);
void mmid0_3ip(void* message, const t_mcc* instruction);
u8 mmid0_4if(void* message, const t_mcc* instruction);
void mmid0_5task(const t_mcc* instruction);
void mmid0_6menu(const t_mcc* instruction);
u8 mmid0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_mmid_cnf_err_tab;

// slot 40: mmids
void mmids0_0init();
void mmids0_1bs(const t_mcc* instruction);
void mmids0_2rp(void* message, u8 message_type);
void mmids0_3ip(void* message, const t_mcc* instruction);
u8 mmids0_4if(void* message, const t_mcc* instruction);
void mmids0_5task(const t_mcc* instruction);
void mmids0_6menu(const t_mcc* instruction);
u8 mmids0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_mmids_cnf_err_tab;

// slot 41: mmidm
void mmidm0_0init();
void mmidm0_1bs(const t_mcc* instruction);
void mmidm0_2rp(void* message, u8 message_type);
void mmidm0_3ip(void* message, const t_mcc* instruction);
u8 mmidm0_4if(void* message, const t_mcc* instruction);
void mmidm0_5task(const t_mcc* instruction);
void mmidm0_6menu(const t_mcc* instruction);
u8 mmidm0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_mmidm_cnf_err_tab;

// slot 42: fbox
void fbox0_0init();
void fbox0_1bs(const t_mcc* instruction);
void fbox0_2rp(void* message, u8 message_type);
void fbox0_3ip(void* message, const t_mcc* instruction);
u8 fbox0_4if(void* message, const t_mcc* instruction);
void fbox0_5task(const t_mcc* instruction);
void fbox0_6menu(const t_mcc* instruction);
u8 fbox0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_fbox_cnf_err_tab;

// slot 43: mx
void mx0_0init();
void mx0_1bs(const t_mcc* instruction);
void mx0_2rp(void* message, u8 message_type);
void mx0_3ip(void* message, const t_mcc* instruction);
u8 mx0_4if(void* message, const t_mcc* instruction);
void mx0_5task(const t_mcc* instruction);
void mx0_6menu(const t_mcc* instruction);
u8 mx0_7rout(t_mes* mes, u8* restore);

// slot 44: messages
void messages0_0init();
void messages0_1bs(const t_mcc* instruction);
void messages0_2rp(void* message, u8 message_type);
void messages0_3ip(void* message, const t_mcc* instruction);
u8 messages0_4if(void* message, const t_mcc* instruction);
void messages0_5task(const t_mcc* instruction);
void messages0_6menu(const t_mcc* instruction);
u8 messages0_7rout(t_mes* mes, u8* restore);

// slot 46: prt
void prt0_0init();
void prt0_1bs(const t_mcc* instruction);
void prt0_2rp(void* message, u8 message_type);
void prt0_3ip(void* message, const t_mcc* instruction);
u8 prt0_4if(void* message, const t_mcc* instruction);
void prt0_5task(const t_mcc* instruction);
void prt0_6menu(const t_mcc* instruction);
u8 prt0_7rout(t_mes* mes, u8* restore);

// slot 47: pb
void pb0_0init();
void pb0_1bs(const t_mcc* instruction);
void pb0_2rp(void* message, u8 message_type);
void pb0_3ip(void* message, const t_mcc* instruction);
u8 pb0_4if(void* message, const t_mcc* instruction);
void pb0_5task(const t_mcc* instruction);
void pb0_6menu(const t_mcc* instruction);
u8 pb0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_pb_cnf_err_tab;

// slot 48: imgeditor
void imgeditor0_0init();
void imgeditor0_1bs(const t_mcc* instruction);
void imgeditor0_2rp(void* message, u8 message_type);
void imgeditor0_3ip(void* message, const t_mcc* instruction);
u8 imgeditor0_4if(void* message, const t_mcc* instruction);
void imgeditor0_5task(const t_mcc* instruction);
void imgeditor0_6menu(const t_mcc* instruction);
u8 imgeditor0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_imgeditor_cnf_err_tab;

// slot 49: imgapp
void imgapp0_1bs(const t_mcc* instruction);
void imgapp0_2rp(void* message, u8 message_type);
void imgapp0_3ip(void* message, const t_mcc* instruction);
u8 imgapp0_4if(void* message, const t_mcc* instruction);
void imgapp0_5task(const t_mcc* instruction);
void imgapp0_6menu(const t_mcc* instruction);
u8 imgapp0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_imgapp_cnf_err_tab;

// slot 51: vnt
void vnt0_0init();
void vnt0_1bs(const t_mcc* instruction);
void vnt0_2rp(void* message, u8 message_type);
void vnt0_3ip(void* message, const t_mcc* instruction);
u8 vnt0_4if(void* message, const t_mcc* instruction);
void vnt0_5task(const t_mcc* instruction);
void vnt0_6menu(const t_mcc* instruction);
u8 vnt0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_vnt_cnf_err_tab;

// slot 52: expl
void expl0_1bs(const t_mcc* instruction);
void expl0_2rp(void* message, u8 message_type);
void expl0_3ip(void* message, const t_mcc* instruction);
u8 expl0_4if(void* message, const t_mcc* instruction);
void expl0_5task(const t_mcc* instruction);
void expl0_6menu(const t_mcc* instruction);
u8 expl0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_expl_cnf_err_tab;

// slot 53: ucs
void ucs0_0init();
void ucs0_1bs(const t_mcc* instruction);
void ucs0_2rp(void* message, u8 message_type);
void ucs0_3ip(void* message, const t_mcc* instruction);
u8 ucs0_4if(void* message, const t_mcc* instruction);
void ucs0_5task(const t_mcc* instruction);
void ucs0_6menu(const t_mcc* instruction);
u8 ucs0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_ucs_cnf_err_tab;

// slot 54: nset
void nset0_0init();
void nset0_1bs(const t_mcc* instruction);
void nset0_2rp(void* message, u8 message_type);
void nset0_3ip(void* message, const t_mcc* instruction);
u8 nset0_4if(void* message, const t_mcc* instruction);
void nset0_5task(const t_mcc* instruction);
void nset0_6menu(const t_mcc* instruction);
u8 nset0_7rout(t_mes* mes, u8* restore);
extern const t_ce_table ga_nset_cnf_err_tab;

// Screen scripts the root state machine starts.
extern const t_mcc mcc_acc_error_ind[];
extern const t_mcc mcc_acc_pin_status_ind[];
extern const t_mcc mcc_acc_pin_verify_rsp[];
extern const t_mcc mcc_acc_sim_card_in_ind[];
extern const t_mcc mcc_acc_sim_card_out_ind[];
// The power-on and idle-screen selection's scripts of the SIM, security, call, data, AT
// and toolkit applications.
extern const t_mcc mcc_acc_pin_status_check[], mcc_acc_enter_pin1[], mcc_acc_phone_lock[], mcc_acc_unblock_pin1[],
    mcc_acc_unblock_pin1_new[], mcc_acc_unblock_pin1_cnf[], mcc_acc_state_failure[], mcc_sec_unblock_pin1[],
    mcc_sec_unblock_pin1_new[], mcc_sec_unblock_pin1_cnf[], mcc_call_back_to_call[], mcc_call_sos[],
    mcc_call_display_autoredial_mode[], mcc_int_back_to_call[], mcc_at_back_to_at_screen[],
    mcc_st_display_text_ind_wait_state2[], mcc_st_get_input_ind_wait_state2[], mcc_st_notification_ind_wait_state2[],
    mcc_tst_vector_font_init[];
extern const t_mcc mcc_alarm_by_autopower[];
extern const t_mcc mcc_alarm_event_ind[];
extern const t_mcc mcc_aoc_call_cost_ind[];
extern const t_mcc mcc_aoc_call_services_ind[];
extern const t_mcc mcc_appl_pdp_act_icon_on_ind[];
extern const t_mcc mcc_appl_pdp_deact_icon_off_ind[];
extern const t_mcc mcc_async_req_mmi_confirm_ind[];
extern const t_mcc mcc_async_req_mmi_popup_display_ind[];
extern const t_mcc mcc_bt_atcmd_dut_ind[];
extern const t_mcc mcc_bt_audio_test_ind[];
extern const t_mcc mcc_bt_authorise_ind[];
extern const t_mcc mcc_bt_auto_activate_cnf[];
extern const t_mcc mcc_bt_auto_activate_err[];
extern const t_mcc mcc_bt_av_connect_ind[];
extern const t_mcc mcc_bt_av_disconnect_ind[];
extern const t_mcc mcc_bt_av_start_ind[];
extern const t_mcc mcc_bt_avrcp_key_info_ind[];
extern const t_mcc mcc_bt_avrcp_stop_ind[];
extern const t_mcc mcc_bt_jsr82_offline_mode_ind[];
extern const t_mcc mcc_bt_obex_fts_how_ind[];
extern const t_mcc mcc_bt_obex_fts_put_ind[];
extern const t_mcc mcc_bt_receive_object_complete_ind[];
extern const t_mcc mcc_call_answer_ind[];
extern const t_mcc mcc_call_answer_ind_at[];
extern const t_mcc mcc_call_answer_rsp[];
extern const t_mcc mcc_call_async_disconnect_ind[];
extern const t_mcc mcc_call_bc_reject_ind[];
extern const t_mcc mcc_call_check_emergency_rsp[];
extern const t_mcc mcc_call_com_end_ind[];
extern const t_mcc mcc_call_com_start_ind[];
extern const t_mcc mcc_call_cost_ind[];
extern const t_mcc mcc_call_disconnect_ind[];
extern const t_mcc mcc_call_disconnect_rsp[];
extern const t_mcc mcc_call_disconnect_rsp_wap[];
extern const t_mcc mcc_call_ect_ind[];
extern const t_mcc mcc_call_hold_ind[];
extern const t_mcc mcc_call_hold_rsp[];
extern const t_mcc mcc_call_mo_alert_ind[];
extern const t_mcc mcc_call_mo_connect_ind[];
extern const t_mcc mcc_call_mo_proceed_ind[];
extern const t_mcc mcc_call_mo_setup_ind[];
extern const t_mcc mcc_call_mo_setup_rsp[];
extern const t_mcc mcc_call_mpty_ind[];
extern const t_mcc mcc_call_mpty_rsp[];
extern const t_mcc mcc_call_notification_ind[];
extern const t_mcc mcc_call_retrieve_ind[];
extern const t_mcc mcc_call_retrieve_rsp[];
extern const t_mcc mcc_call_rsp_wap[];
extern const t_mcc mcc_call_services_ind[];
extern const t_mcc mcc_call_setup_ind[];
extern const t_mcc mcc_call_show_notification[];
extern const t_mcc mcc_call_sos_number[];
extern const t_mcc mcc_call_user_alert_ind[];
extern const t_mcc mcc_cb_receive_msg_ind[];
extern const t_mcc mcc_clk_alarm_event_ind[];
extern const t_mcc mcc_clk_event_ind[];
extern const t_mcc mcc_dir_services_ind[];
extern const t_mcc mcc_ed_IndParser[];
extern const t_mcc mcc_egsto_sync_ind[];
extern const t_mcc mcc_emctr_check_new_mail_ind[];
extern const t_mcc mcc_emctr_emn_check_new_mail_ind[];
extern const t_mcc mcc_emctr_information_ind[];
extern const t_mcc mcc_emctr_retrieving_mail_ind[];
extern const t_mcc mcc_emctr_secure_invalid_ind[];
extern const t_mcc mcc_emctr_sending_mail_ind[];
extern const t_mcc mcc_emctr_vvm_check_greeting_mail_ind[];
extern const t_mcc mcc_emctr_vvm_check_greeting_upload_mail_ind[];
extern const t_mcc mcc_emctr_vvm_check_new_mail_ind[];
extern const t_mcc mcc_env_select_usb_profile_ind[];
extern const t_mcc mcc_expl_BGM_resume[];
extern const t_mcc mcc_flash_icon_ind[];
extern const t_mcc mcc_hbat_charge_fulled[];
extern const t_mcc mcc_hply_autostop_ind[];
extern const t_mcc mcc_int_pdp_deactivate_complete_ind[];
extern const t_mcc mcc_int_pdp_modification_complete_ind[];
extern const t_mcc mcc_kvm_mmi_install_end_ind[];
extern const t_mcc mcc_kvm_mmi_send_sms_ind[];
extern const t_mcc mcc_kvm_req_end_shutdown_ind[];
extern const t_mcc mcc_kvm_req_inputmode_langsel_disp_ind[];
extern const t_mcc mcc_launch_bookmark_by_browser_ind[];
extern const t_mcc mcc_launch_email_by_mailto_ind[];
extern const t_mcc mcc_launch_filemanager_by_browser_ind[];
extern const t_mcc mcc_launch_ime_ind[];
extern const t_mcc mcc_launch_inputdialog_by_browser_ind[];
extern const t_mcc mcc_launch_messagebox_by_browser_ind[];
extern const t_mcc mcc_launch_sms_or_mms_by_browser_ind[];
extern const t_mcc mcc_mmi_bgm_event_ind[];
extern const t_mcc mcc_mmi_fm_radio_sleep_ind[];
extern const t_mcc mcc_mmi_low_battery_ind[];
extern const t_mcc mcc_mmi_music_auto_off_ind[];
extern const t_mcc mcc_mmi_music_ctr_ind[];
extern const t_mcc mcc_mmi_music_off_ind[];
extern const t_mcc mcc_mmi_music_on_ind[];
extern const t_mcc mcc_mp_auto_stop_set[];
extern const t_mcc mcc_net_no_registration_ind[];
extern const t_mcc mcc_net_registration_rsp[];
extern const t_mcc mcc_net_registration_rsp_wap[];
extern const t_mcc mcc_pap_bat_field_status_ind[];
extern const t_mcc mcc_pap_bat_full_charge_report[];
extern const t_mcc mcc_pap_bat_susp_report[];
extern const t_mcc mcc_pap_connection_status_ind[];
extern const t_mcc mcc_pap_services_ind[];
extern const t_mcc mcc_pap_show_bat_low[];
extern const t_mcc mcc_pb_services_ind[];
extern const t_mcc mcc_smo_vnote_complete_ind[];
extern const t_mcc mcc_sms_receive_msg_ind[];
extern const t_mcc mcc_sms_receive_msg_my5_vvm_ind[];
extern const t_mcc mcc_sms_send_rp_cnf[];
extern const t_mcc mcc_sms_send_rp_err[];
extern const t_mcc mcc_sms_services_ind[];
extern const t_mcc mcc_sms_services_ind_ip[];
extern const t_mcc mcc_sms_vvm_send_rp_cnf[];
extern const t_mcc mcc_sms_vvm_send_rp_err[];
extern const t_mcc mcc_sms_waiting_ind[];
extern const t_mcc mcc_ss_feature_ss_ind[];
extern const t_mcc mcc_ss_get_password_ind[];
extern const t_mcc mcc_ss_unstructured_ind[];
extern const t_mcc mcc_ss_unstructured_notify_ind[];
extern const t_mcc mcc_st_abort_session_ind[];
extern const t_mcc mcc_st_display_text_ind_wait_state[];
extern const t_mcc mcc_st_get_input_ind_wait_state[];
extern const t_mcc mcc_st_language_notification_ind[];
extern const t_mcc mcc_st_notification_ind_wait_state[];
extern const t_mcc mcc_stk_abort_session_ind[];
extern const t_mcc mcc_stk_control_by_sim_ind[];
extern const t_mcc mcc_stk_display_text_ind[];
extern const t_mcc mcc_stk_end_call_ind[];
extern const t_mcc mcc_stk_end_session_ind[];
extern const t_mcc mcc_stk_get_inkey_ind[];
extern const t_mcc mcc_stk_get_input_ind[];
extern const t_mcc mcc_stk_language_notification_ind[];
extern const t_mcc mcc_stk_notification_ind[];
extern const t_mcc mcc_stk_play_tone_ind[];
extern const t_mcc mcc_stk_refresh_ind[];
extern const t_mcc mcc_stk_select_item_ind[];
extern const t_mcc mcc_stk_set_up_idle_mode_text_ind[];
extern const t_mcc mcc_stk_setup_call_ind[];
extern const t_mcc mcc_tffs_hmmc_memorycard_insert_ind[];
extern const t_mcc mcc_tffs_hmmc_memorycard_remove_ind[];
extern const t_mcc mcc_volman_ums_connect_ind[];
extern const t_mcc mcc_wap_deactivate_browser_cnf[];
extern const t_mcc mcc_wctr_activate_ui_menu_ind[];
extern const t_mcc mcc_wctr_alert_aser_ind[];
extern const t_mcc mcc_wctr_common_browserscript_ind[];
extern const t_mcc mcc_wctr_common_download_ind[];
extern const t_mcc mcc_wctr_common_popup_ind[];
extern const t_mcc mcc_wctr_download_pre_ind[];
extern const t_mcc mcc_wctr_download_success_ind[];
extern const t_mcc mcc_wctr_jar_only_download_start_ind[];
extern const t_mcc mcc_wctr_push_msg_notify_ind[];
extern const t_mcc mcc_wctr_pushoff_aser_ind[];
extern const t_mcc mcc_wctr_pushon_aser_ind[];
extern const t_mcc mcc_wctr_request_client_cert_select_ind[];
extern const t_mcc mcc_wctr_request_server_cert_confirm_ind[];
extern const t_mcc mcc_wctr_start_streaming_ind[];
extern const t_mcc mcc_wctr_wapsar_post_message_sent_ind[];
extern const t_mcc mcc_wctr_wml_call_aser_ind[];
extern const t_mcc mcc_wnet_req_change_bearer_state_ind[];
extern const t_mcc mcc_wscust_to_mmids_sync_status_ind[];
// Scripts the root state machine starts around the browser's screens.
extern const t_mcc mcc_wap_suspend_browser[];
extern const t_mcc mcc_wap_screen_mode_check[];

// Screen scripts the routing stage starts for keys, system events and its timers.
extern const t_mcc mcc_ed_key_info_ind[];
extern const t_mcc mcc_ed_key_pressed_ind[];
extern const t_mcc mcc_ed_key_released_ind[];
extern const t_mcc mcc_ed_editor_echo_ind[];
extern const t_mcc mcc_ed_send_user_activity_ind_to_stk[];
extern const t_mcc mcc_call_start_dtmf[];
extern const t_mcc mcc_call_stop_dtmf[];
extern const t_mcc mcc_call_finish_send_dtmf[];
extern const t_mcc mcc_net_disp_plmn[];
extern const t_mcc mcc_pap_switch_off_ind[];
extern const t_mcc mcc_sms_sos_send_stop[];
extern const t_mcc mcc_sms_alert_stop[];
extern const t_mcc mcc_sms_read_fsif_req[];
extern const t_mcc mcc_sms_read_fscd_req[];
extern const t_mcc mcc_sms_exec_fscd_req[];
extern const t_mcc mcc_sms_exec_fsci_req[];
extern const t_mcc mcc_sms_exec_fsdi_req[];
extern const t_mcc mcc_sms_exec_fsdl_req[];
extern const t_mcc mcc_sms_exec_fsfe_req[];
extern const t_mcc mcc_sms_exec_fsfr_req[];
extern const t_mcc mcc_sms_exec_fsfw_req[];
extern const t_mcc mcc_sms_exec_fssl_req[];
extern const t_mcc mcc_sms_exec_fsfn_req[];
extern const t_mcc mcc_sms_exec_fsst_req[];
extern const t_mcc mcc_sms_read_cmgr_req[];
extern const t_mcc mcc_sms_exec_cmgr_req[];
extern const t_mcc mcc_sms_exec_cmgw_req[];
extern const t_mcc mcc_sms_exec_cmgd_req[];
extern const t_mcc mcc_pim_read_ommi_req[];
extern const t_mcc mcc_expl_init_phone_db[];
extern const t_mcc mcc_expl_init_mmc_db[];
extern const t_mcc mcc_fbox_mmc_create_preset_folder[];
