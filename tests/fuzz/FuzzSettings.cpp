// Fuzz target: the settings file. ReadSettings reads data/init.txt from the working folder,
// so the target moves into its scratch folder once and writes each input there. The globals
// it sets are put back to their start values before every input; afterwards the sizes and
// depth must not be left at 0, which means "the default".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "FuzzSupport.h"
#include "app/Settings.h"
#include "state/Globals.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::SilenceMessages();
    if (chdir(fuzz_support::ScratchFolder().c_str()) != 0) {
        std::perror("chdir");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::WriteInput("data/init.txt", data, size);
    screenWidth = 800;
    screenHeight = 600;
    colorBits = 16;
    fullscreen = 0;
    englishText = TextLanguage::English;
    const int ask = ReadSettings();
    if (ask != 0 && ask != 1) std::abort();
    if (screenWidth == 0 || screenHeight == 0 || colorBits == 0) std::abort();
    return 0;
}
