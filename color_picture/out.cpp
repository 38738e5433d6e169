// color_picture: size the console, draw 501 rows of 750 letters E, each letter in
// its own console attribute, wait for a key. The attribute is set before every
// cell and never restored, so the console keeps the colour of the last cell.
#include <conio.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "picture_rows.h"

void PrintPicture()
{
    signed char CharGrid[502][751];
    int ColorGrid[502][751];

    memset(CharGrid, 0, sizeof CharGrid);
    for (int r = 0; r <= 500; ++r)
        memcpy(CharGrid[r], PictureRows, sizeof CharGrid[r]);

    memset(ColorGrid, 0, sizeof ColorGrid);
#include "color_grid_cells.inc"

    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    for (int r = 0; r <= 500; ++r) {
        for (int c = 0; c <= 749; ++c) {
            SetConsoleTextAttribute(output, (WORD)ColorGrid[r][c]);
            printf("%c", CharGrid[r][c]);
        }
        printf("\n");
    }
}

int main()
{
    system("mode con cols=751 lines=502");
    PrintPicture();
    _getch();
    return 0;
}
