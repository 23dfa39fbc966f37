// The five predefined XML entities: decoding on reading, encoding on writing.
#pragma once
#include <stddef.h>
#include <string>

// Text of [pBegin, pEnd) with the five entities decoded (matched without regard to case);
// any other "&" sequence stays as written.
std::wstring DecodeXmlEntities(const wchar_t* pBegin, const wchar_t* pEnd);
// Writes psz with the five characters replaced by their entities to pszOut (advanced)
// when not null; returns the number of characters.
size_t EncodeXmlEntities(const wchar_t* psz, wchar_t*& pszOut);
