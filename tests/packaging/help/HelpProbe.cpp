// Reads a page out of a compiled help file through the system's own help storage, the
// ITStorage object of the HTML help viewer, and prints it to stdout unchanged.
//   kvhelp_probe CHM PAGE
// Exit code 0 when the page could be read, 1 otherwise (with the reason on stderr).
#include <windows.h>
#include <objbase.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

// The storage interface of the help viewer's compiled-file library (itss.dll). Declared
// outside an anonymous namespace: the compiler must not assume it knows every object of it.
static const CLSID kClsidITStorage = {0x5d02926a, 0x212e, 0x11d0, {0x9d, 0xf9, 0x00, 0xa0, 0xc9, 0x22, 0xe6, 0xec}};
static const IID kIidITStorage = {0x88cc31de, 0x27ab, 0x11d0, {0x9d, 0xf9, 0x00, 0xa0, 0xc9, 0x22, 0xe6, 0xec}};

struct ITStorage : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE StgCreateDocfile(const WCHAR*, DWORD, DWORD, IStorage**) = 0;
    virtual HRESULT STDMETHODCALLTYPE StgCreateDocfileOnILockBytes(ILockBytes*, DWORD, DWORD, IStorage**) = 0;
    virtual HRESULT STDMETHODCALLTYPE StgIsStorageFile(const WCHAR*) = 0;
    virtual HRESULT STDMETHODCALLTYPE StgIsStorageILockBytes(ILockBytes*) = 0;
    virtual HRESULT STDMETHODCALLTYPE StgOpenStorage(const WCHAR*, IStorage*, DWORD, SNB, DWORD, IStorage**) = 0;
};

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        fwprintf(stderr, L"usage: kvhelp_probe CHM PAGE\n");
        return 2;
    }
    _setmode(_fileno(stdout), _O_BINARY);
    if (FAILED(CoInitialize(nullptr)))
        return 1;
    int rc = 1;
    ITStorage* pIts = nullptr;
    IStorage* pStorage = nullptr;
    IStream* pStream = nullptr;
    HRESULT hr = CoCreateInstance(kClsidITStorage, nullptr, CLSCTX_INPROC_SERVER, kIidITStorage, reinterpret_cast<void**>(&pIts));
    if (SUCCEEDED(hr))
        hr = pIts->StgOpenStorage(argv[1], nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &pStorage);
    if (SUCCEEDED(hr))
        hr = pStorage->OpenStream(argv[2], nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream);
    if (SUCCEEDED(hr)) {
        ULONG nTotal = 0;
        for (;;) {
            char buf[4096];
            ULONG n = 0;
            hr = pStream->Read(buf, sizeof(buf), &n);
            if (FAILED(hr) || n == 0)
                break;
            fwrite(buf, 1, n, stdout);
            nTotal += n;
        }
        if (nTotal && SUCCEEDED(hr))
            rc = 0;
        else
            fwprintf(stderr, L"%ls in %ls cannot be read (0x%08lX)\n", argv[2], argv[1], static_cast<unsigned long>(hr));
    } else {
        fwprintf(stderr, L"cannot open %ls in %ls (0x%08lX)\n", argv[2], argv[1], static_cast<unsigned long>(hr));
    }
    if (pStream)
        pStream->Release();
    if (pStorage)
        pStorage->Release();
    if (pIts)
        pIts->Release();
    CoUninitialize();
    return rc;
}
