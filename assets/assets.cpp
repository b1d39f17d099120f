// The byte arrays themselves are generated at build time from the files in this folder.
#include "assets/assets.h"
