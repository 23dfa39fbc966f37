// The five predefined XML entities and numeric character references: decoding on reading,
// encoding on writing.
#pragma once
#include <stddef.h>
#include <string>

// Text of [pBegin, pEnd) with the five entities (matched without regard to case) and the
// numeric references "&#n;" and "&#xh;" decoded; any other "&" sequence stays as written.
// False, with *ppBad at its "&", for a numeric reference that is malformed or names no
// character that XML allows (0, surrogates, U+FFFE, U+FFFF, beyond U+10FFFF and the
// control characters other than tab, line feed and carriage return).
bool DecodeXmlEntities(const wchar_t* pBegin, const wchar_t* pEnd, std::wstring& strOut, const wchar_t** ppBad);
// Writes psz with the five characters replaced by their entities to pszOut (advanced)
// when not null; returns the number of characters.
size_t EncodeXmlEntities(const wchar_t* psz, wchar_t*& pszOut);
