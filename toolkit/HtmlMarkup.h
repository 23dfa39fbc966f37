// Mini-HTML markup: the tag and entity names, the text helpers shared by the layout and the
// controls, and the escaping through which outside names enter marked-up texts.
#pragma once
#include <stddef.h>

// Tags are matched case-insensitively, exactly as written here: no attributes, no spaces.
struct HtmlMarkup {
    static const wchar_t pszBra_B[], pszKet_B[], pszBra_I[], pszKet_I[], pszBra_U[], pszKet_U[];
    static const wchar_t pszBra_H[], pszKet_H[], pszBra_BIG[], pszKet_BIG[];
    static const wchar_t pszBra_SMALL[], pszKet_SMALL[], pszBra_A[], pszKet_A[];
    static const wchar_t pszBra_A1[], pszKet_A1[], pszBra_A2[], pszKet_A2[], pszBra_A3[], pszKet_A3[];
    static const wchar_t pszBra_A4[], pszKet_A4[], pszBra_A5[], pszKet_A5[], pszBra_A6[], pszKet_A6[];
    static const wchar_t pszBra_A7[], pszKet_A7[], pszBra_A8[], pszKet_A8[], pszBra_A9[], pszKet_A9[];
    static const wchar_t pszBra_AA[], pszKet_AA[], pszBra_CT[], pszKet_CT[], pszBra_D[], pszKet_D[];
    static const wchar_t pszBra_RED[], pszKet_RED[], pszBra_LTRED[], pszKet_LTRED[];
    static const wchar_t pszBra_DKRED[], pszKet_DKRED[], pszBra_GREEN[], pszKet_GREEN[];
    static const wchar_t pszBra_LTGREEN[], pszKet_LTGREEN[], pszBra_DKGREEN[], pszKet_DKGREEN[];
    static const wchar_t pszBra_BLUE[], pszKet_BLUE[], pszBra_LTBLUE[], pszKet_LTBLUE[];
    static const wchar_t pszBra_DKBLUE[], pszKet_DKBLUE[], pszBra_GREY[], pszKet_GREY[];
    static const wchar_t pszBra_LTGREY[], pszKet_LTGREY[], pszBra_DKGREY[], pszKet_DKGREY[];
    static const wchar_t pszBra_CENTER[], pszKet_CENTER[], pszBra_NOBR[], pszKet_NOBR[];
    static const wchar_t pszBra_T[], pszKet_T[], pszBR[], pszBRHALF[];
    static const wchar_t pszAMP[], pszLT[], pszGT[], pszNBSP[];

    // When the text at *ppsz starts with pszItem (case-insensitive), moves *ppsz past it and
    // returns nonzero. The bounded form never reads at or past pEnd.
    static int IsNextItem(const wchar_t** ppsz, const wchar_t* pszItem);
    static int IsNextItem(const wchar_t** ppsz, const wchar_t* pEnd, const wchar_t* pszItem);
    // First case-insensitive occurrence of pszItem, or null; the bounded form searches
    // [pFirst, pEnd) only.
    static const wchar_t* FindNextItem(const wchar_t* pszText, const wchar_t* pszItem);
    static const wchar_t* FindNextItem(const wchar_t* pFirst, const wchar_t* pEnd, const wchar_t* pszItem);

    // The text without its tags: every "<" starts a tag dropped through the next ">", except
    // "<BR>", which becomes CR LF; entities stay as written. Returns the length of the result
    // plus one; pszOut (null: count only) must hold that many characters.
    static int GetHTMLTextStripTags(const wchar_t* pszText, wchar_t* pszOut);
};

// Escapes "&", "<" and ">" as entities, so that a name, path or user text put into marked-up
// text shows as written and can add no tag or link. Writes at most nOut characters with the
// terminator (an entity is never cut in half) and returns the length the whole result needs,
// terminator included. pszOut may be null (count only); a null pszText counts as empty.
int HtmlEscape(const wchar_t* pszText, wchar_t* pszOut, size_t nOut);
