#pragma once
// Text conversions between the game's wide strings and the encodings of its files.
#include <string>
#include <string_view>

#include "platform/utf.h"

namespace vh {

using plat::fromUtf8;
using plat::toUtf8;

// Windows-1252, the 8-bit code page of the game's text files.
std::wstring fromCp1252(std::string_view text);
// The same into out, whose storage is reused.
void assignFromCp1252(std::wstring& out, std::string_view text);
std::string toCp1252(std::wstring_view text);  // unmappable characters become '?'
// The same bytes appended to out.
void appendCp1252(std::string& out, std::wstring_view text);

// UTF-16LE: code points above U+FFFF become surrogate pairs and come back joined.
void appendUtf16le(std::string& out, std::wstring_view text);
std::wstring fromUtf16le(const char* bytes, size_t byteCount);
// Length of the text in UTF-16 code units as appendUtf16le writes it (a value beyond U+10FFFF is
// one U+FFFD), the unit in which stored files count characters.
size_t utf16Length(std::wstring_view text);

// A name that stands inside a ';' row (units, fleets, commanders): ';', CR and LF would break
// the row, so they become spaces, and so do the other control characters.
std::wstring rowSafeName(std::wstring_view name);
// The field a row writes for a name: rowSafeName, and "-" for an empty name, because the readers
// drop empty fields and the row would come back one value short and be lost.
std::wstring rowNameField(std::wstring_view name);

// A character that shows nothing of itself or changes how the text around it shows: the C0 and
// C1 controls, DEL, the direction marks, embeddings, overrides and isolates, the zero-width and
// joining characters, the line and paragraph separators, the soft hyphen, the byte-order mark
// and the interlinear annotation marks. A name holding one can look like another name, or
// reorder the message that quotes it.
bool isInvisibleCharacter(wchar_t c);
// The text with each invisible character written as "<U+XXXX>", so a message shows what is there.
std::wstring visibleText(std::wstring_view text);

// Widens an 8-bit text character by character (source file names, ASCII keys).
std::wstring widen(std::string_view text);

// The next line of a small text table that holds data: empty lines and lines starting with '#'
// or ';' are passed over, a CR before the LF is dropped. rest shrinks past the line and
// lineNumber counts every line read (from 1). False at the end of the text.
bool nextDataLine(std::string_view& rest, std::string_view& line, int& lineNumber);

}  // namespace vh
