// The Java application manager's answers to the user interface's menu stack, and its
// calls that the Java runtime's services make.
#pragma once

#include "base/types.h"

// The DNS servers of the current Java network profile; negative when the profile names
// none (the servers are then left as they were).
s32 JavaProfileListCur_LoadDns(u32* primary, u32* secondary);
// Shows the packet-data icon (LCDUI_GprsIcon_Display(1, 1)).
void LCDUI_GprsIcon_Display(u8 show, u8 refresh);

// True while the Java task's own menu stack is active (a Java screen runs over the menus).
bool Java_MenuStack_IsWork();
// The levels a pop of the user interface's menu stack removes while that stack is active.
u8 Java_MenuStack_GetNumberOfReduce();
// The Java user-interface instance, null while no Java application shows a screen.
void* Java_Mmi_GetInstance();

// The manager's state behind the answers: set when a Java screen takes over the menus and
// cleared when it ends (the Java screens are not part of the image yet: they stay clear).
struct t_JavaMenuStack {
  bool v_Work;
  u8 v_NumberOfReduce;
  void* p_Instance;
};
extern t_JavaMenuStack gs_JavaMenuStack;
