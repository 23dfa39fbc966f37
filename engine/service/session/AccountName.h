// The length of an account name as the service keeps it, for admission and the session threads.
#pragma once

// Characters of an account name buffer ("DOMAIN\user" as admission forms it), terminator included.
const int kAccountNameChars = 256;
