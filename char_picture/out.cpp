// mono_picture and shade_picture: size the console, draw the picture, wait for a key.
// The same source builds both; they differ only in the PictureRows they are built with.
#include <conio.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "picture_rows.h"

void PrintPicture()
{
    signed char CharGrid[67][167];

    memset(CharGrid, 0, sizeof CharGrid);
    for (int k = 0; k < 66; ++k)
        memcpy(CharGrid[k], PictureRows[k], sizeof CharGrid[k]);

    for (int r = 0; r <= 65; ++r) {
        for (int c = 0; c <= 165; ++c)
            putchar(CharGrid[r][c]);
        putchar('\n');
    }
}

int main()
{
    system("mode con cols=167 lines=67");
    PrintPicture();
    _getch();
    return 0;
}
