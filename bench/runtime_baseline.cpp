// A picture program with the picture taken out: the runtime's start-up and
// every call the programs make (console size command, text attribute, output
// through the stand-in layer's buffers, key wait), built and linked like the
// programs. It writes one stream buffer's worth of blanks and a line end,
// which also tells the harness that it runs and waits.
#include <conio.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include "console_state.h"

int main()
{
    system("mode con cols=167 lines=67");
    SetConsoleTextAttribute(GetStdHandle(STD_OUTPUT_HANDLE), 14);
    for (std::size_t i = 0; i < posix_console::ConsoleState::output_buffer_size; ++i)
        putchar(' ');
    putchar('\n');
    _getch();
    return 0;
}
