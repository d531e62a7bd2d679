// The Java application manager's menu-stack answers (see apps_java/jam.h).
#include "apps_java/jam.h"

t_JavaMenuStack gs_JavaMenuStack = {false, 0, nullptr};

bool Java_MenuStack_IsWork() { return gs_JavaMenuStack.v_Work; }
u8 Java_MenuStack_GetNumberOfReduce() { return gs_JavaMenuStack.v_NumberOfReduce; }
void* Java_Mmi_GetInstance() { return gs_JavaMenuStack.p_Instance; }
