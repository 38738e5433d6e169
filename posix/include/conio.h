// Stand-in for the console keyboard input of the Windows C runtime; see key_read.cpp.
#pragma once

int _getch();
