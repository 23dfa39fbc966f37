// The message box of an XML document that could not be parsed.
#pragma once
#include <windows.h>
#include "foundation/XmlTree.h"

// "No XML data found." for IDS_XML_NO_DATA, else the parse error with its line, its text and
// the place it was noticed; nothing when error holds no parse error. The box's result.
int MsgXmlParseError(HWND hOwner, const XmlParseError& error);
