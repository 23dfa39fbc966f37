// String ids of the XML parser's messages (engine string table, engine/res/xml.rc).
#pragma once

#define IDS_XML_PARSE_ERROR 21901
#define IDS_XML_UNCLOSED_COMMENT 21902
#define IDS_XML_SYNTAX_ERROR 21903
#define IDS_XML_UNEXPECTED 21904
#define IDS_XML_MISSING_EQUALS 21906
#define IDS_XML_UNQUOTED_VALUE 21907
#define IDS_XML_MISSING_QUOTE 21908
#define IDS_XML_MISSING_CLOSING_TAG 21909
#define IDS_XML_NO_DATA 21910
#define IDS_XML_TOO_DEEP 21911
#define IDS_XML_BAD_CHAR_REF 21912
// The frame of the faults of a document that parsed: line, then the fault's text.
#define IDS_XML_CONTENT_ERROR 21913
// Texts of those faults; %s is the name they carry.
#define IDS_XML_BAD_NUMBER 21914
#define IDS_XML_KEY_WITHOUT_NAME 21915
#define IDS_XML_BAD_NAME 21916
#define IDS_XML_NOT_IN_ENCODING 21917
#define IDS_XML_UNKNOWN_ENCODING 21918
