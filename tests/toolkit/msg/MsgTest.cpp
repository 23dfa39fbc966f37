// The Msg family: caption, owner rules, string ids, error texts and truncation.
#include "toolkit/Msg.h"
#include "toolkit/StringId.h"
#include "foundation/ProductInfo.h"
#include "tests/common/BoxWatcher.h"
#include "tests/common/EngineModule.h"
#include <gtest/gtest.h>
#include <string>

namespace {

class MsgTest : public testing::Test {
protected:
    AppInstance app{GetModuleHandleW(nullptr), nullptr};
    void SetUp() override
    {
        ASSERT_TRUE(UseEngineLibrary() != nullptr);
        ProductInfo::EnterApp(&app);
    }
    void TearDown() override { ProductInfo::LeaveApp(&app); }
};

TEST_F(MsgTest, BoxCarriesCaptionTextAndAnswer)
{
    BoxWatcher watcher(IDNO);
    EXPECT_EQ(IDNO, Msg(reinterpret_cast<HWND>(1), MB_YESNO, L"Plain text"));
    EXPECT_EQ(IDOK, (watcher.SetButton(IDOK), Msg(nullptr, MB_OK, StringIdArg(-1))));
    EXPECT_EQ(IDOK, MsgFmt(nullptr, MB_OK, StringIdArg(9001), 42));
    auto boxes = watcher.Boxes();
    ASSERT_EQ(3u, boxes.size());
    for (const SeenBox& box : boxes)
        EXPECT_EQ(L"Kelvane", box.strCaption);
    EXPECT_EQ(L"Plain text", boxes[0].strText);
    EXPECT_EQ(L"Kelvane", boxes[1].strText);  // engine string 1
    EXPECT_EQ(L"Own string 42", boxes[2].strText);
}

TEST_F(MsgTest, OwnerRules)
{
    HWND hOwner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hOwner != nullptr);
    BoxWatcher watcher;
    Msg(hOwner, MB_OK, L"owned");
    Msg(reinterpret_cast<HWND>(1), MB_OK, L"unowned");
    auto boxes = watcher.Boxes();
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ(hOwner, boxes[0].hOwner);
    EXPECT_EQ(nullptr, boxes[1].hOwner);
    DestroyWindow(hOwner);
}

TEST_F(MsgTest, LastErrorAndHResult)
{
    BoxWatcher watcher;
    SetLastError(0);
    EXPECT_EQ(1, MsgLastError(nullptr, 0, 0));
    EXPECT_EQ(1, MsgHRESULT(nullptr, S_FALSE, 0, 0));
    EXPECT_TRUE(watcher.Boxes().empty());

    SetLastError(ERROR_ACCESS_DENIED);
    MsgLastError(nullptr, static_cast<UINT>(-1), -1);
    SetLastError(ERROR_FILE_NOT_FOUND);
    MsgLastError(nullptr, 0, 0);
    SetLastError(0);
    MsgLastError(nullptr, 0, 9001, 7);
    MsgHRESULT(nullptr, E_OUTOFMEMORY, 0, 0);
    auto boxes = watcher.Boxes();
    ASSERT_EQ(4u, boxes.size());
    std::wstring denied = GetLastErrorText(ERROR_ACCESS_DENIED);
    while (!denied.empty() && (denied.back() == L'\n' || denied.back() == L'\r'))
        denied.pop_back();
    ASSERT_FALSE(denied.empty());
    EXPECT_EQ(0u, boxes[0].strText.find(L"Kelvane\n\n")) << "text, a blank line, then the system text";
    EXPECT_NE(std::wstring::npos, boxes[0].strText.find(denied));
    EXPECT_NE(L'\n', boxes[1].strText[0]) << "no blank line before the system text when there is no text";
    EXPECT_EQ(L"Own string 7", boxes[2].strText);
    EXPECT_FALSE(boxes[3].strText.empty());
}

TEST(HResultText, Fallbacks)
{
    wchar_t sz[128];
    GetHRESULTText(static_cast<HRESULT>(0x80040201UL), sz, 128);
    EXPECT_STREQ(L"IDispatch error #1", sz);
    GetHRESULTText(static_cast<HRESULT>(0x8FFF1234UL), sz, 128);
    EXPECT_STREQ(L"Unknown error 0x8FFF1234", sz);
    GetHRESULTText(E_OUTOFMEMORY, sz, 128);
    size_t n = wcslen(sz);
    ASSERT_GT(n, 0u);
    EXPECT_NE(L'\n', sz[n - 1]);
}

TEST(StringIds, ResolutionAndTruncation)
{
    ASSERT_TRUE(UseEngineLibrary() != nullptr);
    EXPECT_TRUE(IsStringId(StringIdArg(-65535)));
    EXPECT_TRUE(IsStringId(StringIdArg(65535)));
    EXPECT_TRUE(IsStringId(nullptr));
    EXPECT_FALSE(IsStringId(L"text"));
    wchar_t sz[16];
    EXPECT_STREQ(L"", ResolveText(StringIdArg(-12345), sz, 16));
    EXPECT_STREQ(L"", ResolveText(nullptr, sz, 16));
    EXPECT_STREQ(L"Kelvane", ResolveText(StringIdArg(-1), sz, 16));

    // Formatting truncates to the buffer, whose last character is the terminator.
    struct {
        wchar_t szBuf[8];
        wchar_t szGuard[4];
    } buf;
    wmemset(buf.szGuard, L'#', 4);
    va_list none{};
    FormatTextV(buf.szBuf, 8, L"0123456789", none);
    EXPECT_STREQ(L"0123456", buf.szBuf);
    EXPECT_EQ(std::wstring(4, L'#'), std::wstring(buf.szGuard, 4));
}

} // namespace
