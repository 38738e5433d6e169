# Turns the 25-level picture file into the PictureRows header of one program.
#   cmake -DPICTURE=<file> -DLEVELS=25|2 -DOUTPUT=<header> -P generate_char_picture_rows.cmake
# With LEVELS=2 every cell is cut at the middle of the scale: 0-9 and a-c become
# "0", d-o become "1", so the two pictures can never drift apart.
cmake_minimum_required(VERSION 3.25)

set(width 166)
set(height 66)

file(STRINGS "${PICTURE}" rows)
list(LENGTH rows row_count)
if(NOT row_count EQUAL height)
  message(FATAL_ERROR "${PICTURE}: ${row_count} rows, expected ${height}")
endif()

set(body "")
set(line_number 0)
foreach(row IN LISTS rows)
  math(EXPR line_number "${line_number} + 1")
  if(NOT row MATCHES "^[0-9a-o]+$")
    message(FATAL_ERROR "${PICTURE}:${line_number}: only 0-9 and a-o may stand in a row")
  endif()
  string(LENGTH "${row}" length)
  if(NOT length EQUAL width)
    message(FATAL_ERROR "${PICTURE}:${line_number}: ${length} characters, expected ${width}")
  endif()
  if(LEVELS EQUAL 2)
    string(REGEX REPLACE "[0-9a-c]" "0" row "${row}")
    string(REGEX REPLACE "[d-o]" "1" row "${row}")
  elseif(NOT LEVELS EQUAL 25)
    message(FATAL_ERROR "LEVELS must be 25 or 2, not '${LEVELS}'")
  endif()
  string(APPEND body "    \"${row}\",\n")
endforeach()

math(EXPR text_size "${width} + 1")
file(CONFIGURE OUTPUT "${OUTPUT}" @ONLY CONTENT
"// Generated from ${PICTURE} (${LEVELS} levels); edit that file, not this one.
#pragma once

static const char PictureRows[${height}][${text_size}] = {
@body@};
")
