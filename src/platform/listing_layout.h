#pragma once

#include <cstddef>
#include <string_view>

namespace tabulon {

// The fixed layout of a directory listing: the interpreter writes its rows
// and headers by these columns and the program reads them back by them.
// Offsets count from 0; the comments name the columns from 1. A row:
//
//   README   TXT         1,234  11-30-96 10:30a README.txt
//   ARCHIV~1       <DIR>        11-30-96 10:30a Archive 1996
//   ^        ^  ^               ^        ^      ^
//   0        9  12              28       37     44

// Short base name: columns 1-8, blank-padded.
inline constexpr size_t kNameAt = 0;
inline constexpr size_t kNameWidth = 8;

// Extension: columns 10-12, blank-padded.
inline constexpr size_t kExtAt = 9;
inline constexpr size_t kExtWidth = 3;

// Size: columns 13-26, right-aligned; kSizeEnd is one past its last column.
inline constexpr size_t kSizeAt = 12;
inline constexpr size_t kSizeWidth = 14;
inline constexpr size_t kSizeEnd = kSizeAt + kSizeWidth;

// The size columns of a directory's row: "<DIR>" in columns 16-20.
inline constexpr std::string_view kDirSizeText = "   <DIR>      ";

// Date "mm-dd-yy": columns 29-36.
inline constexpr size_t kDateAt = 28;
inline constexpr size_t kDateWidth = 8;

// Time "hh:mmx" (x is "a" or "p"): columns 38-43.
inline constexpr size_t kTimeAt = 37;
inline constexpr size_t kTimeWidth = 6;

// Date, one blank and time together ("mm-dd-yy hh:mmx"): columns 29-43.
inline constexpr size_t kDateTimeWidth = kTimeAt + kTimeWidth - kDateAt;

// Long name: column 45 to the end of the line. Every row is longer than
// kLongNameAt; a line of kLongNameAt characters or fewer (the volume and
// summary lines, which the interpreter keeps that short) is never a row.
inline constexpr size_t kLongNameAt = 44;

// The line above each directory's rows: this text, then the directory's DOS
// path. Readers take it with or without its leading blank.
inline constexpr std::string_view kDirectoryHeader = " Directory of ";

// The line on the interpreter's standard error for a folder that the listing
// leaves out because it cannot be read: this text, then the folder's path.
inline constexpr std::string_view kAccessDenied = "Access denied - ";

static_assert(kExtAt == kNameAt + kNameWidth + 1);
static_assert(kSizeAt == kExtAt + kExtWidth);
static_assert(kDirSizeText.size() == kSizeWidth);
static_assert(kDateAt == kSizeEnd + 2);
static_assert(kTimeAt == kDateAt + kDateWidth + 1);
static_assert(kLongNameAt == kTimeAt + kTimeWidth + 1);

}  // namespace tabulon
