// A message box for a question asked once per item of a long run: Yes, No, Yes to all and
// No to all (the last two answer every later item the same way).
#pragma once

#define MB_YESNOTOALL 0x00000007L
#define IDYESTOALL 12
#define IDNOTOALL 13
