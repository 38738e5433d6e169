/*
 * Loads picture rows from text files under the project directory and derives the two-level picture
 * and the expected output bytes from them.
 */
#include "pictures.h"

#include <fstream>
#include <stdexcept>

namespace test_support {

Rows ReadRows(const std::string &path)
{
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    Rows rows;
    // A final newline adds no empty row.
    for (std::string row; std::getline(file, row);)
        rows.push_back(row);
    return rows;
}

Rows ShadePictureRows() { return ReadRows(PROJECT_SOURCE_DIR "/char_picture/shade_picture.txt"); }

Rows ColorPictureRows() { return ReadRows(PROJECT_SOURCE_DIR "/color_picture/color_picture.txt"); }

Rows MonoRowsOf(const Rows &shade_rows)
{
    Rows mono = shade_rows;
    // Splits between 'c' (level 12) and 'd' (level 13): "9cdf" becomes "0011".
    for (std::string &row : mono)
        for (char &cell : row)
            cell = (cell >= '0' && cell <= '9') || (cell >= 'a' && cell <= 'c') ? '0' : '1';
    return mono;
}

std::string TextModeLines(const Rows &rows)
{
    std::string text;
    for (const std::string &row : rows)
        text += row + "\r\n";
    return text;
}

} // namespace test_support
