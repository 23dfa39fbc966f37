// Engine library for tests that need its resources.
#include "tests/common/EngineModule.h"
#include "foundation/ProductInfo.h"

HINSTANCE UseEngineLibrary()
{
    static HINSTANCE hEngine = LoadLibraryW(EngineLibraryName());
    if (hEngine)
        KVModule::hEngine = hEngine;
    return hEngine;
}
