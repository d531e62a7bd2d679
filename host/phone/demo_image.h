// The image that `phone` boots until the kernel configuration exists: two task contexts
// that take turns on every TDMA frame interrupt. It exercises the whole virtual
// processor (reset, interrupt delivery at idle, context switches) and logs each step.
#pragma once

void demo_image_reset_entry();
