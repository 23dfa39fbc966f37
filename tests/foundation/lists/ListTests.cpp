// Tests of the pointer list and the owned string list.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "foundation/CSList.h"
#include "foundation/StrList.h"

namespace {

// Records every item that leaves the list.
class RecordingList : public CSList {
public:
    std::vector<int>* pRemoved;
    explicit RecordingList(std::vector<int>* p) : pRemoved(p) {}
    ~RecordingList() override { RemoveAll(); }
    void OnRemoveItem(void* pItem) override { pRemoved->push_back(*static_cast<int*>(pItem)); }
};

std::vector<int> Items(const CSList& list)
{
    std::vector<int> v;
    for (CSListNode* p = list.GetHead(); p; p = CSList::GetNext(p))
        v.push_back(*static_cast<int*>(p->pItem));
    return v;
}

std::vector<int> ItemsBackwards(const CSList& list)
{
    std::vector<int> v;
    for (CSListNode* p = list.GetTail(); p; p = p->pPrev)
        v.push_back(*static_cast<int*>(p->pItem));
    return v;
}

std::vector<std::wstring> Strings(const StrList& list)
{
    std::vector<std::wstring> v;
    for (CSListNode* p = list.GetHead(); p; p = p->pNext)
        v.push_back(StrList::GetStr(p));
    return v;
}

} // namespace

TEST(CSList, KeepsOrderAndLinksThroughHeadTailAndRemovals)
{
    int n[5] = {0, 1, 2, 3, 4};
    std::vector<int> removed;
    {
        RecordingList list(&removed);
        list.AddTail(&n[1]);
        list.AddTail(&n[2]);
        list.AddHead(&n[0]);
        list.AddTail(&n[3]);
        EXPECT_EQ(4, list.GetCount());
        EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), Items(list));
        EXPECT_EQ((std::vector<int>{3, 2, 1, 0}), ItemsBackwards(list));

        EXPECT_EQ(1, list.Remove(&n[2]));  // middle
        EXPECT_EQ(0, list.Remove(&n[4]));  // not held
        list.RemoveNode(list.GetHead());
        list.RemoveNode(list.GetTail());
        EXPECT_EQ((std::vector<int>{1}), Items(list));
        EXPECT_EQ(list.GetHead(), list.GetTail());
        EXPECT_EQ((std::vector<int>{2, 0, 3}), removed);

        list.AddTail(&n[4]);
        EXPECT_EQ(list.Find(&n[4]), list.GetTail());
        EXPECT_EQ(nullptr, list.Find(&n[0]));
    }
    // The destructor's RemoveAll reports the rest.
    EXPECT_EQ((std::vector<int>{2, 0, 3, 1, 4}), removed);
}

TEST(StrList, OwnsCopiesKeepsDuplicatesAndOrder)
{
    StrList list;
    wchar_t sz[] = L"Users";
    ASSERT_TRUE(list.Add(sz));
    sz[0] = L'X';  // the list holds its own copy
    list.Add(L"guests");
    list.Add(L"Users");
    list.Add(nullptr);
    EXPECT_EQ((std::vector<std::wstring>{L"Users", L"guests", L"Users", L""}), Strings(list));
    EXPECT_STREQ(L"guests", list.GetAt(1));
    EXPECT_EQ(nullptr, list.GetAt(4));
    EXPECT_EQ(nullptr, list.GetAt(-1));

    EXPECT_EQ(nullptr, list.FindStr(L"Guests", 0));
    EXPECT_EQ(list.GetHead()->pNext, list.FindStr(L"Guests", 1));

    StrList copy;
    copy.Add(L"old");
    ASSERT_TRUE(copy.CopyFrom(list));
    list.RemoveAll();
    EXPECT_EQ((std::vector<std::wstring>{L"Users", L"guests", L"Users", L""}), Strings(copy));

    EXPECT_EQ(1, copy.RemoveStr(L"Users"));  // one of the two
    EXPECT_EQ(0, copy.RemoveStr(L"GUESTS"));
    EXPECT_EQ((std::vector<std::wstring>{L"guests", L"Users", L""}), Strings(copy));
}
