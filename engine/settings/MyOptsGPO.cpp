// Placeholder for the option set's Group Policy Object storage until it is built: every
// load and store through a GPO fails as for a GPO that cannot be opened.
#include "engine/settings/MyOpts.h"

int MyOpts::ReadGPO()
{
    hrGPO = E_NOTIMPL;
    szGPOName[0] = 0;
    return 1;
}

int MyOpts::WriteGPO()
{
    hrGPO = E_NOTIMPL;
    szGPOName[0] = 0;
    return 1;
}
