// File names in message texts. The program's messages are Windows-1250 text, which the
// platform layer converts once for the screen and standard error; a name comes from a file
// or a folder and may be written in UTF-8 already, which that conversion would garble.
#pragma once

#include <string>

// The name as message text: a name that is UTF-8 (valid, with characters beyond ASCII)
// whose characters Windows-1250 all has is given in Windows-1250, so that it shows as it was
// written; any other name, plain ASCII included, as its bytes are.
std::string MessageTextOfName(const char* name);
