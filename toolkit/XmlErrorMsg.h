// The message box of an XML document that could not be parsed or taken as written.
#pragma once
#include <windows.h>
#include <string>
#include "foundation/XmlTree.h"

// The text of the error: "No XML data found." for IDS_XML_NO_DATA; a fault of a document
// that parsed (a number, a name or an encoding) with its line and the name it carries;
// else the parse error with its line, its text and the place it was noticed. Empty when
// error holds no error.
std::wstring FormatXmlParseError(const XmlParseError& error);
// Shows that text with the error icon; nothing when it is empty. The box's result.
int MsgXmlParseError(HWND hOwner, const XmlParseError& error);
