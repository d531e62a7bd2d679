// The application slots: the look's parallel callback tables, one row per slot in slot

// order, the slots' answer tables and their names for the trace.

#include "init/defense.h"

#include "mmi_core/lk_apps.h"
#include "mmi_core/lk_idle_core.h"

#include "mmi_core/lk_mcc.h"



// The look's own slot.

void lkmcc0_1bs(const t_mcc* instruction);

void lkmcc0_2rp(void* message, u8 message_type);

void lkmcc0_3ip(void* message, const t_mcc* instruction);

u8 lkmcc0_4if(void* message, const t_mcc* instruction);

void lkmcc0_5task(const t_mcc* instruction);

void lkmcc0_6menu(const t_mcc* instruction);

u8 lkmcc0_7rout(t_mes* mes, u8* restore);



const t_bs_func bs_func_tab[LK_NB_SLOTS] = {
    cal0_1bs,  // 0 SG_CALL
    net0_1bs,  // 1 SG_NET
    sec0_1bs,  // 2 SG_SEC
    ss0_1bs,  // 3 SG_SS
    acc0_1bs,  // 4 SG_ACC
    pap0_1bs,  // 5 SG_PAP
    cb0_1bs,  // 6 SG_CB
    sms0_1bs,  // 7 SG_SMS
    ed0_1bs,  // 8 SG_ED
    set0_1bs,  // 9 SG_SET
    aoc0_1bs,  // 10 SG_AOC
    st0_1bs,  // 11 SG_ST
    int0_1bs,  // 12 SG_INT
    at0_1bs,  // 13 SG_AT
    wap0_1bs,  // 14 SG_WAP
    fm0_1bs,  // 15 SG_FM
    srg0_1bs,  // 16 SG_SRG
    pim0_1bs,  // 17 SG_PIM
    app0_1bs,  // 18 SG_APP
    tst0_1bs,  // 19 SG_TST
    alarm0_1bs,  // 20 SG_ALARM
    tmdt0_1bs,  // 21 SG_TMDT
    calc0_1bs,  // 22 SG_CALC
    watch0_1bs,  // 23 SG_WATCH
    nullptr,  // 24 SG_GAME
    mms0_1bs,  // 25 SG_MMS
    java0_1bs,  // 26 SG_TJAVA
    email0_1bs,  // 27 SG_EMAIL
    camera0_1bs,  // 28 SG_CAMERA
    camcorder0_1bs,  // 29 SG_CAMCORDER
    nullptr,  // 30 SG_VEDITOR
    mp0_1bs,  // 31 SG_MP
    mpa0_1bs,  // 32 SG_MPA
    mplib0_1bs,  // 33 SG_MPLIB
    mpv0_1bs,  // 34 SG_MPV
    mps0_1bs,  // 35 SG_MPS
    nullptr,  // 36 SG_VPLAYER
    bt0_1bs,  // 37 SG_BT
    nullptr,  // 38 SG_IM
    mmid0_1bs,  // 39 SG_MMID
    mmids0_1bs,  // 40 SG_MMIDS
    mmidm0_1bs,  // 41 SG_MMIDM
    fbox0_1bs,  // 42 SG_FBOX
    mx0_1bs,  // 43 SG_MX
    messages0_1bs,  // 44 SG_MESSAGES
    nullptr,  // 45 SG_VSTUI
    prt0_1bs,  // 46 SG_PRT
    pb0_1bs,  // 47 SG_PB
    imgeditor0_1bs,  // 48 SG_IMGEDITOR
    imgapp0_1bs,  // 49 SG_IMGAPP
    nullptr,  // 50 SG_NONE
    vnt0_1bs,  // 51 SG_VNT
    expl0_1bs,  // 52 SG_EXPL
    ucs0_1bs,  // 53 SG_UCS
    nset0_1bs,  // 54 SG_NSET
    lkmcc0_1bs,  // 55 SG_LKMCC
    nullptr,  // 56 SG_LOOK
};

const t_rp_func rp_func_tab[LK_NB_SLOTS] = {
    cal0_2rp,  // 0 SG_CALL
    net0_2rp,  // 1 SG_NET
    sec0_2rp,  // 2 SG_SEC
    ss0_2rp,  // 3 SG_SS
    acc0_2rp,  // 4 SG_ACC
    pap0_2rp,  // 5 SG_PAP
    cb0_2rp,  // 6 SG_CB
    sms0_2rp,  // 7 SG_SMS
    ed0_2rp,  // 8 SG_ED
    set0_2rp,  // 9 SG_SET
    aoc0_2rp,  // 10 SG_AOC
    st0_2rp,  // 11 SG_ST
    int0_2rp,  // 12 SG_INT
    at0_2rp,  // 13 SG_AT
    wap0_2rp,  // 14 SG_WAP
    fm0_2rp,  // 15 SG_FM
    srg0_2rp,  // 16 SG_SRG
    pim0_2rp,  // 17 SG_PIM
    app0_2rp,  // 18 SG_APP
    tst0_2rp,  // 19 SG_TST
    alarm0_2rp,  // 20 SG_ALARM
    tmdt0_2rp,  // 21 SG_TMDT
    calc0_2rp,  // 22 SG_CALC
    watch0_2rp,  // 23 SG_WATCH
    nullptr,  // 24 SG_GAME
    mms0_2rp,  // 25 SG_MMS
    java0_2rp,  // 26 SG_TJAVA
    email0_2rp,  // 27 SG_EMAIL
    camera0_2rp,  // 28 SG_CAMERA
    camcorder0_2rp,  // 29 SG_CAMCORDER
    nullptr,  // 30 SG_VEDITOR
    mp0_2rp,  // 31 SG_MP
    mpa0_2rp,  // 32 SG_MPA
    mplib0_2rp,  // 33 SG_MPLIB
    mpv0_2rp,  // 34 SG_MPV
    mps0_2rp,  // 35 SG_MPS
    nullptr,  // 36 SG_VPLAYER
    bt0_2rp,  // 37 SG_BT
    nullptr,  // 38 SG_IM
    mmid0_2rp,  // 39 SG_MMID
    mmids0_2rp,  // 40 SG_MMIDS
    mmidm0_2rp,  // 41 SG_MMIDM
    fbox0_2rp,  // 42 SG_FBOX
    mx0_2rp,  // 43 SG_MX
    messages0_2rp,  // 44 SG_MESSAGES
    nullptr,  // 45 SG_VSTUI
    prt0_2rp,  // 46 SG_PRT
    pb0_2rp,  // 47 SG_PB
    imgeditor0_2rp,  // 48 SG_IMGEDITOR
    imgapp0_2rp,  // 49 SG_IMGAPP
    nullptr,  // 50 SG_NONE
    vnt0_2rp,  // 51 SG_VNT
    expl0_2rp,  // 52 SG_EXPL
    ucs0_2rp,  // 53 SG_UCS
    nset0_2rp,  // 54 SG_NSET
    lkmcc0_2rp,  // 55 SG_LKMCC
    nullptr,  // 56 SG_LOOK
};

const t_ip_func ip_func_tab[LK_NB_SLOTS] = {
    cal0_3ip,  // 0 SG_CALL
    net0_3ip,  // 1 SG_NET
    sec0_3ip,  // 2 SG_SEC
    ss0_3ip,  // 3 SG_SS
    acc0_3ip,  // 4 SG_ACC
    pap0_3ip,  // 5 SG_PAP
    cb0_3ip,  // 6 SG_CB
    sms0_3ip,  // 7 SG_SMS
    ed0_3ip,  // 8 SG_ED
    set0_3ip,  // 9 SG_SET
    aoc0_3ip,  // 10 SG_AOC
    st0_3ip,  // 11 SG_ST
    int0_3ip,  // 12 SG_INT
    at0_3ip,  // 13 SG_AT
    wap0_3ip,  // 14 SG_WAP
    fm0_3ip,  // 15 SG_FM
    srg0_3ip,  // 16 SG_SRG
    pim0_3ip,  // 17 SG_PIM
    app0_3ip,  // 18 SG_APP
    tst0_3ip,  // 19 SG_TST
    alarm0_3ip,  // 20 SG_ALARM
    tmdt0_3ip,  // 21 SG_TMDT
    calc0_3ip,  // 22 SG_CALC
    watch0_3ip,  // 23 SG_WATCH
    nullptr,  // 24 SG_GAME
    mms0_3ip,  // 25 SG_MMS
    java0_3ip,  // 26 SG_TJAVA
    email0_3ip,  // 27 SG_EMAIL
    camera0_3ip,  // 28 SG_CAMERA
    camcorder0_3ip,  // 29 SG_CAMCORDER
    nullptr,  // 30 SG_VEDITOR
    mp0_3ip,  // 31 SG_MP
    mpa0_3ip,  // 32 SG_MPA
    mplib0_3ip,  // 33 SG_MPLIB
    mpv0_3ip,  // 34 SG_MPV
    mps0_3ip,  // 35 SG_MPS
    nullptr,  // 36 SG_VPLAYER
    bt0_3ip,  // 37 SG_BT
    nullptr,  // 38 SG_IM
    mmid0_3ip,  // 39 SG_MMID
    mmids0_3ip,  // 40 SG_MMIDS
    mmidm0_3ip,  // 41 SG_MMIDM
    fbox0_3ip,  // 42 SG_FBOX
    mx0_3ip,  // 43 SG_MX
    messages0_3ip,  // 44 SG_MESSAGES
    nullptr,  // 45 SG_VSTUI
    prt0_3ip,  // 46 SG_PRT
    pb0_3ip,  // 47 SG_PB
    imgeditor0_3ip,  // 48 SG_IMGEDITOR
    imgapp0_3ip,  // 49 SG_IMGAPP
    nullptr,  // 50 SG_NONE
    vnt0_3ip,  // 51 SG_VNT
    expl0_3ip,  // 52 SG_EXPL
    ucs0_3ip,  // 53 SG_UCS
    nset0_3ip,  // 54 SG_NSET
    lkmcc0_3ip,  // 55 SG_LKMCC
    nullptr,  // 56 SG_LOOK
};

const t_if_func if_func_tab[LK_NB_SLOTS] = {
    cal0_4if,  // 0 SG_CALL
    net0_4if,  // 1 SG_NET
    sec0_4if,  // 2 SG_SEC
    ss0_4if,  // 3 SG_SS
    acc0_4if,  // 4 SG_ACC
    pap0_4if,  // 5 SG_PAP
    cb0_4if,  // 6 SG_CB
    sms0_4if,  // 7 SG_SMS
    ed0_4if,  // 8 SG_ED
    set0_4if,  // 9 SG_SET
    aoc0_4if,  // 10 SG_AOC
    st0_4if,  // 11 SG_ST
    int0_4if,  // 12 SG_INT
    at0_4if,  // 13 SG_AT
    wap0_4if,  // 14 SG_WAP
    fm0_4if,  // 15 SG_FM
    srg0_4if,  // 16 SG_SRG
    pim0_4if,  // 17 SG_PIM
    app0_4if,  // 18 SG_APP
    tst0_4if,  // 19 SG_TST
    alarm0_4if,  // 20 SG_ALARM
    tmdt0_4if,  // 21 SG_TMDT
    calc0_4if,  // 22 SG_CALC
    watch0_4if,  // 23 SG_WATCH
    nullptr,  // 24 SG_GAME
    mms0_4if,  // 25 SG_MMS
    java0_4if,  // 26 SG_TJAVA
    email0_4if,  // 27 SG_EMAIL
    camera0_4if,  // 28 SG_CAMERA
    camcorder0_4if,  // 29 SG_CAMCORDER
    nullptr,  // 30 SG_VEDITOR
    mp0_4if,  // 31 SG_MP
    mpa0_4if,  // 32 SG_MPA
    mplib0_4if,  // 33 SG_MPLIB
    mpv0_4if,  // 34 SG_MPV
    mps0_4if,  // 35 SG_MPS
    nullptr,  // 36 SG_VPLAYER
    bt0_4if,  // 37 SG_BT
    nullptr,  // 38 SG_IM
    mmid0_4if,  // 39 SG_MMID
    mmids0_4if,  // 40 SG_MMIDS
    mmidm0_4if,  // 41 SG_MMIDM
    fbox0_4if,  // 42 SG_FBOX
    mx0_4if,  // 43 SG_MX
    messages0_4if,  // 44 SG_MESSAGES
    nullptr,  // 45 SG_VSTUI
    prt0_4if,  // 46 SG_PRT
    pb0_4if,  // 47 SG_PB
    imgeditor0_4if,  // 48 SG_IMGEDITOR
    imgapp0_4if,  // 49 SG_IMGAPP
    nullptr,  // 50 SG_NONE
    vnt0_4if,  // 51 SG_VNT
    expl0_4if,  // 52 SG_EXPL
    ucs0_4if,  // 53 SG_UCS
    nset0_4if,  // 54 SG_NSET
    lkmcc0_4if,  // 55 SG_LKMCC
    lk_IdleCondition,  // 56 SG_LOOK
};

const t_task_func task_func_tab[LK_NB_SLOTS] = {
    cal0_5task,  // 0 SG_CALL
    net0_5task,  // 1 SG_NET
    sec0_5task,  // 2 SG_SEC
    ss0_5task,  // 3 SG_SS
    acc0_5task,  // 4 SG_ACC
    pap0_5task,  // 5 SG_PAP
    cb0_5task,  // 6 SG_CB
    sms0_5task,  // 7 SG_SMS
    ed0_5task,  // 8 SG_ED
    set0_5task,  // 9 SG_SET
    aoc0_5task,  // 10 SG_AOC
    st0_5task,  // 11 SG_ST
    int0_5task,  // 12 SG_INT
    at0_5task,  // 13 SG_AT
    wap0_5task,  // 14 SG_WAP
    fm0_5task,  // 15 SG_FM
    srg0_5task,  // 16 SG_SRG
    pim0_5task,  // 17 SG_PIM
    app0_5task,  // 18 SG_APP
    tst0_5task,  // 19 SG_TST
    alarm0_5task,  // 20 SG_ALARM
    tmdt0_5task,  // 21 SG_TMDT
    calc0_5task,  // 22 SG_CALC
    watch0_5task,  // 23 SG_WATCH
    nullptr,  // 24 SG_GAME
    mms0_5task,  // 25 SG_MMS
    java0_5task,  // 26 SG_TJAVA
    email0_5task,  // 27 SG_EMAIL
    camera0_5task,  // 28 SG_CAMERA
    camcorder0_5task,  // 29 SG_CAMCORDER
    nullptr,  // 30 SG_VEDITOR
    mp0_5task,  // 31 SG_MP
    mpa0_5task,  // 32 SG_MPA
    mplib0_5task,  // 33 SG_MPLIB
    mpv0_5task,  // 34 SG_MPV
    mps0_5task,  // 35 SG_MPS
    nullptr,  // 36 SG_VPLAYER
    bt0_5task,  // 37 SG_BT
    nullptr,  // 38 SG_IM
    mmid0_5task,  // 39 SG_MMID
    mmids0_5task,  // 40 SG_MMIDS
    mmidm0_5task,  // 41 SG_MMIDM
    fbox0_5task,  // 42 SG_FBOX
    mx0_5task,  // 43 SG_MX
    messages0_5task,  // 44 SG_MESSAGES
    nullptr,  // 45 SG_VSTUI
    prt0_5task,  // 46 SG_PRT
    pb0_5task,  // 47 SG_PB
    imgeditor0_5task,  // 48 SG_IMGEDITOR
    imgapp0_5task,  // 49 SG_IMGAPP
    nullptr,  // 50 SG_NONE
    vnt0_5task,  // 51 SG_VNT
    expl0_5task,  // 52 SG_EXPL
    ucs0_5task,  // 53 SG_UCS
    nset0_5task,  // 54 SG_NSET
    lkmcc0_5task,  // 55 SG_LKMCC
    lk_IdleTask,  // 56 SG_LOOK
};

const t_menu_func menu_func_tab[LK_NB_SLOTS] = {
    cal0_6menu,  // 0 SG_CALL
    net0_6menu,  // 1 SG_NET
    sec0_6menu,  // 2 SG_SEC
    ss0_6menu,  // 3 SG_SS
    acc0_6menu,  // 4 SG_ACC
    pap0_6menu,  // 5 SG_PAP
    cb0_6menu,  // 6 SG_CB
    sms0_6menu,  // 7 SG_SMS
    ed0_6menu,  // 8 SG_ED
    set0_6menu,  // 9 SG_SET
    aoc0_6menu,  // 10 SG_AOC
    st0_6SimAtMenu,  // 11 SG_ST
    int0_6menu,  // 12 SG_INT
    at0_6menu,  // 13 SG_AT
    wap0_6menu,  // 14 SG_WAP
    fm0_6menu,  // 15 SG_FM
    srg0_6menu,  // 16 SG_SRG
    pim0_6menu,  // 17 SG_PIM
    app0_6menu,  // 18 SG_APP
    tst0_6menu,  // 19 SG_TST
    alarm0_6menu,  // 20 SG_ALARM
    tmdt0_6menu,  // 21 SG_TMDT
    calc0_6menu,  // 22 SG_CALC
    watch0_6menu,  // 23 SG_WATCH
    nullptr,  // 24 SG_GAME
    mms0_6menu,  // 25 SG_MMS
    java0_6menu,  // 26 SG_TJAVA
    email0_6menu,  // 27 SG_EMAIL
    camera0_6menu,  // 28 SG_CAMERA
    camcorder0_6menu,  // 29 SG_CAMCORDER
    nullptr,  // 30 SG_VEDITOR
    mp0_6menu,  // 31 SG_MP
    mpa0_6menu,  // 32 SG_MPA
    mplib0_6menu,  // 33 SG_MPLIB
    mpv0_6menu,  // 34 SG_MPV
    mps0_6menu,  // 35 SG_MPS
    nullptr,  // 36 SG_VPLAYER
    bt0_6menu,  // 37 SG_BT
    nullptr,  // 38 SG_IM
    mmid0_6menu,  // 39 SG_MMID
    mmids0_6menu,  // 40 SG_MMIDS
    mmidm0_6menu,  // 41 SG_MMIDM
    fbox0_6menu,  // 42 SG_FBOX
    mx0_6menu,  // 43 SG_MX
    messages0_6menu,  // 44 SG_MESSAGES
    nullptr,  // 45 SG_VSTUI
    prt0_6menu,  // 46 SG_PRT
    pb0_6menu,  // 47 SG_PB
    imgeditor0_6menu,  // 48 SG_IMGEDITOR
    imgapp0_6menu,  // 49 SG_IMGAPP
    nullptr,  // 50 SG_NONE
    vnt0_6menu,  // 51 SG_VNT
    expl0_6menu,  // 52 SG_EXPL
    ucs0_6menu,  // 53 SG_UCS
    nset0_6menu,  // 54 SG_NSET
    lkmcc0_6menu,  // 55 SG_LKMCC
    nullptr,  // 56 SG_LOOK
};

const t_rout_func rout_func_tab[LK_NB_SLOTS - 1] = {
    cal0_7rout,  // 0 SG_CALL
    net0_7rout,  // 1 SG_NET
    sec0_7rout,  // 2 SG_SEC
    ss0_7rout,  // 3 SG_SS
    acc0_7rout,  // 4 SG_ACC
    pap0_7rout,  // 5 SG_PAP
    cb0_7rout,  // 6 SG_CB
    sms0_7rout,  // 7 SG_SMS
    ed0_7rout,  // 8 SG_ED
    set0_7rout,  // 9 SG_SET
    aoc0_7rout,  // 10 SG_AOC
    st0_7rout,  // 11 SG_ST
    int0_7rout,  // 12 SG_INT
    at0_7rout,  // 13 SG_AT
    wap0_7rout,  // 14 SG_WAP
    fm0_7rout,  // 15 SG_FM
    srg0_7rout,  // 16 SG_SRG
    pim0_7rout,  // 17 SG_PIM
    app0_7rout,  // 18 SG_APP
    tst0_7rout,  // 19 SG_TST
    alarm0_7rout,  // 20 SG_ALARM
    tmdt0_7rout,  // 21 SG_TMDT
    calc0_7rout,  // 22 SG_CALC
    watch0_7rout,  // 23 SG_WATCH
    nullptr,  // 24 SG_GAME
    mms0_7rout,  // 25 SG_MMS
    java0_7rout,  // 26 SG_TJAVA
    email0_7rout,  // 27 SG_EMAIL
    camera0_7rout,  // 28 SG_CAMERA
    camcorder0_7rout,  // 29 SG_CAMCORDER
    nullptr,  // 30 SG_VEDITOR
    mp0_7rout,  // 31 SG_MP
    mpa0_7rout,  // 32 SG_MPA
    mplib0_7rout,  // 33 SG_MPLIB
    mpv0_7rout,  // 34 SG_MPV
    mps0_7rout,  // 35 SG_MPS
    nullptr,  // 36 SG_VPLAYER
    bt0_7rout,  // 37 SG_BT
    nullptr,  // 38 SG_IM
    mmid0_7rout,  // 39 SG_MMID
    mmids0_7rout,  // 40 SG_MMIDS
    mmidm0_7rout,  // 41 SG_MMIDM
    fbox0_7rout,  // 42 SG_FBOX
    mx0_7rout,  // 43 SG_MX
    messages0_7rout,  // 44 SG_MESSAGES
    nullptr,  // 45 SG_VSTUI
    prt0_7rout,  // 46 SG_PRT
    pb0_7rout,  // 47 SG_PB
    imgeditor0_7rout,  // 48 SG_IMGEDITOR
    imgapp0_7rout,  // 49 SG_IMGAPP
    nullptr,  // 50 SG_NONE
    vnt0_7rout,  // 51 SG_VNT
    expl0_7rout,  // 52 SG_EXPL
    ucs0_7rout,  // 53 SG_UCS
    nset0_7rout,  // 54 SG_NSET
    lkmcc0_7rout,  // 55 SG_LKMCC
};

const t_ce_table ga_CnfErrTable[LK_NB_SLOTS] = {
    ga_cal_cnf_err_tab,  // 0
    ga_net_cnf_err_tab,  // 1
    ga_sec_cnf_err_tab,  // 2
    ga_ss_cnf_err_tab,  // 3
    ga_acc_cnf_err_tab,  // 4
    ga_pap_cnf_err_tab,  // 5
    ga_cb_cnf_err_tab,  // 6
    ga_sms_cnf_err_tab,  // 7
    ga_ed_cnf_err_tab,  // 8
    ga_set_cnf_err_tab,  // 9
    ga_aoc_cnf_err_tab,  // 10
    ga_st_cnf_err_tab,  // 11
    ga_int_cnf_err_tab,  // 12
    ga_at_cnf_err_tab,  // 13
    ga_wap_cnf_err_tab,  // 14
    ga_fm_cnf_err_tab,  // 15
    ga_srg_cnf_err_tab,  // 16
    ga_pim_cnf_err_tab,  // 17
    ga_app_cnf_err_tab,  // 18
    ga_tst_cnf_err_tab,  // 19
    ga_alarm_cnf_err_tab,  // 20
    ga_tmdt_cnf_err_tab,  // 21
    ga_calc_cnf_err_tab,  // 22
    ga_watch_cnf_err_tab,  // 23
    t_ce_table{nullptr, 0},  // 24
    ga_mms_cnf_err_tab,  // 25
    ga_java_cnf_err_tab,  // 26
    ga_email_cnf_err_tab,  // 27
    ga_camera_cnf_err_tab,  // 28
    ga_camcorder_cnf_err_tab,  // 29
    t_ce_table{nullptr, 0},  // 30
    ga_mp_cnf_err_tab,  // 31
    t_ce_table{nullptr, 0},  // 32
    ga_mplib_cnf_err_tab,  // 33
    ga_mpv_cnf_err_tab,  // 34
    ga_mps_cnf_err_tab,  // 35
    t_ce_table{nullptr, 0},  // 36
    ga_bt_cnf_err_tab,  // 37
    t_ce_table{nullptr, 0},  // 38
    ga_mmid_cnf_err_tab,  // 39
    ga_mmids_cnf_err_tab,  // 40
    ga_mmidm_cnf_err_tab,  // 41
    ga_fbox_cnf_err_tab,  // 42
    t_ce_table{nullptr, 0},  // 43
    t_ce_table{nullptr, 0},  // 44
    t_ce_table{nullptr, 0},  // 45
    t_ce_table{nullptr, 0},  // 46
    ga_pb_cnf_err_tab,  // 47
    ga_imgeditor_cnf_err_tab,  // 48
    ga_imgapp_cnf_err_tab,  // 49
    t_ce_table{nullptr, 0},  // 50
    ga_vnt_cnf_err_tab,  // 51
    ga_expl_cnf_err_tab,  // 52
    ga_ucs_cnf_err_tab,  // 53
    ga_nset_cnf_err_tab,  // 54
    t_ce_table{nullptr, 0},  // 55
    t_ce_table{nullptr, 0},  // 56
};

namespace {
struct t_ServiceGroupName {
  u8 v_Number;
  const char* p_Name;
};
constexpr t_ServiceGroupName ga_ServiceGroupName[LK_NB_SLOTS] = {
    {0, "SG_CALL"},
    {1, "SG_NET"},
    {2, "SG_SEC"},
    {3, "SG_SS"},
    {4, "SG_ACC"},
    {5, "SG_PAP"},
    {6, "SG_CB"},
    {7, "SG_SMS"},
    {8, "SG_ED"},
    {9, "SG_SET"},
    {10, "SG_AOC"},
    {11, "SG_ST"},
    {12, "SG_INT"},
    {13, "SG_AT"},
    {14, "SG_WAP"},
    {15, "SG_FM"},
    {16, "SG_SRG"},
    {17, "SG_PIM"},
    {18, "SG_APP"},
    {19, "SG_TST"},
    {20, "SG_ALARM"},
    {21, "SG_TMDT"},
    {22, "SG_CALC"},
    {23, "SG_WATCH"},
    {24, "SG_GAME"},
    {25, "SG_MMS"},
    {26, "SG_TJAVA"},
    {27, "SG_EMAIL"},
    {28, "SG_CAMERA"},
    {29, "SG_CAMCORDER"},
    {30, "SG_VEDITOR"},
    {31, "SG_MP"},
    {32, "SG_MPA"},
    {33, "SG_MPLIB"},
    {34, "SG_MPV"},
    {35, "SG_MPS"},
    {36, "SG_VPLAYER"},
    {37, "SG_BT"},
    {38, "SG_IM"},
    {39, "SG_MMID"},
    {40, "SG_MMIDS"},
    {41, "SG_MMIDM"},
    {42, "SG_FBOX"},
    {43, "SG_MX"},
    {44, "SG_MESSAGES"},
    {45, "SG_VSTUI"},
    {46, "SG_PRT"},
    {47, "SG_PB"},
    {48, "SG_IMGEDITOR"},
    {49, "SG_IMGAPP"},
    {50, "SG_NONE"},
    {51, "SG_VNT"},
    {52, "SG_EXPL"},
    {53, "SG_UCS"},
    {54, "SG_NSET"},
    {55, "SG_LKMCC"},
    {56, "SG_LOOK"},
};
}  // namespace

const char* lkdbg_GetServiceGroupName(u8 slot) {
  if (slot >= LK_NB_SLOTS || ga_ServiceGroupName[slot].v_Number != slot) {
    din3_0GeneralDefense(1, LK_FATAL_SLOT_NAMES, slot, 0);
    return "SG_UNKNOWN";
  }
  return ga_ServiceGroupName[slot].p_Name;
}
