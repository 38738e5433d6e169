// Stand-in for the part of the Windows console API that the programs call, so
// that their sources build unchanged on a POSIX terminal. Types and constants
// carry the platform's names and values; the functions live in
// text_attribute.cpp.
#pragma once

#include <cstdint>

using BOOL = int;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using HANDLE = void *;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;
inline constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

inline constexpr WORD FOREGROUND_BLUE = 0x0001;
inline constexpr WORD FOREGROUND_GREEN = 0x0002;
inline constexpr WORD FOREGROUND_RED = 0x0004;
inline constexpr WORD FOREGROUND_INTENSITY = 0x0008;
inline constexpr WORD BACKGROUND_BLUE = 0x0010;
inline constexpr WORD BACKGROUND_GREEN = 0x0020;
inline constexpr WORD BACKGROUND_RED = 0x0040;
inline constexpr WORD BACKGROUND_INTENSITY = 0x0080;

HANDLE GetStdHandle(DWORD std_handle);
BOOL SetConsoleTextAttribute(HANDLE console_output, WORD attributes);
