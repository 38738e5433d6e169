# Turns the colour picture file (one hex digit 8-f per cell: the cell's console
# attribute) into the program's constant data:
#   picture_rows.h        the one row text of letters E that every row shows
#   color_grid_cells.inc  one assignment per picture cell, in row-major order
#   cmake -DPICTURE=<file> -DOUTPUT_DIR=<dir> -P generate_color_picture_code.cmake
cmake_minimum_required(VERSION 3.25)

set(width 750)
set(height 501)

file(STRINGS "${PICTURE}" rows)
list(LENGTH rows row_count)
if(NOT row_count EQUAL height)
  message(FATAL_ERROR "${PICTURE}: ${row_count} rows, expected ${height}")
endif()

set(columns "")
math(EXPR last_column "${width} - 1")
foreach(c RANGE ${last_column})
  list(APPEND columns ${c})
endforeach()

set(cells "${OUTPUT_DIR}/color_grid_cells.inc")
file(WRITE "${cells}" "// Generated from ${PICTURE}; edit that file, not this one.\n")
set(r 0)
foreach(row IN LISTS rows)
  math(EXPR line_number "${r} + 1")
  if(NOT row MATCHES "^[89a-f]+$")
    message(FATAL_ERROR "${PICTURE}:${line_number}: only the attributes 8-f may stand in a row")
  endif()
  string(LENGTH "${row}" length)
  if(NOT length EQUAL width)
    message(FATAL_ERROR "${PICTURE}:${line_number}: ${length} cells, expected ${width}")
  endif()
  # Appending row by row keeps the string small; one string for the whole grid
  # makes this script several times slower.
  string(REGEX MATCHALL "." attributes "${row}")
  set(assignments "")
  foreach(c attribute IN ZIP_LISTS columns attributes)
    string(APPEND assignments "ColorGrid[${r}][${c}] = 0x${attribute};\n")
  endforeach()
  file(APPEND "${cells}" "${assignments}")
  math(EXPR r "${r} + 1")
endforeach()

string(REPEAT "E" ${width} letters)
math(EXPR text_size "${width} + 1")
file(WRITE "${OUTPUT_DIR}/picture_rows.h"
"// Generated; every row of the colour picture shows this text.
#pragma once

static const char PictureRows[${text_size}] = \"${letters}\";
")
