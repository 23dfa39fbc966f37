// Resource ids of the engine library.
#pragma once

#define IDS_PRODUCT_NAME 1
